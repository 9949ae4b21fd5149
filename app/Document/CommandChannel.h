#pragma once
// One-shot commands from menus and side views to the one view of a window that can carry them out (the
// browser, the name editor, the window itself). Each command gets a serial; the receiver watches
// `latestSerial` (told by `sentChanged`) and takes what it has not taken yet. Only the last 8 commands
// are kept, so a receiver shown later still gets a recent command while nothing piles up. There is one
// `taken` per channel: the first taker after a send gets the command. Main thread only; throws nothing.

#include <QObject>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace texelforge {

// The signal half of every channel: moc cannot handle templates.
class CommandChannelSignals : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The kept commands changed: a send, or the trim that follows it.
    void sentChanged();
};

template <typename Command> class CommandChannel : public CommandChannelSignals {
public:
    struct Entry {
        std::int64_t serial;
        Command command;
    };

    static constexpr std::int64_t defaultCapacity = 8;

    explicit CommandChannel(QObject* parent = nullptr) : CommandChannelSignals(parent) {}

    void send(Command command) {
        // Numbering goes on from the kept entries, so a trim never reuses a serial.
        const std::int64_t serial = sent_.empty() ? taken_ + 1 : sent_.back().serial + 1;
        sent_.push_back({serial, std::move(command)});
        emit sentChanged();
        if (static_cast<std::int64_t>(sent_.size()) > capacity_) {
            while (static_cast<std::int64_t>(sent_.size()) > capacity_)
                sent_.pop_front();
            emit sentChanged();
        }
    }

    // The commands not taken yet, oldest first. They stay kept until newer sends push them out.
    std::vector<Command> take() {
        std::vector<Command> fresh;
        for (const Entry& entry : sent_) {
            if (entry.serial > taken_) fresh.push_back(entry.command);
        }
        taken_ = std::max(taken_, latestSerial());
        return fresh;
    }

    // 0 while nothing was sent.
    std::int64_t latestSerial() const { return sent_.empty() ? 0 : sent_.back().serial; }
    std::int64_t taken() const { return taken_; }
    std::int64_t capacity() const { return capacity_; }
    const std::deque<Entry>& sent() const { return sent_; }

private:
    std::deque<Entry> sent_;
    std::int64_t taken_ = 0;
    const std::int64_t capacity_ = defaultCapacity;
};

} // namespace texelforge
