#pragma once
// One Texelforge per user: a launch first hands its request to the running instance; when there is none,
// it becomes the instance. Of two launches at once, the one that takes the instance folder's lock serves
// and the other waits for it to listen, then hands over. Main thread. Throws nothing.

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <filesystem>

namespace texelforge {

class InstanceServer;

namespace SingleInstance {

struct Start {
    enum class Outcome {
        // The running instance took the request: this launch is done.
        handedOver,
        // This process is the instance now; the server listens.
        serving,
        // Neither (no usable folder, an instance that does not answer or refuses): this process goes on
        // alone; `message` says why.
        alone,
    };

    Outcome outcome = Outcome::alone;
    QString message;
};

// Sends `request` to the instance of `folder` (InstanceFolder::ensure), else makes `server` (with its
// handlers set) serve there. Gives up after `timeout`.
Start start(InstanceServer& server, const std::filesystem::path& folder, const QJsonObject& request,
            std::chrono::milliseconds timeout = std::chrono::seconds(10));
// The same in this user's instance folder, in the runtime folder InstanceFolder finds; alone when there is
// no usable one.
Start start(InstanceServer& server, const QJsonObject& request,
            std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace SingleInstance

} // namespace texelforge
