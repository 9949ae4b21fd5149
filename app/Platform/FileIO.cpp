#include "Platform/FileIO.h"

#include "Platform/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge::FileIO {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::int64_t readAt(int descriptor, std::int64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(descriptor, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

Bytes readAll(const std::filesystem::path& path) {
    // Paths also come from other processes (a second launch): a device, pipe or socket is not even opened,
    // since opening some of them does something. The check after opening still decides.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw FileError(FileError::Kind::readCorruptFile, path);
    // Non-blocking, so that a pipe put there meanwhile does not wait for a writer; never a controlling
    // terminal.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) throw FileError(FileError::Kind::read, path, lastError());
    if (::fstat(file.fd, &st) != 0) throw FileError(FileError::Kind::read, path, lastError());
    if (!S_ISREG(st.st_mode)) throw FileError(FileError::Kind::readCorruptFile, path);

    Bytes bytes(static_cast<std::size_t>(st.st_size));
    const std::int64_t got = readAt(file.fd, 0, bytes);
    if (got < 0) throw FileError(FileError::Kind::read, path, lastError());
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

} // namespace texelforge::FileIO
