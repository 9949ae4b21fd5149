/*
 * Asks the kernel through SO_PEERCRED for the user id of the process at the other end of a Unix
 * socket, and compares it with an expected user.
 */
#include "Platform/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace texelforge::PeerCredentials {

std::optional<uid_t> peerUser(long long descriptor) {
    if (descriptor < 0) return std::nullopt;
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // A failed call or an answer of the wrong size gives nothing, so isPeer() returns false.
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool isPeer(long long descriptor, uid_t user) {
    const auto peer = peerUser(descriptor);
    return peer && *peer == user;
}

} // namespace texelforge::PeerCredentials
