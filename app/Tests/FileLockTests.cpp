/*
 * Tests FileLock, a whole-file lock that /proc/locks lists as FLOCK, held on a read-write
 * descriptor. The cases cover waiting for a lock held by a thread of this process, waiting for one
 * held by another program, giving up by time limit or stop callback, and asking whether the lock
 * is held here or elsewhere. Each test gets a fresh 64-byte file. freeForAnotherProgram asks a
 * separate `flock -n` process, and linesHere reads /proc/locks to tell whether this process holds
 * or waits for the file's lock.
 */
#include "AnotherProgramsLock.h"
#include "Platform/FileLock.h"
#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace texelforge;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct FileLockTests : ::testing::Test {
    test::TempFolder temp;
    fs::path file = temp / "w.wad";

    void SetUp() override { test::writeFile(file, std::vector<std::uint8_t>(64, 7)); }

    // Whether another program can take the lock now (`flock -n`).
    bool freeForAnotherProgram() const {
        // execute returns the exit code: `flock -n` fails at once if the lock is taken, and
        // otherwise runs `true` and exits 0.
        return QProcess::execute(QStringLiteral("flock"),
                                 {QStringLiteral("-n"), QString::fromStdString(file.string()),
                                  QStringLiteral("true")}) == 0;
    }

    // What /proc/locks shows of this process for the file, "N: [-> ]FLOCK  ADVISORY  WRITE PID
    // MAJOR:MINOR:INODE START END": whether it holds the lock, and whether it waits for it. Any thread of it:
    // the pid is the process's.
    struct Lines {
        bool holds = false;
        bool waits = false;
    };
    Lines linesHere() const {
        struct stat st {};
        ::stat(file.c_str(), &st);
        // The last field ends in ":INODE", so the match is on that suffix. The device numbers are
        // not compared.
        const auto inode = ":" + std::to_string(st.st_ino);
        const auto pid = std::to_string(::getpid());
        Lines found;
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            std::istringstream words(line);
            std::string number, first;
            words >> number >> first;
            // A waiter's line has "->" after its number, shifting every later field by one, so the
            // next word is read into `first` again.
            const bool waiter = first == "->";
            std::string mode, access, owner, lockedFile;
            if (waiter) words >> first;
            // Lines that are too short, or that belong to another pid or another inode, are
            // skipped.
            if (!(words >> mode >> access >> owner >> lockedFile) || owner != pid ||
                !lockedFile.ends_with(inode))
                continue;
            (waiter ? found.waits : found.holds) = true;
        }
        return found;
    }
};

} // namespace

TEST_F(FileLockTests, AWriteOfThisProcessIsWaitedForWithoutLimitAndWithoutANote) {
    std::atomic<bool> taken{false};
    std::thread writer([&] {
        const FileLock lock(file);
        taken = true;
        std::this_thread::sleep_for(300ms);
    });
    // Spins until the writer thread holds the lock, so that the lock below has to wait.
    while (!taken)
        std::this_thread::yield();
    bool noted = false;
    // The wait has a 50ms limit and a note, yet it outlasts the writer's 300ms and takes the lock
    // without calling the note.
    const FileLock lock(file, FileLock::Wait{50ms, {}, [&](const fs::path&) { noted = true; }});
    writer.join();
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lock.gaveUp());
    EXPECT_FALSE(noted);
}

TEST_F(FileLockTests, AWaitForAnotherProgramShowsAmongTheFilesWaitersAndGivingUpLeavesNothingBehind) {
    test::AnotherProgramsLock holder(file);
    struct Case {
        const char* what;
        std::optional<std::chrono::milliseconds> limit;
        bool stopOnceSeen;
    };
    // There are two ways to give up: a 200ms limit, and no limit with a stop callback that answers
    // true once this wait shows among the file's waiters.
    for (const auto& c : {Case{"limit", 200ms, false}, Case{"stop", std::nullopt, true}}) {
        SCOPED_TRACE(c.what);
        // What shows of this process among the file's waiters is this wait's own.
        ASSERT_FALSE(linesHere().waits);
        int notes = 0;
        bool seen = false;
        const auto start = std::chrono::steady_clock::now();
        const FileLock lock(file, FileLock::Wait{c.limit,
                                                 [&] {
                                                     // The stop callback is called during the wait, which
                                                     // is when the waiter line can be seen.
                                                     seen = seen || linesHere().waits;
                                                     return c.stopOnceSeen && seen;
                                                 },
                                                 [&](const fs::path&) { ++notes; }});
        if (c.limit) EXPECT_GE(std::chrono::steady_clock::now() - start, *c.limit);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(lock.gaveUp());
        EXPECT_FALSE(lock.held());
        // The note is called exactly once for a wait that gives up, whichever way it ends.
        EXPECT_EQ(notes, 1);
        // Given up, the wait is gone at once.
        const auto after = linesHere();
        EXPECT_FALSE(after.waits);
        EXPECT_FALSE(after.holds);
    }

    // The other program lets go: no wait given up takes the lock.
    holder.release();
    // Taking the lock at once in another program shows that no abandoned wait seized it when the
    // holder let go.
    EXPECT_TRUE(freeForAnotherProgram());
    const auto after = linesHere();
    EXPECT_FALSE(after.waits);
    EXPECT_FALSE(after.holds);
    const FileLock taken(file);
    EXPECT_TRUE(taken.held());
}

TEST_F(FileLockTests, AnotherProgramsLockIsToldWhileItHoldsItAndNotOnceItLetsGo) {
    EXPECT_FALSE(FileLock::heldElsewhere(file));
    test::AnotherProgramsLock holder(file);
    EXPECT_TRUE(FileLock::heldElsewhere(file));
    holder.release();
    EXPECT_FALSE(FileLock::heldElsewhere(file));
}

TEST_F(FileLockTests, TheLockIsOnADescriptorOpenForWritingWhereTheFileMayBeWritten) {
    const FileLock lock(file);
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(lock.writable());
    // The descriptor's access mode is read and write, not read only.
    EXPECT_EQ(::fcntl(lock.descriptor(), F_GETFL) & O_ACCMODE, O_RDWR);
    EXPECT_TRUE(FileLock::heldHere(file));
    // Its own process's lock is no other program's.
    EXPECT_FALSE(FileLock::heldElsewhere(file));
}
