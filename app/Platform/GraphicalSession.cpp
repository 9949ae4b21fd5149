#include "Platform/GraphicalSession.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

// What a command line and the environment ask of the platform.
struct Asked {
    // Tried in turn until one starts; an empty name is Qt's default, a display server's.
    QList<QByteArray> platforms;
    // The X display: -display, else DISPLAY.
    QByteArray display;
    bool displayArgument = false;
};

Asked askedBy(int argc, char** argv) {
    Asked asked;
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    asked.display = qgetenv("DISPLAY");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = argv[i];
        if (argument == "--") break;
        // Qt takes its options with one dash or two.
        const QByteArray option = argument.startsWith("--") ? argument.mid(1) : argument;
        if (option == "-display" && i + 1 < argc) {
            asked.display = argv[++i];
            asked.displayArgument = true;
        }
        if (option == "-platform" && i + 1 < argc) platforms = argv[++i];
    }
    asked.platforms = platforms.split(';');
    return asked;
}

// The platform's name without its options ("xcb:option=value").
QByteArray platformName(const QByteArray& platform) {
    return platform.split(':').constFirst().trimmed();
}

// The platforms a display server serves; each needs one.
bool needsDisplayServer(const QByteArray& platform) {
    const QByteArray name = platformName(platform);
    return name.isEmpty() || name == "xcb" || name.startsWith("wayland");
}

// Whether something listens on the local socket: a connection made and closed at once.
bool answers(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t start = abstract ? 1 : 0;
    if (path.empty() || start + path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + start, path.data(), path.size());
    // Without waiting: a server too busy to take the connection now is there all the same.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const int result =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size()));
    const bool answered = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answered;
}

// "[host]:number[.screen]": only a display of this computer is tried; one of another host counts as reached,
// and so does a name that is no display's (Qt says what it makes of either).
bool xReachable(const QByteArray& display) {
    if (display.isEmpty()) return false;
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) return true;
    const QByteArray host = display.left(colon);
    if (!host.isEmpty() && host != "unix") return true;
    const QByteArray number = display.mid(colon + 1).split('.').constFirst();
    bool isNumber = false;
    number.toUInt(&isNumber);
    if (!isNumber) return true;
    const std::string socket = "/tmp/.X11-unix/X" + number.toStdString();
    return answers(socket, true) || answers(socket, false);
}

bool waylandReachable() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) name = "wayland-0";
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return false;
        name = runtime + '/' + name;
    }
    return answers(name.toStdString(), false);
}

bool unreachableFor(const Asked& asked) {
    for (const QByteArray& platform : asked.platforms) {
        const QByteArray name = platformName(platform);
        if (!needsDisplayServer(name)) return false;
        // The display named among the platform's own options is Qt's to try.
        if (platform.contains("display=")) return false;
        const bool x = name.isEmpty() || name == "xcb";
        const bool wayland = name.isEmpty() || name.startsWith("wayland");
        if ((x && xReachable(asked.display)) || (wayland && waylandReachable())) return false;
    }
    return true;
}

// What the handler below shares with the watch; the handler can be called on any thread.
std::mutex lock;
bool watching = false;
std::vector<Held> held;
QtMessageHandler passOn = nullptr;
QByteArray missingLine;
QByteArray failedLine;
int missingStatus = 1;
Asked watchedAsk;

void passOnHeld() {
    for (const Held& message : held) {
        QMessageLogContext context(message.file.empty() ? nullptr : message.file.c_str(), message.line,
                                   message.function.empty() ? nullptr : message.function.c_str(),
                                   message.category.empty() ? nullptr : message.category.c_str());
        passOn(message.type, context, message.message);
    }
    held.clear();
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const std::lock_guard guard(lock);
        if (watching) {
            // The platform could not start: Qt would abort now. Without a display that is the cause; with
            // one, Qt's own words tell it, and the program's line what it means.
            if (type == QtFatalMsg) {
                if (unreachableFor(watchedAsk)) {
                    GraphicalSession::say(missingLine);
                } else {
                    passOnHeld();
                    passOn(type, context, message);
                    GraphicalSession::say(failedLine);
                }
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

} // namespace

GraphicalSession::GraphicalSession(int argc, char** argv, QByteArray missing, QByteArray failed, int status) {
    const std::lock_guard guard(lock);
    missingLine = std::move(missing);
    failedLine = std::move(failed);
    missingStatus = status;
    watchedAsk = askedBy(argc, argv);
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
        passOnHeld();
        // A platform that started without a screen (linuxfb without its framebuffer) only warns; Qt aborts at
        // the first window. What it said of the screen is passed on above.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
            QGuiApplication::screens().isEmpty()) {
            say(missingLine);
            ::_exit(missingStatus);
        }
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
    const Asked asked = askedBy(argc, argv);
    if (asked.displayArgument) return false;
    for (const QByteArray& platform : asked.platforms) {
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
