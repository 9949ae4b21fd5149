/*
 * Only one capture can work at a time: the constructor puts itself in a process-wide slot and
 * installs a static Qt message handler, and the destructor restores the handler it replaced and
 * clears the slot. Captures must therefore not nest; an inner one's destructor would leave the
 * outer one receiving nothing.
 */
#pragma once
// Collects the log messages of one category while it lives, with their levels.

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace texelforge::test {

class LogCapture {
public:
    explicit LogCapture(std::string category) : category_(std::move(category)) {
        std::lock_guard lock(slotLock());
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        std::lock_guard lock(slotLock());
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<QtMsgType, QString>> messages() const {
        std::lock_guard lock(lock_);
        return messages_;
    }

private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static std::mutex& slotLock() {
        static std::mutex lock;
        return lock;
    }
    // Messages without a category or from another category are dropped here rather than passed to
    // the previous handler. The per-capture lock is needed because any thread that logs calls
    // this, so messages() returns a copy under that lock.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        LogCapture* capture = current();
        if (!capture || !context.category || capture->category_ != context.category) return;
        std::lock_guard lock(capture->lock_);
        capture->messages_.emplace_back(type, message);
    }

    std::string category_;
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex lock_;
    std::vector<std::pair<QtMsgType, QString>> messages_;
};

} // namespace texelforge::test
