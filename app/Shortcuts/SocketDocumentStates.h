#pragma once
// The running application's answer whether a WAD is open, asked over its per-user socket: "documentState".
// Nothing listening (no folder, no socket, nobody accepting) means nothing is open. A socket folder that
// is not a private folder of ours, a server of another user, no reply in time, an error reply or a reply
// that says nothing usable is no answer, which "add" takes as a refusal. The server's side is
// RegistryDocumentStates::handler. Main thread. Throws nothing.

#include "Platform/InstanceFolder.h"
#include "Shortcuts/DocumentStates.h"

#include <chrono>
#include <sys/types.h>

namespace texelforge {

class SocketDocumentStates : public DocumentStates {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{3000};

    // The instance of this user's runtime folder.
    SocketDocumentStates();
    // The instance found in `found`, which must run as `user`.
    SocketDocumentStates(InstanceFolder::Found found, uid_t user,
                         std::chrono::milliseconds timeout = defaultTimeout);

    State state(const std::filesystem::path& file) override;

private:
    InstanceFolder::Found found_;
    uid_t user_;
    std::chrono::milliseconds timeout_;
};

} // namespace texelforge
