#include "Platform/InPlaceCopies.h"
#include "Platform/ProcessOwner.h"
#include "Platform/StagingCleanup.h"
#include "Platform/StateFolder.h"
#include "Platform/UserTemporaryFolder.h"
#include "TestSupport.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace texelforge;
using test::TempFolder;
namespace fs = std::filesystem;

namespace {

// A live process that holds no owner lock, as one that got a dead owner's identifier: a child that waits to
// be killed.
struct OtherProcess {
    pid_t pid = ::fork();
    OtherProcess() {
        if (pid == 0)
            for (;;)
                ::pause();
    }
    ~OtherProcess() {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
};

} // namespace

TEST(StagingCleanupTests, AnIdentifierThatWentToAnotherProcessIsToldByItsFreeLock) {
    TempFolder temp;
    const OtherProcess other;
    ASSERT_GT(other.pid, 0);
    const auto id = std::to_string(other.pid);
    const auto place = UserTemporaryFolder::ensure(temp.path()) / ("TexelforgeShortcuts-write-" + id + "-A");
    fs::create_directories(place / "inner");

    // No lock file: a process of that identifier may be the owner still (one that had no lock to take).
    StagingCleanup::atStart(temp.path());
    EXPECT_TRUE(fs::exists(place));

    // The owner's lock file, held: the owner runs.
    UserTemporaryFolder::ensure();
    const auto lock = ProcessOwner::folder() / (ProcessOwner::lockPrefix + id);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    StagingCleanup::atStart(temp.path());
    EXPECT_TRUE(fs::exists(place));

    // Let go, as the kernel does when the owner ends: the process with that identifier is another one.
    ASSERT_EQ(::flock(fd, LOCK_UN), 0);
    StagingCleanup::atStart(temp.path());
    EXPECT_FALSE(fs::exists(place));
    // The free lock file stays while that process lives: it tells it from the owner of places still named so.
    EXPECT_TRUE(fs::exists(lock));
    ::close(fd);
    fs::remove(lock);
}

TEST(StagingCleanupTests, WhatADeadOwnersRecordsNameIsRemovedIfItBearsTheOwnersName) {
    TempFolder temp, beside;
    // A record of a process of an earlier boot: its owner has ended, whatever its identifier.
    const std::string dead = "2147483646";
    const auto record = [&](const std::string& name, const fs::path& path) {
        test::writeFile(StateFolder::ensure() / (StagingCleanup::placingPrefix + dead + "-zzzzzzzz-" + name),
                        path.string());
    };
    const auto sheet = beside / (".texelforge-contactsheet-" + dead + "-0123456789ab");
    const auto wad = beside / (".a.wad.texelforge-" + dead + "-0123456789ab");
    const auto other = beside / (".texelforge-contactsheet-12345-0123456789ab");
    const auto user = beside / "a.wad";
    for (const auto& folder : {sheet, other})
        fs::create_directories(folder / "pages");
    for (const auto& file : {wad, user})
        test::writeFile(file, std::string("WAD2"));
    record("A", sheet);
    record("B", wad);
    // Records that name what is not the dead owner's temporary file: never removed on their word.
    record("C", other);
    record("D", user);

    StagingCleanup::atStart(temp.path());
    EXPECT_FALSE(fs::exists(sheet));
    EXPECT_FALSE(fs::exists(wad));
    EXPECT_TRUE(fs::exists(other / "pages"));
    EXPECT_TRUE(fs::exists(user));
    EXPECT_TRUE(StateFolder::entries(StagingCleanup::placingPrefix).empty());
}

TEST(StagingCleanupTests, ADeadOwnersLockStaysWhileAWriteInPlaceOfItsWaitsToBeFinished) {
    TempFolder temp;
    // Lock files of the test's own: the starts of other tests, whose state folders are not this one, would
    // take this one away.
    const auto systemTemporary =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", QByteArray::fromStdString(temp.path().string()));
    const auto restore = qScopeGuard([&] {
        if (systemTemporary)
            qputenv("TMPDIR", *systemTemporary);
        else
            qunsetenv("TMPDIR");
    });
    // A program that was writing a file in place when it was killed: its lock file is free, its identifier
    // unused for now, and its entry waits in the state folder.
    pid_t dead = 0;
    {
        const OtherProcess owner;
        ASSERT_GT(owner.pid, 0);
        dead = owner.pid;
    }
    UserTemporaryFolder::ensure();
    const auto lock = ProcessOwner::folder() / (ProcessOwner::lockPrefix + std::to_string(dead));
    test::writeFile(lock, std::string());
    const std::string prefix = InPlaceCopies::prefix;
    const auto own = StateFolder::newEntryName(prefix);
    const auto entry =
        StateFolder::ensure() /
        (prefix + std::to_string(dead) + own.substr(prefix.size() + std::to_string(::getpid()).size()));
    fs::create_directories(entry);

    // A file manager's program starts: the lock stays, so that once the identifier goes to another process,
    // the entry is still known for one whose owner ended.
    StagingCleanup::atStart(temp.path());
    EXPECT_TRUE(fs::exists(lock));
    EXPECT_EQ(StateFolder::ownerHasEnded(entry.filename().string(), prefix), true);

    // Finished, the entry goes, and the lock with the next start.
    fs::remove_all(entry);
    StagingCleanup::atStart(temp.path());
    EXPECT_FALSE(fs::exists(lock));
}
