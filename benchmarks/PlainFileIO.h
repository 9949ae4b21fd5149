#pragma once
// The plain reads and writes that benchmarks measure our own file handling against.

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace benchsupport {

inline std::vector<std::uint8_t> readWhole(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::filesystem::file_size(path)));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return out;
}

// Keeps the memory the program frees for its next allocations instead of handing it back to the system. A
// reader that hands its buffer over (as our formats take theirs) and the plain read beside it then both
// get the same warm memory each time: neither side times the page faults of fresh memory, and both pay
// the same allocation.
inline void keepFreedMemory() {
    static const bool done = [] {
        ::mallopt(M_MMAP_MAX, 0);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return true;
    }();
    (void)done;
}

inline void writeWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool flush = false) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (flush) ::fsync(fd);
    ::close(fd);
}

} // namespace benchsupport
