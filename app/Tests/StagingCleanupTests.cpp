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

// Lock files of the test's own: the starts of other tests, whose state folders are not this one, would take
// them away.
struct OwnTemporaryFolder {
    std::optional<QByteArray> before =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    explicit OwnTemporaryFolder(const fs::path& folder) {
        qputenv("TMPDIR", QByteArray::fromStdString(folder.string()));
    }
    ~OwnTemporaryFolder() {
        if (before)
            qputenv("TMPDIR", *before);
        else
            qunsetenv("TMPDIR");
    }
};

// The name an older build gave an entry of the process `pid` in this boot: no start of the process.
std::string olderEntryName(const std::string& prefix, pid_t pid) {
    const auto own = StateFolder::newEntryName(prefix);
    const auto boot = own.substr(prefix.size() + std::to_string(::getpid()).size() + 1, 8);
    return prefix + std::to_string(pid) + "-" + boot + "-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
}

// An identifier no process has now: a child's that ended.
pid_t endedProcess() {
    const OtherProcess ended;
    return ended.pid;
}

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
    const OwnTemporaryFolder own(temp.path());
    // An older build's program that was writing a file in place when it was killed: its lock file is free,
    // its identifier unused for now, and its entry waits in the state folder.
    const pid_t dead = endedProcess();
    UserTemporaryFolder::ensure();
    const auto lock = ProcessOwner::folder() / (ProcessOwner::lockPrefix + std::to_string(dead));
    test::writeFile(lock, std::string());
    const std::string prefix = InPlaceCopies::prefix;
    const auto entry = StateFolder::ensure() / olderEntryName(prefix, dead);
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

TEST(StagingCleanupTests, AnEntrysOwnerIsTheProcessThatStartedWithItsIdentifier) {
    // A program that names an entry, as ours do, and runs on.
    int names[2];
    ASSERT_EQ(::pipe(names), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto name = StateFolder::newEntryName(InPlaceCopies::prefix) + "\n";
        (void)!::write(names[1], name.data(), name.size());
        for (;;)
            ::pause();
    }
    ::close(names[1]);
    std::string named;
    char read = 0;
    while (::read(names[0], &read, 1) == 1 && read != '\n')
        named += read;
    ::close(names[0]);
    const auto ended = qScopeGuard([child] {
        ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    });
    const std::string prefix = InPlaceCopies::prefix;
    ASSERT_TRUE(named.starts_with(prefix + std::to_string(child) + "-")) << named;

    // This process's own name with the child's identifier: a process that had the identifier before or
    // after the child, which is not the child.
    const auto own = StateFolder::newEntryName(prefix);
    const auto other =
        prefix + std::to_string(child) + own.substr(prefix.size() + std::to_string(::getpid()).size());
    struct Case {
        std::string name;
        bool ended;
        bool own;
    };
    // A name made where the boot's identifier could not be read is judged by its process alone.
    const auto unknownBoot = [&](std::string name) {
        return name.replace(name.find('-', prefix.size()) + 1, 8, "00000000");
    };
    for (const auto& c : {Case{named, false, false}, Case{other, true, false}, Case{own, false, true},
                          Case{unknownBoot(named), false, false}, Case{unknownBoot(other), true, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StateFolder::ownerHasEnded(c.name, prefix), c.ended);
        EXPECT_EQ(StateFolder::isOwn(c.name, prefix), c.own);
    }
    // An older build's name of this process's identifier is another process's, never this one's.
    EXPECT_FALSE(StateFolder::isOwn(olderEntryName(prefix, ::getpid()), prefix));

    // Killed, the child keeps its identifier until its parent takes its status; it runs no more.
    ::kill(child, SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(StateFolder::ownerHasEnded(named, prefix), true);
    EXPECT_EQ(StateFolder::ownerHasEnded(unknownBoot(named), prefix), true);
}

TEST(StagingCleanupTests, AnOlderBuildsInterruptedWriteIsStillFinished) {
    TempFolder temp;
    const OwnTemporaryFolder own(temp.path());
    UserTemporaryFolder::ensure();
    const std::string prefix = InPlaceCopies::prefix;
    const auto file = temp / "w.wad";
    const auto saved = test::patternBytes(5000, 3);
    struct Case {
        const char* what;
        bool reused;
        bool running;
    };
    for (const auto& c : {Case{"its identifier unused", false, false},
                          Case{"its identifier another process's, which holds no lock", true, false},
                          Case{"still running", true, true}}) {
        SCOPED_TRACE(c.what);
        // Half written: an older build marked nothing.
        test::writeFile(file, test::patternBytes(5000, 1));
        const OtherProcess other;
        const pid_t pid = c.reused ? other.pid : endedProcess();
        const auto lock = ProcessOwner::folder() / (ProcessOwner::lockPrefix + std::to_string(pid));
        const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        if (c.running) ASSERT_EQ(::flock(held, LOCK_EX), 0);
        // Its entry as it wrote them: the copy, then the record.
        const auto entry = StateFolder::ensure() / olderEntryName(prefix, pid);
        fs::create_directories(entry);
        test::writeFile(entry / "copy.wad", saved);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        test::writeFile(entry / "record", "texelforge in-place 1\ndevice " + std::to_string(st.st_dev) +
                                              "\ninode " + std::to_string(st.st_ino) + "\ngame\ntarget\n" +
                                              file.string());

        const auto outcomes = InPlaceCopies::recover();
        if (c.running) {
            EXPECT_TRUE(outcomes.empty());
            EXPECT_TRUE(fs::exists(entry));
            fs::remove_all(entry);
        } else {
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0].kind, InPlaceCopies::Outcome::Kind::completed);
            EXPECT_EQ(test::readFile(file), saved);
            EXPECT_TRUE(StateFolder::entries(prefix).empty());
        }
        ::close(held);
        fs::remove(lock);
    }
}
