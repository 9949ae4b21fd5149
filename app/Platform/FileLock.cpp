#include "Platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace texelforge {

namespace {

// How often a writer that may give up looks again.
constexpr std::chrono::milliseconds retry{20};
// How soon a waiter's thread that was given up is interrupted again, had the signal come before its flock.
constexpr std::chrono::milliseconds interruptRetry{2};

using Holder = std::tuple<dev_t, ino_t, std::thread::id>;

// The files whose lock a thread of this process holds, once for each time it took it.
std::mutex holdersLock;
std::vector<Holder>& holders() {
    static std::vector<Holder> held;
    return held;
}

bool holds(const struct stat& st, const std::optional<std::thread::id>& thread) {
    const std::lock_guard lock(holdersLock);
    return std::any_of(holders().begin(), holders().end(), [&](const Holder& holder) {
        return std::get<0>(holder) == st.st_dev && std::get<1>(holder) == st.st_ino &&
               (!thread || std::get<2>(holder) == *thread);
    });
}

std::mutex noteLock;
std::function<void(const std::filesystem::path&)>& noteSlot() {
    static std::function<void(const std::filesystem::path&)> note;
    return note;
}

void noteWaiting(const std::filesystem::path& file) {
    const std::lock_guard lock(noteLock);
    if (noteSlot()) noteSlot()(file);
}

// Without waiting for a writer of a pipe, nor taking a terminal: only a file is locked. For writing where
// the user may write (an NFS lock needs it), else for reading, else, where the user may only write, for
// writing. `writable` says which.
int openForLock(const std::filesystem::path& file, bool& writable) {
    constexpr int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    writable = true;
    int fd = ::open(file.c_str(), O_RDWR | flags);
    if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != ETXTBSY && errno != EPERM)) return fd;
    writable = false;
    fd = ::open(file.c_str(), O_RDONLY | flags);
    if (fd >= 0 || errno != EACCES) return fd;
    writable = true;
    return ::open(file.c_str(), O_WRONLY | flags);
}

// Whether a failed flock means only that someone holds the lock.
bool busy(int code) {
    return code == EWOULDBLOCK;
}

// Whether a failed flock means that the file system keeps no locks.
bool noLocks(int code) {
    return code == ENOLCK || code == EOPNOTSUPP || code == EINVAL || code == EBADF;
}

// Waits for the lock as long as it takes: 0 once it is held, else the errno of the failure.
int waitFor(int fd) {
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result == 0 ? 0 : errno;
}

