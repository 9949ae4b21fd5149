#include "Platform/GraphicalSession.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace texelforge {

namespace {

// A message Qt gave while the platform started, held with copies of its context.
struct Held {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString message;
};

// What the handler below shares with the watch; the handler can be called on any thread.
std::mutex lock;
bool watching = false;
std::vector<Held> held;
QtMessageHandler passOn = nullptr;
QByteArray missingLine;
int missingStatus = 1;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const std::lock_guard guard(lock);
        if (watching) {
            // The platform could not start: Qt would abort now.
            if (type == QtFatalMsg) {
                GraphicalSession::say(missingLine);
                ::_exit(missingStatus);
            }
            held.push_back({type, context.file ? context.file : "", context.line,
                            context.function ? context.function : "",
                            context.category ? context.category : "", message});
            return;
        }
    }
    passOn(type, context, message);
}

// The platforms a display server serves; each needs one.
bool needsDisplayServer(const QByteArray& platform) {
    // "xcb:option=value": the options follow the name.
    const QByteArray name = platform.split(':').constFirst().trimmed();
    return name.isEmpty() || name == "xcb" || name.startsWith("wayland");
}

} // namespace

GraphicalSession::GraphicalSession(QByteArray missing, int status) {
    const std::lock_guard guard(lock);
    missingLine = std::move(missing);
    missingStatus = status;
    held.clear();
    watching = true;
    previous_ = qInstallMessageHandler(handle);
    passOn = previous_;
}

void GraphicalSession::started() {
    if (!watching_) return;
    watching_ = false;
    {
        const std::lock_guard guard(lock);
        watching = false;
        for (const Held& message : held) {
            QMessageLogContext context(message.file.empty() ? nullptr : message.file.c_str(), message.line,
                                       message.function.empty() ? nullptr : message.function.c_str(),
                                       message.category.empty() ? nullptr : message.category.c_str());
            passOn(message.type, context, message.message);
        }
        held.clear();
    }
    qInstallMessageHandler(previous_);
}

GraphicalSession::~GraphicalSession() {
    started();
}

bool GraphicalSession::plainlyMissing(int argc, char** argv) {
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) {
        if (!qEnvironmentVariableIsEmpty(display)) return false;
    }
    // A compositor's socket under its usual name serves without WAYLAND_DISPLAY.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"))) return false;
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = argv[i];
        if (argument == "--") break;
        // Qt takes its options with one dash or two.
        const QByteArray option = argument.startsWith("--") ? argument.mid(1) : argument;
        if (option == "-display") return false;
        if (option == "-platform" && i + 1 < argc) platforms = argv[++i];
    }
    // Each is tried in turn until one starts.
    for (const QByteArray& platform : platforms.split(';')) {
        if (!needsDisplayServer(platform)) return false;
    }
    return true;
}

void GraphicalSession::say(const QByteArray& line) {
    const char* data = line.constData();
    auto remaining = static_cast<std::size_t>(line.size());
    while (remaining > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, remaining);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        data += written;
        remaining -= static_cast<std::size_t>(written);
    }
}

} // namespace texelforge
