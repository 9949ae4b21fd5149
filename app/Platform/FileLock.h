#pragma once
// The lock a writer of a user's file holds for the whole of its change: from reading the file, or checking
// that it is still what was read, until the new file is in place. It is a flock on the file itself, the lock
// that writes in place and the finishing of interrupted ones take too, so every writer of ours waits for the
// one before it and then sees what that one placed. A save that puts a new file in place by a rename leaves
// the old file's lock behind: a writer that got the lock of a file no longer at the path takes the lock of
// the one there now. A file this thread holds the lock of is written in place without taking the lock again
// (another descriptor's lock would wait for this one). A file that isn't there, or that can't be opened, is
// not locked: the writer meets its absence, or its own error, as before. Throws nothing.

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace texelforge {

class FileLock {
public:
    // Takes the lock of the file the path names (links followed), waiting while another program holds it.
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether the lock is held: the file was there and could be locked.
    bool held() const { return fd_ >= 0; }

    // Whether this thread holds the lock of the file `st` describes, or of the file at the path.
    static bool heldHere(const struct stat& st);
    static bool heldHere(const std::filesystem::path& file);

    // Runs, on the waiting thread, when a writer has to wait for another program's lock of the file; a
    // command-line program says so on its error stream. Empty to remove.
    static void setWaitingNote(std::function<void(const std::filesystem::path&)> note);

private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace texelforge
