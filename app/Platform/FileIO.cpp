#include "Platform/FileIO.h"

#include "Platform/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <stdexcept>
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

Bytes readAll(const std::filesystem::path& path, const std::function<void(const Preview&)>& inspect,
              std::int64_t sizeLimit) {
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
    const auto size = static_cast<std::int64_t>(st.st_size);

    // Looked at through the same descriptor as the read, so that the file judged is the file read.
    if (inspect) {
        std::uint8_t head[previewLength];
        const std::int64_t got = readAt(file.fd, 0, head);
        if (got < 0) throw FileError(FileError::Kind::read, path, lastError());
        inspect(Preview{size, std::span<const std::uint8_t>(head, static_cast<std::size_t>(got))});
    }
    if (size > sizeLimit)
        throw FileError(FileError::Kind::read, path, std::make_error_code(std::errc::file_too_large));

    Bytes bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw FileError(FileError::Kind::read, path, std::make_error_code(std::errc::not_enough_memory));
    } catch (const std::length_error&) {
        throw FileError(FileError::Kind::read, path, std::make_error_code(std::errc::not_enough_memory));
    }
    const std::int64_t got = readAt(file.fd, 0, bytes);
    if (got < 0) throw FileError(FileError::Kind::read, path, lastError());
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

} // namespace texelforge::FileIO
