#include "Platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace texelforge {

namespace {

// The files this thread holds the lock of, as many times as it took it.
thread_local std::vector<std::pair<dev_t, ino_t>> heldByThisThread;

std::mutex noteLock;
std::function<void(const std::filesystem::path&)>& noteSlot() {
    static std::function<void(const std::filesystem::path&)> note;
    return note;
}

void noteWaiting(const std::filesystem::path& file) {
    const std::lock_guard lock(noteLock);
    if (noteSlot()) noteSlot()(file);
}

// Without waiting for a writer of a pipe, nor taking a terminal: only a file is locked.
int openForLock(const std::filesystem::path& file) {
    constexpr int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const int fd = ::open(file.c_str(), O_RDONLY | flags);
    // A file this user may write but not read is locked all the same.
    if (fd < 0 && errno == EACCES) return ::open(file.c_str(), O_WRONLY | flags);
    return fd;
}

} // namespace

FileLock::FileLock(const std::filesystem::path& file) {
    bool noted = false;
    for (;;) {
        const int fd = openForLock(file);
        if (fd < 0) return;
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode) || heldHere(locked)) {
            // Not a file to lock, or one this thread holds already: its own lock covers it.
            ::close(fd);
            return;
        }
        int result = ::flock(fd, LOCK_EX | LOCK_NB);
        if (result != 0 && errno == EWOULDBLOCK) {
            if (!noted) noteWaiting(file);
            noted = true;
            while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        if (result != 0) {
            // A file system without locks: nothing to hold.
            ::close(fd);
            return;
        }
        // The writer before this one may have put a new file in place meanwhile: its lock is the one to hold.
        struct stat now {};
        if (::stat(file.c_str(), &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino) {
            fd_ = fd;
            device_ = locked.st_dev;
            inode_ = locked.st_ino;
            heldByThisThread.emplace_back(device_, inode_);
            return;
        }
        ::close(fd);
    }
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    const auto found =
        std::find(heldByThisThread.begin(), heldByThisThread.end(), std::pair{device_, inode_});
    if (found != heldByThisThread.end()) heldByThisThread.erase(found);
    ::close(fd_);
}

bool FileLock::heldHere(const struct stat& st) {
    return std::find(heldByThisThread.begin(), heldByThisThread.end(), std::pair{st.st_dev, st.st_ino}) !=
           heldByThisThread.end();
}

bool FileLock::heldHere(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && heldHere(st);
}

void FileLock::setWaitingNote(std::function<void(const std::filesystem::path&)> note) {
    const std::lock_guard lock(noteLock);
    noteSlot() = std::move(note);
}

} // namespace texelforge
