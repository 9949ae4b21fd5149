/*
 * Keeps the standard stream numbers from being reused, and writes straight to a descriptor,
 * keeping the first failure's errno, which failureOf reads back for any device.
 */
#include "Platform/StandardStreams.h"

#include "Platform/EndBySignal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace texelforge::StandardStreams {

void holdClosedOnes() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        // Only a descriptor the system calls bad (EBADF) counts as closed; any other answer leaves
        // it alone.
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this stream's, the lower ones being open.
        const int fd = ::open("/dev/null", O_RDONLY);
        // A different number is not this stream's, so it is given back.
        if (fd >= 0 && fd != stream) ::close(fd);
    }
}

Output::Output(int fd) : fd_(fd) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 Output::readData(char*, qint64) {
    return -1;
}

qint64 Output::writeData(const char* data, qint64 size) {
    qint64 written = 0;
    while (written < size) {
        // Loops over partial writes; a zero return counts as EIO, so the loop cannot spin.
        const ssize_t n = ::write(fd_, data + written, static_cast<std::size_t>(size - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const std::error_code error(n < 0 ? errno : EIO, std::generic_category());
        if (!failure_) failure_ = error;
        setErrorString(QString::fromLocal8Bit(error.message()));
        return -1;
    }
    return written;
}

std::error_code failureOf(const QIODevice* device) {
    const auto* output = dynamic_cast<const Output*>(device);
    return output && output->failure() ? output->failure() : std::make_error_code(std::errc::io_error);
}

void endAsBrokenPipe() {
    endBySignal(SIGPIPE);
}

} // namespace texelforge::StandardStreams
