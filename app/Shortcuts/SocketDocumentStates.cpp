/*
 * Answers whether a WAD is open in the running instance. It first uses the folder state found at
 * construction, then checks the folder again, then sends a documentState request over the folder's
 * socket. Any failure before a well-formed reply becomes noAnswer, except an absent folder or no
 * instance, which become notOpen.
 */
#include "Shortcuts/SocketDocumentStates.h"

#include "Platform/InstanceClient.h"
#include "Platform/InstanceProtocol.h"

#include <unistd.h>

namespace texelforge {

// The default instance is the one in this user's runtime folder, and it must run as the effective
// user ID.
SocketDocumentStates::SocketDocumentStates() : SocketDocumentStates(InstanceFolder::find(), ::geteuid()) {}

SocketDocumentStates::SocketDocumentStates(InstanceFolder::Found found, uid_t user,
                                           std::chrono::milliseconds timeout)
    : found_(std::move(found)), user_(user), timeout_(timeout) {}

DocumentStates::State SocketDocumentStates::state(const std::filesystem::path& file) {
    // The state found at construction decides first: with no folder, nothing can be open; with an
    // unsafe folder, no question is asked.
    switch (found_.state) {
    case InstanceFolder::Found::State::absent:
        return State::notOpen;
    case InstanceFolder::Found::State::unsafe:
        return State::noAnswer;
    case InstanceFolder::Found::State::usable:
        break;
    }
    // Looked at again: the folder may have been swapped since it was found.
    const auto now = InstanceFolder::check(found_.folder);
    if (now.state == InstanceFolder::Found::State::absent) return State::notOpen;
    if (now.state != InstanceFolder::Found::State::usable) return State::noAnswer;

    // The request goes with the timeout and with user_, the user the instance must run as.
    const auto result = InstanceClient::send(found_.folder / InstanceFolder::socketName,
                                             InstanceProtocol::documentStateRequest(file), timeout_, user_);
    switch (result.outcome) {
    case InstanceClient::Result::Outcome::noInstance:
        return State::notOpen;
    case InstanceClient::Result::Outcome::failed:
        return State::noAnswer;
    case InstanceClient::Result::Outcome::answered:
        break;
    }
    const auto open = result.reply.object.value(InstanceProtocol::documentStateOpenKey);
    const auto unsaved = result.reply.object.value(InstanceProtocol::documentStateUnsavedKey);
    // The reply must be ok and carry both keys as booleans. For example, open true with unsaved
    // missing gives noAnswer.
    if (!result.reply.ok || !open.isBool() || !unsaved.isBool()) return State::noAnswer;
    // A document that is not open is notOpen whatever the unsaved flag says.
    if (!open.toBool()) return State::notOpen;
    return unsaved.toBool() ? State::unsavedChanges : State::open;
}

} // namespace texelforge
