/*
 * Runs the per-user instance socket. serve() takes an exclusive flock on the folder's lock file,
 * replaces any leftover socket file, then binds and listens; a read notifier on the listener then
 * drives acceptConnections(). Each accepted peer of the allowed user becomes a Connection, a child
 * QObject that reads one line through its own notifier and passes it to answerLine(). answer()
 * maps that line through the registered handlers to an encoded reply, which the Connection writes
 * back before deleting itself. Each Connection raises and lowers the server's connections_ count,
 * which caps how many are open at once.
 */
#include "Platform/InstanceServer.h"

#include "Platform/InstanceFolder.h"
#include "Platform/InstanceProtocol.h"
#include "Platform/PeerCredentials.h"
#include "Platform/Text.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace texelforge {

namespace {

// Reads errno when called, so it must come straight after the failing system call. It gives text
// such as "cannot open <path>: <system text>".
QString systemError(const char* what, const std::filesystem::path& path) {
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromUtf8(what), Text::fromPath(path), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

// One accepted peer: its line is read as it comes, answered once, and the connection closed once the reply
// is written, or at the deadline, whichever is first.
class InstanceServer::Connection : public QObject {
public:
    // Counts itself against the server's limit at once. The single-shot deadline uses this object
    // as its context, so it goes away with the connection, and finish() runs from it only while
    // the connection lives.
    Connection(int descriptor, InstanceServer& server)
        : QObject(&server), descriptor_(descriptor), server_(server),
          reading_(new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read, this)) {
        ++server_.connections_;
        connect(reading_, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(server.requestTimeout_, this, [this] { finish(); });
    }

    // Both notifiers are deleted before the descriptor is closed, so none watches a number that is
    // closed and may be reused. Lowering the count lets acceptConnections() take another peer.
    ~Connection() override {
        delete reading_;
        delete writing_;
        ::close(descriptor_);
        --server_.connections_;
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const InstanceProtocol::LineBuffer& buffer() const { return buffer_; }

    void read() {
        // Answered already: whatever else comes is not read.
        if (finished_ || buffer_.state() != InstanceProtocol::LineBuffer::State::incomplete) return;
        char chunk[4096];
        while (buffer_.state() == InstanceProtocol::LineBuffer::State::incomplete) {
            // Asks recv for no more than buffer_.wanted(), capped at the 4096-byte chunk: with 10
            // bytes wanted, one call takes at most 10 even when more are waiting.
            const auto wanted = static_cast<std::size_t>(std::min<qsizetype>(sizeof chunk, buffer_.wanted()));
            const ssize_t got = ::recv(descriptor_, chunk, wanted, 0);
            if (got > 0) {
                buffer_.append(QByteArrayView(chunk, static_cast<qsizetype>(got)));
                continue;
            }
            // An interrupted call is retried. An empty socket ends this round, and the read
            // notifier calls read() again when more arrives.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // Gone before its line was whole: there is nobody to answer.
            finish();
            return;
        }
        // Disabled before answering, so further bytes from the peer never reach read() again.
        // answerLine() may reply and finish this connection before it returns.
        reading_->setEnabled(false);
        server_.answerLine(*this);
    }

    // Keeps the whole reply and starts writing at once. answerLine() calls it once per connection.
    void reply(QByteArray bytes) {
        output_ = std::move(bytes);
        write();
    }

private:
    void write() {
        // written_ keeps the position across notifier calls: with a 100-byte reply and a first
        // send of 60, the next pass sends the remaining 40 from offset 60.
        while (written_ < output_.size()) {
            // A peer that went away is no signal to this process.
            const ssize_t sent = ::send(descriptor_, output_.constData() + written_,
                                        static_cast<std::size_t>(output_.size() - written_), MSG_NOSIGNAL);
            if (sent > 0) {
                written_ += sent;
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The rest when the peer takes it; the deadline still ends a peer that never does.
                if (!writing_) {
                    writing_ =
                        new QSocketNotifier(static_cast<qintptr>(descriptor_), QSocketNotifier::Write, this);
                    connect(writing_, &QSocketNotifier::activated, this, [this] { write(); });
                }
                writing_->setEnabled(true);
                return;
            }
            // Any other failure ends the connection with the reply only partly sent.
            break;
        }
        finish();
    }

    // Runs its body once, though the deadline, a lost peer and the end of writing may each call
    // it. deleteLater() defers the deletion to the event loop, so the caller still holds a live
    // object while it returns.
    void finish() {
        if (finished_) return;
        finished_ = true;
        reading_->setEnabled(false);
        if (writing_) writing_->setEnabled(false);
        deleteLater();
    }

    int descriptor_;
    InstanceServer& server_;
    QSocketNotifier* reading_;
    QSocketNotifier* writing_ = nullptr;
    InstanceProtocol::LineBuffer buffer_;
    QByteArray output_;
    qsizetype written_ = 0;
    bool finished_ = false;
};

// Only processes of this effective user are served, until setAllowedUser() changes that.
InstanceServer::InstanceServer(QObject* parent) : QObject(parent), allowedUser_(::geteuid()) {}

InstanceServer::~InstanceServer() {
    close();
    // The connections go before the count they keep.
    const QObjectList children = this->children();
    for (QObject* child : children)
        delete dynamic_cast<Connection*>(child);
}

void InstanceServer::setHandler(const QString& op, Handler handler) {
    // operator[] inserts or replaces, so the last handler set for an op is the one used.
    handlers_[op] = std::move(handler);
}

InstanceServer::Start InstanceServer::serve(const std::filesystem::path& folder) {
    // Drops any earlier socket and lock first, so serve() may be called again on the same object.
    close();
    error_.clear();
    const auto lockPath = folder / InstanceFolder::lockName;
    // O_NOFOLLOW refuses a lock path that is a symbolic link; the 0600 mode applies only when the
    // file is created.
    lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) {
        error_ = systemError("cannot open", lockPath);
        return Start::failed;
    }
    // The kernel drops the lock with its holder, crashed or not: whoever holds it is the one instance.
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another process holds the lock; any other error is a failure with its
        // message.
        const bool busy = errno == EWOULDBLOCK;
        if (!busy) error_ = systemError("cannot lock", lockPath);
        releaseLock();
        return busy ? Start::busy : Start::failed;
    }
    // Left by an instance that ended without removing it: nobody can be listening on it now.
    const auto socketPath = folder / InstanceFolder::socketName;
    // This runs only once the lock is held, so a second launch returns busy above and never
    // unlinks a live instance's socket.
    if (::unlink(socketPath.c_str()) != 0 && errno != ENOENT) {
        error_ = systemError("cannot remove", socketPath);
        releaseLock();
        return Start::failed;
    }
    const std::string name = socketPath.string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the name and its terminating zero, hence >=; the copy below takes size()
    // + 1 bytes.
    if (name.size() >= sizeof address.sun_path) {
        error_ = QStringLiteral("cannot listen on %1: the name is too long").arg(Text::fromPath(socketPath));
        releaseLock();
        return Start::failed;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error_ = systemError("cannot listen on", socketPath);
        releaseLock();
        return Start::failed;
    }
    // socketPath_ is still empty here, so close() on this failure unlinks no file.
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error_ = systemError("cannot listen on", socketPath);
        close();
        return Start::failed;
    }
    // Set from here on so that close() removes the file bind made, both on the failures below and
    // at shutdown.
    socketPath_ = socketPath;
    if (::listen(listener_, maxConnections) != 0) {
        error_ = systemError("cannot listen on", socketPath);
        close();
        return Start::failed;
    }
    // The folder is 0700 already; the socket file says the same on its own.
    if (::chmod(socketPath.c_str(), 0600) != 0) {
        error_ = systemError("cannot restrict", socketPath);
        close();
        return Start::failed;
    }
    // Each time the listener becomes readable, acceptConnections() drains it.
    listening_ = new QSocketNotifier(static_cast<qintptr>(listener_), QSocketNotifier::Read, this);
    connect(listening_, &QSocketNotifier::activated, this, &InstanceServer::acceptConnections);
    return Start::serving;
}

