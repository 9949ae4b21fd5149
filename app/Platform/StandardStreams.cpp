#include "Platform/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace texelforge::StandardStreams {

void holdClosedOnes() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this stream's, the lower ones being open.
        const int fd = ::open("/dev/null", O_RDONLY);
        if (fd >= 0 && fd != stream) ::close(fd);
    }
}

} // namespace texelforge::StandardStreams
