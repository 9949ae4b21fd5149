#include "Platform/InstanceClient.h"

#include "Platform/PeerCredentials.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A plain Unix socket watched by the event loop: what a local socket of Qt Network does here, without the
// library and what it loads, which the command-line program would pay for at every start.
namespace texelforge::InstanceClient {

namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Result send(const std::filesystem::path& socketPath, const QJsonObject& request,
            std::chrono::milliseconds timeout, uid_t user) {
    using State = InstanceProtocol::LineBuffer::State;
    Result result;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = socketPath.native();
    // A name the socket address can't hold names no server.
    if (name.empty() || name.size() >= sizeof(address.sun_path)) return result;
    std::memcpy(address.sun_path, name.data(), name.size());

    Descriptor socket;
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket.fd < 0) {
        result.outcome = Result::Outcome::failed;
        result.error = systemError(errno);
        return result;
    }

    const QByteArray message = InstanceProtocol::encode(request);
    qsizetype written = 0;
    InstanceProtocol::LineBuffer buffer;
    QEventLoop loop;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<QSocketNotifier> writable;
    QTimer retry;
    retry.setSingleShot(true);
    bool done = false;

    const auto finish = [&](Result::Outcome outcome, const QString& error = {}) {
        if (done) return;
        done = true;
        result.outcome = outcome;
        result.error = error;
        if (readable) readable->setEnabled(false);
        if (writable) writable->setEnabled(false);
        retry.stop();
        loop.quit();
    };
    const auto readAnswer = [&] {
        while (!done && buffer.state() == State::incomplete) {
            char bytes[4096];
            const auto wanted = std::min<qsizetype>(buffer.wanted(), qsizetype(sizeof bytes));
            const auto got = ::recv(socket.fd, bytes, static_cast<size_t>(wanted), 0);
            if (got > 0) {
                buffer.append(QByteArrayView(bytes, got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // What was said before the instance closed still counts, and it all has been read.
            if (got == 0) return finish(Result::Outcome::failed, QStringLiteral("closed without an answer"));
            return finish(Result::Outcome::failed, systemError(errno));
        }
        if (done) return;
        if (buffer.state() == State::tooLong)
            return finish(Result::Outcome::failed, QStringLiteral("answer too long"));
        try {
            result.reply = InstanceProtocol::parseReply(buffer.line());
            finish(Result::Outcome::answered);
        } catch (const InstanceProtocol::Error& error) {
            finish(Result::Outcome::failed, error.message());
        }
    };
    const auto writeRequest = [&] {
        while (!done && written < message.size()) {
            const auto sent = ::send(socket.fd, message.constData() + written,
                                     static_cast<size_t>(message.size() - written), MSG_NOSIGNAL);
            if (sent >= 0) {
                written += sent;
                continue;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // An instance that closed at once may still have answered.
            readAnswer();
            return finish(Result::Outcome::failed, systemError(errno));
        }
        if (writable) writable->setEnabled(false);
    };
    const auto connected = [&] {
        // Files handed to another user's process would open there, under that user's rights.
        if (!PeerCredentials::isPeer(socket.fd, user))
            return finish(Result::Outcome::failed, QStringLiteral("the instance belongs to another user"));
        readable = std::make_unique<QSocketNotifier>(socket.fd, QSocketNotifier::Read);
        QObject::connect(readable.get(), &QSocketNotifier::activated, &loop, readAnswer);
        writable = std::make_unique<QSocketNotifier>(socket.fd, QSocketNotifier::Write);
        QObject::connect(writable.get(), &QSocketNotifier::activated, &loop, writeRequest);
        writeRequest();
    };
    const auto tryConnect = [&] {
        if (done) return;
        int outcome;
        do {
            outcome = ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        } while (outcome != 0 && errno == EINTR);
        if (outcome == 0) return connected();
        switch (errno) {
        case ENOENT:
        case ECONNREFUSED:
        case ENOTDIR:
            return finish(Result::Outcome::noInstance);
        case EAGAIN:
            // The server's queue is full: asked again shortly, within the time given.
            retry.start(10);
            return;
        default:
            return finish(Result::Outcome::failed, systemError(errno));
        }
    };
    QObject::connect(&retry, &QTimer::timeout, &loop, tryConnect);
    QTimer::singleShot(timeout, &loop,
                       [&] { finish(Result::Outcome::failed, QStringLiteral("no answer in time")); });

    // Started from inside the loop, so that an instance in this very process (the tests) can accept.
    QTimer::singleShot(0, &loop, tryConnect);
    loop.exec();
    return result;
}

Result send(const std::filesystem::path& socket, const QJsonObject& request,
            std::chrono::milliseconds timeout) {
    return send(socket, request, timeout, ::geteuid());
}

} // namespace texelforge::InstanceClient
