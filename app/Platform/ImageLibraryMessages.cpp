#include "Platform/ImageLibraryMessages.h"

#include "Platform/FileCopy.h"

#include <QtGlobal>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace texelforge::ImageLibraryMessages {

namespace {

// Written into the stream by the main thread; the reader answers once it got this far.
constexpr char markPrefix[] = "\x1f" "texelforge-mark ";
constexpr char stopLine[] = "\x1f" "texelforge-stop\n";

struct State {
    std::mutex lock;
    std::condition_variable reached;
    bool enabled = false;
    bool active = false;
    int original = -1;
    int reading = -1;
    std::thread reader;
    long long marks = 0;
    long long seen = 0;
    std::vector<QByteArray> kept;
    QtMessageHandler passOn = nullptr;
};

State& state() {
    static State shared;
    return shared;
}

// The error stream has nowhere to report its own failures.
void writeAll(int fd, const char* data, std::size_t size) {
    (void)FileCopy::writeAll(fd, data, size);
}

// One line without its newline, or a piece that ended the stream.
void handle(State& s, const QByteArray& line, bool newline) {
    if (isLibraryLine(line)) {
        std::lock_guard guard(s.lock);
        s.kept.push_back(line);
        return;
    }
    writeAll(s.original, line.constData(), static_cast<std::size_t>(line.size()));
    if (newline) writeAll(s.original, "\n", 1);
}

void read(State& s) {
    QByteArray pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(s.reading, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            // A mark may follow a piece of a line that had no newline yet.
            const qsizetype mark = line.indexOf(markPrefix);
            const qsizetype stop = line.indexOf(QByteArray(stopLine).chopped(1));
            const qsizetype at = mark >= 0 ? mark : stop;
            if (at < 0) {
                handle(s, line, true);
                continue;
            }
            if (at > 0) handle(s, line.left(at), false);
            if (stop >= 0 && mark < 0) return;
            std::lock_guard guard(s.lock);
            s.seen = line.mid(mark + qsizetype(sizeof markPrefix) - 1).toLongLong();
            s.reached.notify_all();
        }
    }
    if (!pending.isEmpty()) handle(s, pending, false);
}

// Qt's picture readers and colour profiles by their categories; a few readers speak in the default one.
bool isPictureMessage(const QMessageLogContext& context, const QString& message) {
    const std::string_view category = context.category ? context.category : "";
    for (const std::string_view prefix : {"qt.gui.imageio", "qt.gui.icc", "qt.imageformats"})
        if (category.starts_with(prefix)) return true;
    return category == "default" &&
           (message.startsWith(QLatin1String("QImage")) || message.startsWith(QLatin1String("libpng")));
}

// Qt's picture messages are kept as the pipe keeps libpng's lines; every other message goes on.
void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    State& s = state();
    if (type == QtFatalMsg || !isPictureMessage(context, message)) {
        if (s.passOn) s.passOn(type, context, message);
        return;
    }
    QByteArray line = context.category ? QByteArray(context.category) + ": " : QByteArray();
    line += message.toLocal8Bit();
    std::lock_guard guard(s.lock);
    if (s.active) s.kept.push_back(std::move(line));
}

// Waits until the reader has handled everything written before this.
void mark(State& s) {
    long long number = 0;
    {
        std::lock_guard guard(s.lock);
        number = ++s.marks;
    }
    const std::string line = markPrefix + std::to_string(number) + "\n";
    writeAll(STDERR_FILENO, line.data(), line.size());
    std::unique_lock guard(s.lock);
    s.reached.wait(guard, [&] { return s.seen >= number; });
}

} // namespace

void enable() {
    State& s = state();
    if (s.enabled) return;
    s.enabled = true;
    s.passOn = qInstallMessageHandler(handleMessage);
}

bool isLibraryLine(const QByteArray& line) {
    // libpng's error and warning functions, and Qt's own picture readers through the default handler.
    return line.startsWith("libpng ") || line.startsWith("libpng:") || line.startsWith("qt.gui.imageio");
}

Filter::Filter() {
    State& s = state();
    if (!s.enabled || s.active) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    std::fflush(stderr);
    s.original = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (s.original < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
        if (s.original >= 0) ::close(s.original);
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    ::close(ends[1]);
    s.reading = ends[0];
    {
        // Qt's messages come on any thread.
        std::lock_guard guard(s.lock);
        s.kept.clear();
        s.active = true;
    }
    installed_ = true;
    s.reader = std::thread([&s] { read(s); });
}

Filter::~Filter() {
    if (!installed_) return;
    State& s = state();
    std::fflush(stderr);
    writeAll(STDERR_FILENO, stopLine, sizeof stopLine - 1);
    s.reader.join();
    ::dup2(s.original, STDERR_FILENO);
    ::close(s.original);
    ::close(s.reading);
    s.original = s.reading = -1;
    std::lock_guard guard(s.lock);
    s.active = false;
    s.kept.clear();
}

QStringList during(const std::function<void()>& work) {
    State& s = state();
    if (!s.active) {
        work();
        return {};
    }
    mark(s);
    {
        std::lock_guard guard(s.lock);
        s.kept.clear();
    }
    work();
    mark(s);
    QStringList lines;
    std::lock_guard guard(s.lock);
    for (const auto& line : s.kept)
        lines.push_back(QString::fromLocal8Bit(line).trimmed());
    s.kept.clear();
    return lines;
}

Complaint complaint(const QStringList& lines) {
    if (lines.isEmpty()) return Complaint::none;
    for (const QString& line : lines) {
        // Qt's refusal of a picture past its allocation limit, and libpng's of sides past its own limits.
        for (const char* refusal : {"exceeds the current allocation limit", "exceeds user limit",
                                    "is too large for this architecture"})
            if (line.contains(QLatin1String(refusal))) return Complaint::tooLarge;
    }
    return Complaint::damaged;
}

} // namespace texelforge::ImageLibraryMessages
