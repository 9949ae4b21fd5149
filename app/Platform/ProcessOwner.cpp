#include "Platform/ProcessOwner.h"

#include "Platform/ProcessFolders.h"
#include "Platform/UserTemporaryFolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace texelforge::ProcessOwner {

namespace {

std::string lockName(std::int32_t pid) {
    return lockPrefix + std::to_string(pid);
}

bool processExists(std::int32_t pid) {
    // A process of another user answers EPERM: it exists.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Opens the lock file and takes its lock, making sure that the file locked is the one at the name (a
// checker may have removed a free one meanwhile).
int takeLock(int base, const std::string& name) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::openat(base, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::fstatat(base, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

// Whether the lock file of `pid` exists and nobody holds its lock. With `remove`, a free lock file goes.
bool lockIsFree(int base, std::int32_t pid, bool remove) {
    const auto name = lockName(pid);
    const int fd = ::openat(base, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free && remove) ::unlinkat(base, name.c_str(), 0);
    ::close(fd);
    return free;
}

} // namespace

std::filesystem::path folder() {
    return UserTemporaryFolder::location();
}

void hold() {
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            UserTemporaryFolder::ensure();
        } catch (...) {
            return;
        }
        const int base = UserTemporaryFolder::open();
        if (base < 0) return;
        // Kept open, never closed: the lock lasts as long as the process.
        (void)takeLock(base, lockName(static_cast<std::int32_t>(::getpid())));
        ::close(base);
    });
}

bool hasEnded(std::int32_t pid) {
    if (pid == static_cast<std::int32_t>(::getpid())) return false;
    if (!processExists(pid)) return true;
    const int base = UserTemporaryFolder::open();
    if (base < 0) return false;
    const bool free = lockIsFree(base, pid, false);
    ::close(base);
    return free;
}

void sweep(const std::function<bool(std::int32_t)>& named) {
    const int base = UserTemporaryFolder::open();
    if (base < 0) return;
    const auto self = static_cast<std::int32_t>(::getpid());
    for (const auto& name : ProcessFolders::namesIn(base)) {
        const auto pid = ProcessFolders::processIdentifier(name, lockPrefix);
        // A free lock whose identifier went to another process stays: it tells that process from the
        // owner of the places that still carry the identifier.
        if (pid && *pid != self && !processExists(*pid) && !(named && named(*pid)))
            (void)lockIsFree(base, *pid, true);
    }
    ::close(base);
}

} // namespace texelforge::ProcessOwner
