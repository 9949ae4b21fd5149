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

    // Another program holding the file's lock, as `flock FILE sleep` does, once it holds it.
    std::unique_ptr<QProcess> heldByAnotherProgram() {
        auto holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral("flock"),
                      {QStringLiteral("-o"), QString::fromStdString(file.string()), QStringLiteral("-c"),
                       QStringLiteral("echo held; exec sleep 60")});
        EXPECT_TRUE(holder->waitForReadyRead(10000));
        return holder;
    }

    // Whether /proc/locks shows a process of this one waiting for the file's lock.
    bool waitingHere() const {
        struct stat st {};
        ::stat(file.c_str(), &st);
        const auto inode = ":" + std::to_string(st.st_ino) + " ";
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            std::istringstream words(line);
            std::string number, arrow;
            words >> number >> arrow;
            if (arrow != "->") continue;
            std::string kind, mode, access, pid;
            words >> kind >> mode >> access >> pid;
            if (pid == std::to_string(::getpid()) && line.find(inode) != std::string::npos) return true;
        }
        return false;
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
    while (!taken)
        std::this_thread::yield();
    bool noted = false;
    const FileLock lock(file, FileLock::Wait{50ms, {}, [&](const fs::path&) { noted = true; }});
    writer.join();
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lock.gaveUp());
    EXPECT_FALSE(noted);
}

TEST_F(FileLockTests, AnotherProgramsLockIsWaitedForAmongTheFilesWaitersUntilTheLimitOrAStop) {
    const auto holder = heldByAnotherProgram();
    int notes = 0;
    const auto start = std::chrono::steady_clock::now();
    const FileLock limited(file, FileLock::Wait{200ms, {}, [&](const fs::path&) { ++notes; }});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_FALSE(limited.held());
    EXPECT_TRUE(limited.gaveUp());
    EXPECT_EQ(notes, 1);

    // Told to stop once the wait shows among the file's waiters.
    bool seen = false;
    const FileLock stopped(file, FileLock::Wait{std::nullopt, [&] { return seen = waitingHere(); }, {}});
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stopped.gaveUp());
    EXPECT_FALSE(stopped.held());

    // Let go, the lock is taken; the waiter given up earlier took none meanwhile.
    holder->kill();
    holder->waitForFinished();
    const FileLock after(file);
    EXPECT_TRUE(after.held());
    EXPECT_FALSE(FileLock::heldElsewhere(file));
}

TEST_F(FileLockTests, TheLockIsOnADescriptorOpenForWritingWhereTheFileMayBeWritten) {
    const FileLock lock(file);
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(lock.writable());
    EXPECT_EQ(::fcntl(lock.descriptor(), F_GETFL) & O_ACCMODE, O_RDWR);
    EXPECT_TRUE(FileLock::heldHere(file));
    // Its own process's lock is no other program's.
    EXPECT_FALSE(FileLock::heldElsewhere(file));
}
