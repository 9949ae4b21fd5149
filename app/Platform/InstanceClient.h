#pragma once
// The second launch's side of the per-user socket: sends one request to the running instance and waits
// for its one-line answer, running a local event loop meanwhile (so the instance may even be in the same
// process, as in the tests). The instance is outside input too: a peer of another user is left unasked,
// and an answer that is too long or not a reply counts as none. Main thread. Throws nothing.

#include "Platform/InstanceProtocol.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <sys/types.h>

namespace texelforge {

namespace InstanceClient {

struct Result {
    enum class Outcome {
        // The instance answered; `reply` says how.
        answered,
        // No socket file, or nobody listening on it.
        noInstance,
        // Reached, but no usable answer: see `error`.
        failed,
    };

    Outcome outcome = Outcome::noInstance;
    InstanceProtocol::Reply reply;
    QString error;
};

// Sends `request` to the socket at `socket`, speaking only to a peer that is `user`, and waits up to
// `timeout` for the answer.
Result send(const std::filesystem::path& socket, const QJsonObject& request,
            std::chrono::milliseconds timeout, uid_t user);
// The same, for this process's effective user.
Result send(const std::filesystem::path& socket, const QJsonObject& request,
            std::chrono::milliseconds timeout);

} // namespace InstanceClient

} // namespace texelforge