// The signal that interrupts a waiter's flock: a real-time one no other code of the program handles, with a
// handler that does nothing and no SA_RESTART, sent only to a waiter's own thread. 0 where none is free.
int interruption() {
    static const int chosen = [] {
        for (int candidate = SIGRTMIN + 4; candidate <= SIGRTMAX; ++candidate) {
            struct sigaction current {};
            if (::sigaction(candidate, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction interrupt {};
            interrupt.sa_handler = [](int) {};
            sigemptyset(&interrupt.sa_mask);
            if (::sigaction(candidate, &interrupt, nullptr) == 0) return candidate;
        }
        return 0;
    }();
    return chosen;
}

// A wait that may give up. The waiting itself is a blocking flock on a thread of its own, through a second
// descriptor of the same open file, so that the lock is the open file's once it comes and the wait shows
// among the file's waiters (/proc/locks). Given up, the thread is interrupted (interruption()) until it has
// closed its descriptor, which takes its request off the file's waiters; a lock granted before that is
// taken. Only where no signal is free does the thread wait on alone, and let go of the lock as it gets it.
struct Waiter {
    std::mutex lock;
    std::condition_variable changed;
    pthread_t thread{};
    bool abandoned = false;
    bool done = false;
    int error = 0;
};

enum class Waited { taken, failed, gaveUp };

Waited waitFor(int fd, const struct stat& locked, const FileLock::Wait& wait,
               std::chrono::steady_clock::duration& waited) {
    const int signal = interruption();
    const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (second < 0) return Waited::failed;
    const auto waiter = std::make_shared<Waiter>();
    try {
        std::thread thread([waiter, second, signal] {
            if (signal) {
                sigset_t only;
                sigemptyset(&only);
                sigaddset(&only, signal);
                ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
            }
            int result = 0;
            int error = 0;
            for (;;) {
                {
                    const std::lock_guard lock(waiter->lock);
                    if (waiter->abandoned) {
                        result = -1;
                        error = EINTR;
                        break;
                    }
                }
                // A signal sent before this call begins is lost: the giving up sends until it ends.
                result = ::flock(second, LOCK_EX);
                error = result == 0 ? 0 : errno;
                if (result == 0 || error != EINTR) break;
            }
            const std::lock_guard lock(waiter->lock);
            // The other descriptor holds the lock, if it came; where that one is closed, this lets go of it.
            ::close(second);
            waiter->done = true;
            waiter->error = result == 0 ? 0 : error;
            waiter->changed.notify_all();
        });
        waiter->thread = thread.native_handle();
        thread.detach();
    } catch (const std::system_error&) {
        ::close(second);
        errno = EAGAIN;
        return Waited::failed;
    }
    std::unique_lock lock(waiter->lock);
    const auto outcome = [&] {
        errno = waiter->error;
        if (waiter->error == 0) return Waited::taken;
        return waiter->abandoned && waiter->error == EINTR ? Waited::gaveUp : Waited::failed;
    };
    for (;;) {
        const auto before = std::chrono::steady_clock::now();
        if (waiter->changed.wait_for(lock, retry, [&] { return waiter->done; })) return outcome();
        // Only the time another program keeps the lock counts: a write of ours under way ends soon.
        if (!holds(locked, std::nullopt)) waited += std::chrono::steady_clock::now() - before;
        lock.unlock();
        const bool stop = (wait.stop && wait.stop()) || (wait.limit && waited >= *wait.limit);
        lock.lock();
        if (!stop || waiter->done) continue;
        waiter->abandoned = true;
        if (!signal) return Waited::gaveUp;
        // The thread is alive while it hasn't said it is done: it says so under this lock.
        while (!waiter->done) {
            ::pthread_kill(waiter->thread, signal);
            waiter->changed.wait_for(lock, interruptRetry, [&] { return waiter->done; });
        }
        return outcome();
    }
}

} // namespace

FileLock::FileLock(const std::filesystem::path& file, Wait wait) {
    bool noted = false;
    // How long other programs have kept the lock so far.
    std::chrono::steady_clock::duration waited{};
    for (;;) {
        bool writable = false;
        const int fd = openForLock(file, writable);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        struct stat locked {};
        if (::fstat(fd, &locked) != 0) error_ = errno;
        if (error_ || !S_ISREG(locked.st_mode) || heldHere(locked)) {
            // Not a file to lock, or one this thread holds already: its own lock covers it.
            heldBefore_ = !error_ && S_ISREG(locked.st_mode) && heldHere(locked);
            ::close(fd);
            return;
        }
        bool taken = false;
        int result = 0;
        while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (result == 0) {
            taken = true;
        } else if (!busy(errno)) {
            if (!noLocks(errno)) error_ = errno;
        } else {
            if (!noted && !holds(locked, std::nullopt)) {
                noted = true;
                if (wait.waiting)
                    wait.waiting(file);
                else
                    noteWaiting(file);
            }
            int failure = 0;
            if (wait.limit || wait.stop) {
                const auto outcome = waitFor(fd, locked, wait, waited);
                taken = outcome == Waited::taken;
                gaveUp_ = outcome == Waited::gaveUp;
                if (outcome == Waited::failed) failure = errno;
            } else {
                failure = waitFor(fd);
                taken = failure == 0;
            }
            if (failure && !noLocks(failure)) error_ = failure;
        }
        if (!taken) {
            // Gave up, failed, or a file system without locks: nothing to hold.
            ::close(fd);
            return;
        }
        // The writer before this one may have put a new file in place meanwhile: its lock is the one to hold.
        struct stat now {};
        if (::stat(file.c_str(), &now) != 0 && errno != ENOENT) {
            error_ = errno;
            ::close(fd);
            return;
        }
        if (now.st_ino != 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino) {
            fd_ = fd;
            writable_ = writable;
            status_ = locked;
            const std::lock_guard lock(holdersLock);
            holders().emplace_back(locked.st_dev, locked.st_ino, std::this_thread::get_id());
            return;
        }
        ::close(fd);
    }
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    {
        const std::lock_guard lock(holdersLock);
        auto& held = holders();
        const auto found = std::find(held.begin(), held.end(),
                                     Holder{status_.st_dev, status_.st_ino, std::this_thread::get_id()});
        if (found != held.end()) held.erase(found);
    }
    ::close(fd_);
}

bool FileLock::heldHere(const struct stat& st) {
    return holds(st, std::this_thread::get_id());
}

bool FileLock::heldHere(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && heldHere(st);
}

bool FileLock::heldInThisProcess(const struct stat& st) {
    return holds(st, std::nullopt);
}

bool FileLock::heldElsewhere(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool elsewhere = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !heldInThisProcess(st)) {
        int result = 0;
        while ((result = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
        }
        elsewhere = result != 0 && busy(errno);
    }
    // Closing lets go of the shared lock, if it was taken.
    ::close(fd);
    return elsewhere;
}

void FileLock::setWaitingNote(std::function<void(const std::filesystem::path&)> note) {
    const std::lock_guard lock(noteLock);
    noteSlot() = std::move(note);
}

} // namespace texelforge