bool InstanceServer::isServing() const {
    return listener_ >= 0;
}

void InstanceServer::close() {
    // The notifier goes before its descriptor closes. Open Connections are left to end at their
    // own reply or deadline.
    delete listening_;
    listening_ = nullptr;
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
        // The lock is still ours, so the socket file is ours too.
        if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
    }
    socketPath_.clear();
    // Closing the lock's descriptor releases the flock, so another launch can take over.
    releaseLock();
}

void InstanceServer::releaseLock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void InstanceServer::acceptConnections() {
    for (;;) {
        // The listener does not block, so the loop takes every pending connection. It stops at the
        // first error other than EINTR or ECONNABORTED, such as EAGAIN once none is left.
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // Another user's process hears nothing back, not even why.
        if (connections_ >= maxConnections || !PeerCredentials::isPeer(descriptor, allowedUser_)) {
            ::close(descriptor);
            continue;
        }
        // The line may be there already.
        (new Connection(descriptor, *this))->read();
    }
}

void InstanceServer::answerLine(Connection& connection) {
    // read() calls this only once the state is no longer incomplete. A tooLong line gets its error
    // reply without the line being looked at.
    switch (connection.buffer().state()) {
    case InstanceProtocol::LineBuffer::State::incomplete:
        return;
    case InstanceProtocol::LineBuffer::State::tooLong:
        connection.reply(
            InstanceProtocol::encode(InstanceProtocol::errorReply(QStringLiteral("line too long"))));
        break;
    case InstanceProtocol::LineBuffer::State::complete:
        connection.reply(InstanceProtocol::encode(answer(connection.buffer().line())));
        break;
    }
}

// Every failure becomes an error reply. A protocol Error keeps its message, and any other
// std::exception is reported only as "failed". A handler's fields are wrapped by okReply.
QJsonObject InstanceServer::answer(const QByteArray& line) const {
    try {
        const auto request = InstanceProtocol::parseRequest(line);
        const auto handler = handlers_.find(request.op);
        if (handler == handlers_.end()) throw InstanceProtocol::Error(QStringLiteral("unknown op"));
        return InstanceProtocol::okReply(handler->second(request.object));
    } catch (const InstanceProtocol::Error& error) {
        return InstanceProtocol::errorReply(error.message());
    } catch (const std::exception&) {
        return InstanceProtocol::errorReply(QStringLiteral("failed"));
    }
}

} // namespace texelforge
