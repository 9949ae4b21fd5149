#include "Platform/InstanceServer.h"

#include "Platform/InstanceFolder.h"
#include "Platform/InstanceProtocol.h"
#include "Platform/PeerCredentials.h"
#include "Platform/Text.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge {

namespace {

QString systemError(const char* what, const std::filesystem::path& path) {
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromUtf8(what), Text::fromPath(path), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), allowedUser_(::geteuid()) {
    server_->setSocketOptions(QLocalServer::NoOptions);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer() {
    close();
}

void InstanceServer::setHandler(const QString& op, Handler handler) {
    handlers_[op] = std::move(handler);
}

InstanceServer::Start InstanceServer::serve(const std::filesystem::path& folder) {
    close();
    error_.clear();
    const auto lockPath = folder / InstanceFolder::lockName;
    lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) {
        error_ = systemError("cannot open", lockPath);
        return Start::failed;
    }
    // The kernel drops the lock with its holder, crashed or not: whoever holds it is the one instance.
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (!busy) error_ = systemError("cannot lock", lockPath);
        releaseLock();
        return busy ? Start::busy : Start::failed;
    }
    // Left by an instance that ended without removing it: nobody can be listening on it now.
    const auto socketPath = folder / InstanceFolder::socketName;
    if (::unlink(socketPath.c_str()) != 0 && errno != ENOENT) {
        error_ = systemError("cannot remove", socketPath);
        releaseLock();
        return Start::failed;
    }
    if (!server_->listen(Text::fromPath(socketPath))) {
        error_ = server_->errorString();
        releaseLock();
        return Start::failed;
    }
    socketPath_ = socketPath;
    // The folder is 0700 already; the socket file says the same on its own.
    if (::chmod(socketPath.c_str(), 0600) != 0) {
        error_ = systemError("cannot restrict", socketPath);
        close();
        return Start::failed;
    }
    return Start::serving;
}

bool InstanceServer::isServing() const {
    return server_->isListening();
}

void InstanceServer::close() {
    // QLocalServer removes its socket file on close; the lock is still ours then, so the file is ours too.
    if (server_->isListening()) server_->close();
    socketPath_.clear();
    releaseLock();
}

void InstanceServer::releaseLock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void InstanceServer::acceptConnections() {
    while (auto* socket = server_->nextPendingConnection()) {
        // Another user's process hears nothing back, not even why.
        if (connections_ >= maxConnections ||
            !PeerCredentials::isPeer(socket->socketDescriptor(), allowedUser_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        // Each connection's line goes with the connection.
        auto buffer = std::make_shared<InstanceProtocol::LineBuffer>();
        socket->setReadBufferSize(InstanceProtocol::maxLineLength + 2);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, buffer] { readFrom(socket, *buffer); });
        QTimer::singleShot(requestTimeout_, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) readFrom(socket, *buffer);
    }
}

void InstanceServer::readFrom(QLocalSocket* socket, InstanceProtocol::LineBuffer& buffer) {
    // Answered already: whatever else comes is not read.
    if (buffer.state() != InstanceProtocol::LineBuffer::State::incomplete) return;
    while (buffer.state() == InstanceProtocol::LineBuffer::State::incomplete && socket->bytesAvailable() > 0)
        buffer.append(socket->read(std::min<qint64>(socket->bytesAvailable(), buffer.wanted())));
    switch (buffer.state()) {
    case InstanceProtocol::LineBuffer::State::incomplete:
        return;
    case InstanceProtocol::LineBuffer::State::tooLong:
        replyAndClose(socket, InstanceProtocol::errorReply(QStringLiteral("line too long")));
        break;
    case InstanceProtocol::LineBuffer::State::complete:
        replyAndClose(socket, answer(buffer.line()));
        break;
    }
}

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

void InstanceServer::replyAndClose(QLocalSocket* socket, const QJsonObject& reply) {
    socket->write(InstanceProtocol::encode(reply));
    // Writes what is pending in the background, then closes; the deadline still ends a peer that never
    // takes its reply.
    socket->disconnectFromServer();
}

} // namespace texelforge
