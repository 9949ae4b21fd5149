#include "Platform/UserTemporaryFolder.h"

#include "Platform/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge::UserTemporaryFolder {

namespace {

// A folder, not a link, owned by this user; then no one else can have put anything in it.
bool isOurs(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

std::filesystem::path systemTemporaryFolder() {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

std::filesystem::path location(const std::filesystem::path& temporaryFolder) {
    return temporaryFolder / ("texelforge-" + std::to_string(::geteuid()));
}

std::filesystem::path ensure(const std::filesystem::path& temporaryFolder) {
    const auto folder = location(temporaryFolder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileError(FileError::Kind::folder, folder, {errno, std::generic_category()});
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        throw FileError(FileError::Kind::folder, folder, {errno, std::generic_category()});
    if (!isOurs(st))
        throw FileError(FileError::Kind::folder, folder, std::make_error_code(std::errc::permission_denied));
    // Ours but opened up (made by hand, or under an odd umask): close it again.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw FileError(FileError::Kind::folder, folder, {errno, std::generic_category()});
    return folder;
}

int open(const std::filesystem::path& temporaryFolder) {
    const auto folder = location(temporaryFolder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !isOurs(st)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace texelforge::UserTemporaryFolder
