#include "Platform/InstanceClient.h"

#include "Platform/PeerCredentials.h"
#include "Platform/Text.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

namespace texelforge::InstanceClient {

Result send(const std::filesystem::path& socketPath, const QJsonObject& request,
            std::chrono::milliseconds timeout, uid_t user) {
    using State = InstanceProtocol::LineBuffer::State;
    Result result;
    QLocalSocket socket;
    socket.setReadBufferSize(InstanceProtocol::maxLineLength + 2);
    InstanceProtocol::LineBuffer buffer;
    QEventLoop loop;
    bool connected = false;
    bool done = false;

    const auto finish = [&](Result::Outcome outcome, const QString& error = {}) {
        if (done) return;
        done = true;
        result.outcome = outcome;
        result.error = error;
        loop.quit();
    };
    const auto readAnswer = [&] {
        if (done) return;
        while (buffer.state() == State::incomplete && socket.bytesAvailable() > 0)
            buffer.append(socket.read(std::min<qint64>(socket.bytesAvailable(), buffer.wanted())));
        if (buffer.state() == State::tooLong)
            return finish(Result::Outcome::failed, QStringLiteral("answer too long"));
        if (buffer.state() != State::complete) return;
        try {
            result.reply = InstanceProtocol::parseReply(buffer.line());
            finish(Result::Outcome::answered);
        } catch (const InstanceProtocol::Error& error) {
            finish(Result::Outcome::failed, error.message());
        }
    };

    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] {
        connected = true;
        // Files handed to another user's process would open there, under that user's rights.
        if (!PeerCredentials::isPeer(socket.socketDescriptor(), user)) {
            socket.abort();
            return finish(Result::Outcome::failed, QStringLiteral("the instance belongs to another user"));
        }
        socket.write(InstanceProtocol::encode(request));
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, readAnswer);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        // What was said before the instance closed still counts.
        readAnswer();
        if (done) return;
        if (!connected &&
            (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError))
            return finish(Result::Outcome::noInstance);
        finish(Result::Outcome::failed, socket.errorString());
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
        readAnswer();
        if (!done) finish(Result::Outcome::failed, QStringLiteral("closed without an answer"));
    });
    QTimer::singleShot(timeout, &loop,
                       [&] { finish(Result::Outcome::failed, QStringLiteral("no answer in time")); });

    // Started from inside the loop, so that even a failure reported at once finds it running.
    QTimer::singleShot(0, &loop, [&] { socket.connectToServer(Text::fromPath(socketPath)); });
    loop.exec();
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();
    return result;
}

Result send(const std::filesystem::path& socket, const QJsonObject& request,
            std::chrono::milliseconds timeout) {
    return send(socket, request, timeout, ::geteuid());
}

} // namespace texelforge::InstanceClient
