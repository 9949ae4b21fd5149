#pragma once
// Who is at the other end of a local socket, as the kernel says (SO_PEERCRED), so that neither end of the
// instance socket ever talks to another user's process. Throws nothing.

#include <optional>
#include <sys/types.h>

namespace texelforge {

namespace PeerCredentials {

// The user id of the process at the other end of the connected Unix socket `descriptor`; nothing when the
// kernel cannot tell.
std::optional<uid_t> peerUser(long long descriptor);

// Whether the kernel names `user` as the peer; false when it cannot tell.
bool isPeer(long long descriptor, uid_t user);

} // namespace PeerCredentials

} // namespace texelforge
