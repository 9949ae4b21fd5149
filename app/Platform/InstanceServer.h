#pragma once
// The running instance's side of the per-user socket. It listens in the instance folder while it holds
// the folder's lock (so of two launches at once only one serves, and a socket file left by a crashed
// instance is taken over), and answers each connection's one request line through the handler registered
// for its op. Every peer is outside input: one of another user is dropped unanswered, and a line that is
// too long, not JSON, of another version or of an unknown op gets an error reply before the connection
// closes. Reading is driven by the event loop, so a slow client never holds it up; a connection that has
// not finished its line in time is dropped. A Unix socket of its own over the event loop's notifiers: the
// server needs nothing of Qt Network, whose libraries the program would otherwise load at every start. Main
// thread. Throws nothing.

#include "Platform/InstanceProtocol.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/types.h>

class QSocketNotifier;

namespace texelforge {

class InstanceServer : public QObject {
    Q_OBJECT

public:
    // Answers one request with the reply's own fields, or throws InstanceProtocol::Error to refuse it with
    // that text. Runs inside the event loop's handling of the socket: work that shows windows or asks the
    // user is queued, not done here.
    using Handler = std::function<QJsonObject(const QJsonObject& request)>;

    enum class Start {
        // Listening.
        serving,
        // Another instance holds the folder's lock: it serves, or is about to.
        busy,
        // The lock or the socket could not be had; see errorString().
        failed,
    };

    static constexpr int maxConnections = 16;

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Serves `op` from now on, in place of an earlier handler of it. Later programs add their own ops.
    void setHandler(const QString& op, Handler handler);

    // Takes the lock of the instance folder `folder` (made and checked by InstanceFolder::ensure), removes a
    // socket file nobody serves any more, and listens on a new one, readable by this user only.
    Start serve(const std::filesystem::path& folder);
    bool isServing() const;
    // Stops listening, removes the socket file and gives up the lock.
    void close();

    QString errorString() const { return error_; }
    std::filesystem::path socketPath() const { return socketPath_; }

    // The user whose processes are served (this process's effective user unless a test says otherwise).
    void setAllowedUser(uid_t user) { allowedUser_ = user; }
    // How long a connection may take to send its line.
    void setRequestTimeout(std::chrono::milliseconds timeout) { requestTimeout_ = timeout; }

private:
    class Connection;

    void acceptConnections();
    void answerLine(Connection& connection);
    QJsonObject answer(const QByteArray& line) const;
    void releaseLock();

    int listener_ = -1;
    QSocketNotifier* listening_ = nullptr;
    std::map<QString, Handler> handlers_;
    std::filesystem::path socketPath_;
    QString error_;
    int lock_ = -1;
    int connections_ = 0;
    uid_t allowedUser_;
    std::chrono::milliseconds requestTimeout_{10000};
};

} // namespace texelforge
