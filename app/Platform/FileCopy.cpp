/*
 * Copies bytes between two descriptors' current positions, letting the kernel copy through
 * copy_file_range. Once that call refuses, the rest of the copy goes through a 1 MiB buffer of
 * reads and writes.
 */
#include "Platform/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace texelforge::FileCopy {

int copy(int from, int to, std::size_t count) {
    auto remaining = count;
    // Once cleared it stays cleared, so the buffer is allocated only after the first refusal.
    bool ranged = true;
    std::vector<char> buffer;
    while (remaining > 0) {
        if (ranged) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, remaining, 0);
            if (n > 0) {
                remaining -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Across file systems on older kernels, or on file systems without it: plain reads and writes.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                ranged = false;
                buffer.resize(1 << 20);
                continue;
            }
            return n < 0 ? errno : EIO; // n == 0: the source shrank under us
        }
        const ssize_t n = ::read(from, buffer.data(), std::min(buffer.size(), remaining));
        if (n < 0 && errno == EINTR) continue;
        // A read of zero means the source ended before `count` bytes were copied, which is
        // reported as EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        if (const int code = writeAll(to, buffer.data(), static_cast<std::size_t>(n))) return code;
        remaining -= static_cast<std::size_t>(n);
    }
    return 0;
}

int writeAll(int to, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(to, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever without progress, so it ends the loop as EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace texelforge::FileCopy
