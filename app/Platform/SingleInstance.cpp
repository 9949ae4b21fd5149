/*
 * Decides at launch whether this process hands its request to a running instance or serves itself.
 * It first sends the request over the socket, and when nobody listens it tries to become the
 * server. A busy lock means another launch is about to listen, so it waits briefly and tries again
 * until the deadline. A refusal, a failed exchange or a failure to serve leaves this process
 * alone, with the reason.
 */
#include "Platform/SingleInstance.h"

#include "Platform/FileError.h"
#include "Platform/InstanceClient.h"
#include "Platform/InstanceFolder.h"
#include "Platform/InstanceServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace texelforge::SingleInstance {

namespace {

// Keeps the event loop turning, so that an instance in this very process can still answer.
void pause(std::chrono::milliseconds duration) {
    // A nested loop runs until the timer quits it, so queued events and socket notifiers are
    // handled meanwhile.
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

Start start(InstanceServer& server, const std::filesystem::path& folder, const QJsonObject& request,
            std::chrono::milliseconds timeout) {
    using namespace std::chrono_literals;
    const auto socket = folder / InstanceFolder::socketName;
    QDeadlineTimer deadline(timeout);
    for (;;) {
        // Clamped to at least 1 ms, so a spent deadline still allows one last short attempt rather
        // than a zero or negative wait.
        const auto remaining = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1));
        const auto sent = InstanceClient::send(socket, request, remaining);
        switch (sent.outcome) {
        case InstanceClient::Result::Outcome::answered:
            if (sent.reply.ok) return {Start::Outcome::handedOver, {}};
            return {Start::Outcome::alone,
                    QStringLiteral("the running instance refused: %1").arg(sent.reply.error)};
        case InstanceClient::Result::Outcome::failed:
            return {Start::Outcome::alone,
                    QStringLiteral("the running instance did not answer: %1").arg(sent.error)};
        case InstanceClient::Result::Outcome::noInstance:
            break;
        }
        // Tried only after no instance answered.
        switch (server.serve(folder)) {
        case InstanceServer::Start::serving:
            return {Start::Outcome::serving, {}};
        case InstanceServer::Start::failed:
            return {Start::Outcome::alone, QStringLiteral("cannot serve: %1").arg(server.errorString())};
        case InstanceServer::Start::busy:
            // Another launch holds the lock and is about to listen.
            break;
        }
        if (deadline.hasExpired())
            return {Start::Outcome::alone, QStringLiteral("the running instance did not start listening")};
        // Waits at most 50 ms between attempts: with a 200 ms timeout and a lock that stays busy,
        // it sends and tries the lock about four times.
        pause(std::min(50ms, std::chrono::milliseconds(deadline.remainingTime())));
    }
}

Start start(InstanceServer& server, const QJsonObject& request, std::chrono::milliseconds timeout) {
    std::filesystem::path folder;
    try {
        // ensure() reports a folder it cannot make or check with a FileError, which becomes an
        // alone outcome with its text.
        folder = InstanceFolder::ensure(InstanceFolder::runtimeFolder());
    } catch (const FileError& error) {
        return {Start::Outcome::alone, QStringLiteral("no private folder for the instance socket: %1")
                                           .arg(QString::fromStdString(error.what()))};
    }
    return start(server, folder, request, timeout);
}

} // namespace texelforge::SingleInstance
