#pragma once
// The lock a writer of a user's file holds for the whole of its change: from reading the file, or checking
// that it is still what was read, until the new file is in place. It is a flock on the file itself, the one
// way every writer of ours takes it (a save, a write in place, the finishing of an interrupted one), so each
// waits for the one before it and then sees what that one placed. A save that puts a new file in place by a
// rename leaves the old file's lock behind: a writer that got the lock of a file no longer at the path takes
// the lock of the one there now. A file this thread holds the lock of is not locked again (another
// descriptor's lock would wait for this one).
//
// The file is opened for reading and writing where this user may write it, else for reading (else, a file
// the user may write but not read, for writing): a network file system (NFS) emulates an exclusive flock
// with a lock of the server's that needs a descriptor open for writing. That lock belongs to the open file,
// as a flock does, so closing another descriptor of the file doesn't release it; writes in place still go
// through descriptor(), the one the lock is on. A flock that fails for another reason than someone holding
// the lock (ENOLCK, EOPNOTSUPP, EINVAL, and EBADF where NFS got a descriptor open for reading only) means
// that the file system keeps no locks: the file is then written unlocked, as before. A file that isn't there,
// or can't be opened, is not locked: the writer meets its absence, or its own error. Throws nothing.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace texelforge {

class FileLock {
public:
    // How long a writer waits for another program's lock, and what it says meanwhile. A lock that a thread
    // of this process holds is always waited for, without a limit: it is a write of ours, under way. A wait
    // that may give up leaves nothing behind once it has: no request among the file's waiters, no lock taken
    // later. It takes a free real-time signal of the process for that (its handler installed the first time),
    // sent only to a thread of its own.
    struct Wait {
        // Gives up once another program has held the lock this long; none to wait as long as it takes.
        std::optional<std::chrono::milliseconds> limit;
        // Asked now and then while waiting, on the waiting thread: true gives up at once.
        std::function<bool()> stop;
        // Runs once, on the waiting thread, when another program holds the lock; unset, the program's own
        // note (setWaitingNote).
        std::function<void(const std::filesystem::path&)> waiting;
    };

    // Takes the lock of the file the path names (links followed), waiting while another program holds it.
    explicit FileLock(const std::filesystem::path& file, Wait wait = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether this object holds the lock: the file was there and could be locked.
    bool held() const { return fd_ >= 0; }
    // Whether the lock was already held by this thread, which covers this writer too.
    bool heldBefore() const { return heldBefore_; }
    // Whether it gave up: another program kept the lock past the limit, or `stop` said so.
    bool gaveUp() const { return gaveUp_; }
    // Why it holds nothing, where that was a failure: the errno of opening or looking at the file (ENOENT
    // when it isn't there), or of a flock that failed otherwise than for a file system without locks; 0
    // when it holds the lock, gave up, or the file system keeps no locks.
    int error() const { return error_; }
    // The open file the lock is on (for writing where the user may write); -1 when not held.
    int descriptor() const { return fd_; }
    // Whether descriptor() may be written.
    bool writable() const { return writable_; }
    // The locked file, as it was when the lock was taken.
    const struct stat& status() const { return status_; }

    // Whether this thread holds the lock of the file `st` describes, or of the file at the path.
    static bool heldHere(const struct stat& st);
    static bool heldHere(const std::filesystem::path& file);
    // Whether a thread of this process holds the lock of that file.
    static bool heldInThisProcess(const struct stat& st);
    // Whether another program holds the lock of the file at the path now (never waits); false where it
    // isn't there, can't be opened, has no locks, or where this process holds it.
    static bool heldElsewhere(const std::filesystem::path& file);

    // Runs, on the waiting thread, when a writer has to wait for another program's lock of the file; a
    // command-line program says so on its error stream. Empty to remove.
    static void setWaitingNote(std::function<void(const std::filesystem::path&)> note);

private:
    int fd_ = -1;
    bool heldBefore_ = false;
    bool gaveUp_ = false;
    bool writable_ = false;
    int error_ = 0;
    struct stat status_ {};
};

} // namespace texelforge
