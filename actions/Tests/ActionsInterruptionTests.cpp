// texelforge-actions stopped where a save is under way, then killed: what it leaves behind, and what the
// next start does with it. The program stops at a named point (TEXELFORGE_TEST_HOOKS) and the test sends the
// signal there, so nothing depends on timing.

#include "ActionsFixtures.h"
#include "ImportFixtures.h"
#include "ProcessWithIdentifier.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/capability.h>

using namespace texelforge;
using texelforge::test::ActionsProcessTests;
namespace fs = std::filesystem;

namespace {

struct ActionsInterruptionTests : ActionsProcessTests {
    fs::path own() const { return tmp / ("texelforge-" + std::to_string(::geteuid())); }
    fs::path stateFolder() const { return state / "texelforge"; }

    void SetUp() override {
        ActionsProcessTests::SetUp();
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        test::writePicture(temp / "images" / "stone.png");
        before = test::readFile(temp / "a.wad");
    }

    QStringList add() const { return {"add", path("a.wad"), path("images/stone.png")}; }

    // The names in a folder that start with `prefix`.
    static std::vector<std::string> named(const fs::path& folder, const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& name : names(folder))
            if (name.starts_with(prefix)) found.push_back(name);
        return found;
    }

    std::size_t texturesInWAD() const {
        return radidu::FormatRegistry::standard().read(test::readFile(temp / "a.wad")).lumps.size();
    }

    // The names of the textures of the WAD at `file`.
    static std::vector<std::string> texturesOf(const fs::path& file) {
        std::vector<std::string> found;
        for (const auto& lump : radidu::FormatRegistry::standard().read(test::readFile(file)).lumps)
            found.push_back(lump.name());
        return found;
    }

    // A save of the WAD that writes it in place (its folder refuses a new file), killed there.
    void cutShort() {
        const auto writer = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
        ASSERT_TRUE(writer);
        kill(*writer, SIGKILL);
    }

    fs::path entry() const {
        const auto entries = named(stateFolder(), "Texelforge-in-place-");
        return entries.size() == 1 ? stateFolder() / entries.front() : fs::path();
    }
    QString statePath(const fs::path& path = {}) const {
        return QString::fromStdString((path.empty() ? stateFolder() : path).string());
    }

    // A program stopped at a pause point ("pause:POINT") goes on, once it has stopped.
    static void resume(QProcess& process) {
        const auto pid = static_cast<pid_t>(process.processId());
        ASSERT_GT(pid, 0);
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT), 0);
        ::kill(pid, SIGCONT);
    }

    // texelforge-actions run as `run` runs it, but bound by the files' permissions even as root: the child
    // gives up the capabilities that override them before it starts the program. None where it can't.
    std::optional<test::Outcome> runBoundByPermissions(const QStringList& arguments) {
        if (::geteuid() == 0 && ::prctl(PR_CAPBSET_READ, CAP_SETPCAP) != 1) return std::nullopt;
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(QString::fromStdString(temp.path().string()));
        process.setChildProcessModifier([] {
            if (::geteuid() != 0) return;
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                if (::prctl(PR_CAPBSET_DROP, capability) != 0) ::_exit(126);
        });
        process.start(QStringLiteral(TEXELFORGE_ACTIONS), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        if (process.exitCode() == 126) return std::nullopt;
        return test::Outcome{process.exitCode(), process.readAllStandardOutput(),
                             QString::fromUtf8(process.readAllStandardError())};
    }

    std::vector<std::uint8_t> before;
};

} // namespace

TEST_F(ActionsInterruptionTests, ATerminatedSaveTakesItsCopiesWithIt) {
    struct Case {
        const char* point;
        int signal;
    };
    for (const Case c : {Case{"staged", SIGTERM}, Case{"staged", SIGINT}, Case{"beside", SIGTERM}}) {
        const auto process = stopped(add(), QStringLiteral("stop:%1").arg(c.point));
        ASSERT_TRUE(process) << c.point;
        ASSERT_EQ(
            named(own(), "TexelforgeShortcuts-write-" + std::to_string(process->processId()) + "-").size(),
            1u)
            << c.point;
        kill(*process, c.signal);
        EXPECT_EQ(process->exitStatus(), QProcess::CrashExit) << c.point;
        EXPECT_TRUE(named(own(), "TexelforgeShortcuts-").empty()) << c.point;
        EXPECT_TRUE(named(temp.path(), ".a.wad.texelforge-").empty()) << c.point;
        EXPECT_TRUE(named(stateFolder(), "Texelforge-placing-").empty()) << c.point;
        EXPECT_EQ(test::readFile(temp / "a.wad"), before) << c.point;
    }
}

TEST_F(ActionsInterruptionTests, WhatAKilledSaveLeftIsRemovedByTheNextStart) {
    for (const char* point : {"staged", "beside"}) {
        const auto process = stopped(add(), QStringLiteral("stop:%1").arg(point));
        ASSERT_TRUE(process) << point;
        const auto pid = std::to_string(process->processId());
        kill(*process, SIGKILL);
        // A full copy in the temporary folder, and beside the WAD the one being put in place, recorded.
        EXPECT_EQ(named(own(), "TexelforgeShortcuts-write-" + pid + "-").size(), 1u) << point;
        if (std::string(point) == "beside") {
            EXPECT_EQ(named(temp.path(), ".a.wad.texelforge-" + pid + "-").size(), 1u);
            EXPECT_EQ(named(stateFolder(), "Texelforge-placing-" + pid + "-").size(), 1u);
        }

        const auto next = run({"games"});
        EXPECT_EQ(next.code, 0) << next.err.toStdString();
        EXPECT_TRUE(next.err.isEmpty()) << next.err.toStdString();
        EXPECT_TRUE(named(own(), "TexelforgeShortcuts-").empty()) << point;
        EXPECT_TRUE(named(temp.path(), ".a.wad.texelforge-").empty()) << point;
        EXPECT_TRUE(named(stateFolder(), "Texelforge-placing-").empty()) << point;
        EXPECT_EQ(test::readFile(temp / "a.wad"), before) << point;
    }
}

TEST_F(ActionsInterruptionTests, AnInterruptedWriteInPlaceIsFinishedByTheNextStart) {
    // The folder refuses the new file (as a folder of another user with the WAD writable would), so the
    // WAD is written in place; killed half way, it holds new bytes and old ones.
    const auto process = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
    ASSERT_TRUE(process);
    kill(*process, SIGKILL);
    EXPECT_NE(test::readFile(temp / "a.wad"), before);
    ASSERT_EQ(named(stateFolder(), "Texelforge-in-place-").size(), 1u);

    const auto next = run({"games"});
    EXPECT_EQ(next.code, 0);
    EXPECT_TRUE(
        next.err.contains("Saving “a.wad” was interrupted. Texelforge finished it from the copy it kept."))
        << next.err.toStdString();
    EXPECT_EQ(texturesInWAD(), 3u);
    EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());

    // Said once: the next start has nothing to do.
    EXPECT_TRUE(run({"games"}).err.isEmpty());
}

TEST_F(ActionsInterruptionTests, ASaveInPlaceThatSaysItFailedLeavesNothingForALaterStart) {
    // The mark is written, but its flush fails: the add says it can't write the WAD, and it puts the file's
    // first bytes back.
    const auto failed = run(add(), {}, {}, QStringLiteral("fail:create=13;fail:mark=5"));
    EXPECT_EQ(failed.code, 5);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("couldn’t be saved"))) << failed.err.toStdString();
    EXPECT_EQ(test::readFile(temp / "a.wad"), before);
    EXPECT_TRUE(entry().empty());
    const auto next = run({"games"});
    EXPECT_TRUE(next.err.isEmpty()) << next.err.toStdString();
    EXPECT_EQ(test::readFile(temp / "a.wad"), before);
}

TEST_F(ActionsInterruptionTests, ACopyWhoseRecordIsLostOrDamagedIsKeptAsideAndNamed) {
    struct Case {
        const char* what;
        // Where the add is killed: before the WAD changed, or once it carries the mark.
        const char* point;
        std::function<void(const fs::path& record)> damage;
    };
    const auto written = [](std::string bytes) {
        return [bytes](const fs::path& record) { test::writeFile(record, bytes); };
    };
    const Case cases[] = {
        {"cut short, as an older build's kill left it", "kept",
         [](const fs::path& r) { fs::resize_file(r, 20); }},
        {"empty", "write-in-place", [](const fs::path& r) { fs::resize_file(r, 0); }},
        {"half", "write-in-place", [](const fs::path& r) { fs::resize_file(r, fs::file_size(r) / 2); }},
        {"garbage", "write-in-place", written("\x7f\x01 no record at all \xff\xfe")},
        {"without its target", "write-in-place",
         written("texelforge in-place 1\ndevice 1\ninode 2\ngame quake\ntarget\n")},
        {"with a relative target", "write-in-place",
         written("texelforge in-place 1\ndevice 1\ninode 2\ngame quake\ntarget\na.wad")},
        {"bytes appended", "write-in-place",
         [](const fs::path& r) {
             auto bytes = test::readFile(r);
             bytes.insert(bytes.end(), {'\n', 'x', 'y'});
             test::writeFile(r, bytes);
         }},
        {"removed", "write-in-place", [](const fs::path& r) { fs::remove(r); }},
        {"cut inside its path", "write-in-place",
         [](const fs::path& r) { fs::resize_file(r, fs::file_size(r) - 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(stateFolder());
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        const auto writer = stopped(add(), QStringLiteral("fail:create=13;stop:%1").arg(c.point));
        ASSERT_TRUE(writer);
        kill(*writer, SIGKILL);
        ASSERT_FALSE(entry().empty());
        const auto copy = test::readFile(entry() / "copy.wad");
        const auto left = test::readFile(temp / "a.wad");
        c.damage(entry() / "record");

        // The copy may be all there is of the file it belongs to: kept, and named.
        const auto next = run({"games"});
        EXPECT_EQ(next.code, 0);
        const auto kept = names(stateFolder() / "Recovered");
        ASSERT_EQ(kept.size(), 1u) << next.err.toStdString();
        const auto aside = stateFolder() / "Recovered" / kept.front();
        EXPECT_EQ(test::readFile(aside), copy);
        EXPECT_TRUE(
            next.err.contains(QStringLiteral("The saved version is kept at “%1”.").arg(statePath(aside))))
            << next.err.toStdString();
        EXPECT_FALSE(next.err.contains("before it changed any file")) << next.err.toStdString();
        EXPECT_TRUE(next.err.contains("Its record of which file the save was for is damaged."))
            << next.err.toStdString();
        EXPECT_EQ(test::readFile(temp / "a.wad"), left);
        EXPECT_TRUE(entry().empty());
        // Said once.
        EXPECT_TRUE(run({"games"}).err.isEmpty());
    }
}

TEST_F(ActionsInterruptionTests, ADamagedCopyIsNeverWrittenOverTheFile) {
    struct Damage {
        const char* what;
        std::function<void(const fs::path& copy)> damage;
    };
    const Damage damages[] = {
        {"emptied", [](const fs::path& c) { fs::resize_file(c, 0); }},
        {"cut to a third", [](const fs::path& c) { fs::resize_file(c, fs::file_size(c) / 3); }},
        {"random bytes",
         [](const fs::path& c) { test::writeFile(c, test::patternBytes(fs::file_size(c), 9)); }},
    };
    struct Point {
        // Where the add is killed: before the WAD changed, or once it carries the mark.
        const char* point;
        const char* file;
    };
    const Point points[] = {{"kept", "The file is left as it is, as it was before the save."},
                            {"write-in-place", "The file is left as it is, and it isn’t whole."}};
    for (const auto& point : points) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(point.point) + ", " + damage.what);
            fs::remove_all(stateFolder());
            test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
            const auto writer = stopped(add(), QStringLiteral("fail:create=13;stop:%1").arg(point.point));
            ASSERT_TRUE(writer);
            kill(*writer, SIGKILL);
            ASSERT_FALSE(entry().empty());
            damage.damage(entry() / "copy.wad");
            const auto damaged = test::readFile(entry() / "copy.wad");
            const auto left = test::readFile(temp / "a.wad");

            const auto next = run({"games"});
            EXPECT_EQ(next.code, 0);
            EXPECT_EQ(test::readFile(temp / "a.wad"), left);
            const fs::path aside = stateFolder() / "Recovered" / "a.wad";
            EXPECT_EQ(test::readFile(aside), damaged);
            EXPECT_EQ(next.err, QStringLiteral(
                                    "texelforge-actions: Saving “a.wad” was interrupted, and Texelforge "
                                    "couldn’t finish it: the copy it kept is damaged. %1 The damaged copy is "
                                    "kept at “%2”.\n")
                                    .arg(QString::fromUtf8(point.file), statePath(aside)));
            EXPECT_TRUE(entry().empty());
            EXPECT_TRUE(run({"games"}).err.isEmpty());
        }
    }
}

TEST_F(ActionsInterruptionTests, FinishedIsSaidOnlyOfAFileWhoseWorkWasLeftAndUntilItWasSaid) {
    // a.wad is cut short half way, and another program keeps its lock: its work is left for a later start.
    cutShort();
    const int held = ::open((temp / "a.wad").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_TRUE(run({"games"}).err.contains("will try again"));

    // An add of b.wad killed once the file was whole, before its copy went: there is nothing to finish.
    test::writeWAD(temp / "b.wad", test::textures(2, "wad2", "quake"));
    const auto writer = stopped({"add", path("b.wad"), path("images/stone.png")},
                                QStringLiteral("fail:create=13;stop:discard"));
    ASSERT_TRUE(writer);
    kill(*writer, SIGKILL);
    const auto meanwhile = run({"games"});
    EXPECT_FALSE(meanwhile.err.contains("b.wad")) << meanwhile.err.toStdString();
    EXPECT_TRUE(meanwhile.err.contains("“a.wad”") && meanwhile.err.contains("will try again"))
        << meanwhile.err.toStdString();
    ::close(held);

    // The start that finishes a.wad can't say so: the next one does, once.
    QProcess unsaid;
    unsaid.setProcessEnvironment(environment());
    unsaid.setWorkingDirectory(QString::fromStdString(temp.path().string()));
    unsaid.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec \"$0\" games 2>/dev/full"),
                  QStringLiteral(TEXELFORGE_ACTIONS)});
    ASSERT_TRUE(unsaid.waitForFinished(60000));
    EXPECT_EQ(texturesInWAD(), 3u);
    EXPECT_EQ(run({"games"}).err,
              "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it "
              "from the copy it kept.\n");
    EXPECT_TRUE(run({"games"}).err.isEmpty());
    EXPECT_TRUE(named(stateFolder(), "Texelforge-left").empty());
}

TEST_F(ActionsInterruptionTests, ACopyOverTheFileWhileAnAddWritesItInPlaceNamesTheCopy) {
    test::writeWAD(temp / "backup.wad", test::textures(5, "wad2", "quake"));
    const auto writer = stopped(add(), QStringLiteral("fail:create=13;pause:write-in-place"));
    ASSERT_TRUE(writer);
    const auto copy = entry() / "copy.wad";
    // A backup copied over the file, as cp does, paying no heed to the lock.
    test::writeFile(temp / "a.wad", test::readFile(temp / "backup.wad"));
    resume(*writer);
    ASSERT_TRUE(writer->waitForFinished(60000));
    EXPECT_EQ(writer->exitCode(), 5);
    const auto said = QString::fromUtf8(writer->readAllStandardError());
    EXPECT_TRUE(said.contains(
        QStringLiteral(
            "Another program wrote “a.wad” while Texelforge was writing it, and the file may not be "
            "whole. The saved version is kept at “%1”.")
            .arg(statePath(copy))))
        << said.toStdString();
    EXPECT_EQ(texturesOf(copy), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
    EXPECT_EQ(test::readFile(temp / "a.wad"), test::readFile(temp / "backup.wad"));
}

TEST_F(ActionsInterruptionTests, OnlyFoldersAndFilesOfItsOwnAreTakenFromTheStateFolder) {
    struct Case {
        const char* what;
        // The file of the entry put in its place ("" for the entry itself).
        const char* name;
        // Puts something else at the entry's path.
        std::function<void(const fs::path& at)> replace;
    };
    const fs::path mine = temp / "mine";
    const std::vector<std::string> theirs{"record", "stamp", "copy.wad", "aside", "notes.txt"};
    const auto pipe = [](const fs::path& at) {
        fs::remove(at);
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    };
    const Case cases[] = {
        {"the copy a pipe", "copy.wad", pipe},
        {"the record a pipe", "record", pipe},
        {"the copy a link to the WAD", "copy.wad",
         [&](const fs::path& at) {
             fs::remove(at);
             fs::create_symlink(temp / "a.wad", at);
         }},
        {"the entry a link to a folder of the person's", "",
         [&](const fs::path& at) {
             fs::remove_all(mine);
             fs::create_directories(mine);
             for (const auto& name : theirs)
                 test::writeFile(mine / name, "the person's " + name);
             fs::remove_all(at);
             fs::create_directory_symlink(mine, at);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(stateFolder());
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        cutShort();
        ASSERT_FALSE(entry().empty());
        const auto left = test::readFile(temp / "a.wad");
        const auto odd = [&] { return *c.name ? entry() / c.name : entry(); };
        ASSERT_NO_FATAL_FAILURE(c.replace(odd()));
        struct stat before {};
        ASSERT_EQ(::lstat(odd().c_str(), &before), 0);

        // Never waits for the pipe, nor reads or removes through the link: named, and left as it is, at
        // every start.
        for (int start = 0; start < 2; ++start) {
            const auto next = run({"games"});
            EXPECT_EQ(next.code, 0);
            EXPECT_TRUE(next.err.contains("it isn’t a regular file or folder")) << next.err.toStdString();
            EXPECT_TRUE(next.err.contains("will try again")) << next.err.toStdString();
            EXPECT_FALSE(next.err.contains("finished it")) << next.err.toStdString();
            ASSERT_FALSE(entry().empty());
            struct stat now {};
            ASSERT_EQ(::lstat(odd().c_str(), &now), 0);
            EXPECT_EQ(now.st_mode & S_IFMT, before.st_mode & S_IFMT);
            EXPECT_EQ(test::readFile(temp / "a.wad"), left);
        }
        if (!*c.name)
            for (const auto& name : theirs) {
                const auto bytes = test::readFile(mine / name);
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the person's " + name);
            }
        // The file's readers say it was interrupted, and never wait for the start.
        const auto list = run({"list", path("a.wad")});
        EXPECT_EQ(list.code, 3);
        EXPECT_TRUE(list.err.contains("was interrupted")) << list.err.toStdString();
    }
}

TEST_F(ActionsInterruptionTests, ACopyKeptAsideIsForgottenOnlyOnceItWasSaid) {
    test::writeWAD(temp / "other.wad", test::textures(1, "wad2", "quake"));
    for (const char* stream : {"2>&-", "2>/dev/full"}) {
        SCOPED_TRACE(stream);
        fs::remove_all(stateFolder());
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        cutShort();
        // The person put a backup back over the WAD: its copy goes aside.
        test::writeWAD(temp / "a.wad", test::textures(5, "wad2", "quake"));

        QProcess unsaid;
        unsaid.setProcessEnvironment(environment());
        unsaid.setWorkingDirectory(QString::fromStdString(temp.path().string()));
        unsaid.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec \"$0\" \"$@\" %1").arg(QLatin1String(stream)),
                      QStringLiteral(TEXELFORGE_ACTIONS), QStringLiteral("list"), path("other.wad")});
        ASSERT_TRUE(unsaid.waitForFinished(60000));
        const fs::path aside = stateFolder() / "Recovered" / "a.wad";
        ASSERT_TRUE(fs::exists(aside));

        // Nobody was told: a later start tells.
        const auto later = run({"games"});
        EXPECT_EQ(
            later.err,
            QStringLiteral("texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t "
                           "finish it. The file was changed since. The saved version is kept at “%1”.\n")
                .arg(statePath(aside)));
        EXPECT_TRUE(entry().empty());
        EXPECT_TRUE(run({"games"}).err.isEmpty());
    }
}

TEST_F(ActionsInterruptionTests, AnAddThatFailsOnceTheFileIsMarkedSaysTheNextStartFinishesIt) {
    // The last flush of the write in place fails: its pages may not be on disk.
    const auto failed = run(add(), {}, {}, QStringLiteral("fail:create=13;fail:sync=5"));
    EXPECT_EQ(failed.code, 5);
    ASSERT_FALSE(entry().empty());
    const auto copy = entry() / "copy.wad";
    EXPECT_EQ(failed.err,
              QStringLiteral("The WAD can’t be written: The file “a.wad” couldn’t "
                             "be saved (Input/output error), and it isn’t whole now. The next start "
                             "of Texelforge finishes it from the copy kept at “%1”.\n")
                  .arg(statePath(copy)));
    EXPECT_EQ(texturesOf(copy), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
    const auto marked = test::readFile(temp / "a.wad");
    EXPECT_EQ(std::string(marked.begin(), marked.begin() + 4), std::string("\0TF~", 4));

    EXPECT_EQ(run({"games"}).err,
              "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it "
              "from the copy it kept.\n");
    EXPECT_EQ(texturesOf(temp / "a.wad"), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
}

TEST_F(ActionsInterruptionTests, ACopyThatWasGoingWhenTheProgramEndedGoesUnsaid) {
    struct Case {
        const char* what;
        std::function<void()> cutShort;
    };
    const Case cases[] = {
        {"killed once the file was whole, as its copy went",
         [&] {
             const auto process = stopped(add(), QStringLiteral("fail:create=13;stop:discard"));
             ASSERT_TRUE(process);
             kill(*process, SIGKILL);
         }},
        // As a discard that took the copy before the record left it.
        {"the record left without its copy",
         [&] {
             const auto process = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
             ASSERT_TRUE(process);
             kill(*process, SIGKILL);
             ASSERT_FALSE(entry().empty());
             test::writeFile(temp / "a.wad", test::readFile(entry() / "copy.wad"));
             fs::remove(entry() / "copy.wad");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        c.cutShort();
        ASSERT_FALSE(entry().empty());
        const auto saved = test::readFile(temp / "a.wad");
        ASSERT_EQ(texturesInWAD(), 3u);

        // Nothing to finish and nothing to say, at this start and the next.
        for (int start = 0; start < 2; ++start) {
            const auto next = run({"games"});
            EXPECT_EQ(next.code, 0);
            EXPECT_TRUE(next.err.isEmpty()) << next.err.toStdString();
        }
        EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
        EXPECT_FALSE(fs::exists(stateFolder() / "Recovered"));
        EXPECT_EQ(test::readFile(temp / "a.wad"), saved);
    }
}

TEST_F(ActionsInterruptionTests, ACopyWhoseFileWasReplacedMeanwhileIsKeptAside) {
    const auto process = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
    ASSERT_TRUE(process);
    kill(*process, SIGKILL);
    // Another program puts its own file there before the next start.
    test::writeWAD(temp / "other.wad", test::textures(5, "wad2", "quake"));
    fs::rename(temp / "other.wad", temp / "a.wad");
    const auto replaced = test::readFile(temp / "a.wad");

    const auto next = run({"games"});
    const fs::path aside = stateFolder() / "Recovered" / "a.wad";
    EXPECT_TRUE(next.err.contains("Saving “a.wad” was interrupted, and Texelforge couldn’t finish it."))
        << next.err.toStdString();
    EXPECT_TRUE(next.err.contains(QString::fromStdString(aside.string()))) << next.err.toStdString();
    EXPECT_EQ(test::readFile(temp / "a.wad"), replaced);
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(aside)).lumps.size(), 3u);
    EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
}

TEST_F(ActionsInterruptionTests, APlacesOwnerThatStillRunsKeepsItsPlaces) {
    const auto process = stopped(add(), QStringLiteral("stop:beside"));
    ASSERT_TRUE(process);
    const auto other = run({"games"});
    EXPECT_EQ(other.code, 0);
    EXPECT_EQ(named(own(), "TexelforgeShortcuts-write-").size(), 1u);
    EXPECT_EQ(named(temp.path(), ".a.wad.texelforge-").size(), 1u);
    kill(*process, SIGTERM);
}

TEST_F(ActionsInterruptionTests, AnInterruptedWriteIsFinishedOnlyWhileTheFileIsWhatItLeft) {
    // What a person may do with the file before the next start: put a backup back over it (the same file),
    // or delete it and copy another WAD to its name (a new file, or one the file system gives its number).
    test::writeWAD(temp / "backup.wad", test::textures(5, "wad2", "quake"));
    const auto backup = test::readFile(temp / "backup.wad");
    const auto copyOver = [&] { test::writeFile(temp / "a.wad", backup); };
    const auto deleteAndCopy = [&] {
        fs::remove(temp / "a.wad");
        fs::copy_file(temp / "backup.wad", temp / "a.wad");
    };
    // As `cp -p` of a backup of the same size: only the time of the change tells it.
    const auto copyOverKeepingSizeAndTime = [&] {
        struct stat st {};
        ASSERT_EQ(::stat((temp / "a.wad").c_str(), &st), 0);
        auto same = test::readFile(temp / "a.wad");
        same.back() ^= 1;
        test::writeFile(temp / "a.wad", same);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (temp / "a.wad").c_str(), times, 0), 0);
    };
    struct Case {
        const char* what;
        const char* point;
        std::function<void()> change;
        bool finished;
    };
    const Case cases[] = {
        {"killed before the file changed", "kept", {}, true},
        {"killed half way", "write-in-place", {}, true},
        {"put back by a copy over it", "write-in-place", copyOver, false},
        {"deleted and another WAD copied to its name", "write-in-place", deleteAndCopy, false},
        {"put back before it changed", "kept", copyOver, false},
        {"put back before it changed, keeping its size and time", "kept", copyOverKeepingSizeAndTime, false},
    };
    const fs::path aside = stateFolder() / "Recovered" / "a.wad";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        fs::remove_all(stateFolder() / "Recovered");
        const auto process = stopped(add(), QStringLiteral("fail:create=13;stop:%1").arg(c.point));
        ASSERT_TRUE(process);
        kill(*process, SIGKILL);
        ASSERT_EQ(named(stateFolder(), "Texelforge-in-place-").size(), 1u);
        if (c.change) c.change();
        const auto left = test::readFile(temp / "a.wad");

        const auto next = run({"games"});
        EXPECT_EQ(next.code, 0);
        if (c.finished) {
            EXPECT_EQ(next.err,
                      "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it from "
                      "the copy it kept.\n");
            EXPECT_EQ(texturesInWAD(), 3u);
            EXPECT_FALSE(fs::exists(aside));
        } else {
            EXPECT_TRUE(
                next.err.startsWith("texelforge-actions: Saving “a.wad” was interrupted, and Texelforge "
                                    "couldn’t finish it. The file was "))
                << next.err.toStdString();
            EXPECT_TRUE(next.err.endsWith(QStringLiteral(" The saved version is kept at “%1”.\n")
                                              .arg(QString::fromStdString(aside.string()))))
                << next.err.toStdString();
            EXPECT_EQ(test::readFile(temp / "a.wad"), left);
            ASSERT_TRUE(fs::exists(aside));
            EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(aside)).lumps.size(), 3u);
        }
        EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
    }
}

TEST_F(ActionsInterruptionTests, AWADHalfWrittenInPlaceCantBeReadUntilItIsWhole) {
    // The writer still runs: nobody finishes its write meanwhile.
    const auto writer = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
    ASSERT_TRUE(writer);
    const auto halfWritten = test::readFile(temp / "a.wad");
    const auto entries = named(stateFolder(), "Texelforge-in-place-");
    ASSERT_EQ(entries.size(), 1u);
    const auto said = QStringLiteral("“a.wad” can’t be read: A save of “a.wad” was interrupted, and the file "
                                     "isn’t whole. The saved version is kept at “%1”.\n")
                          .arg(QString::fromStdString((stateFolder() / entries[0] / "copy.wad").string()));
    // While its writer holds it, the file is being written, not interrupted: a reader waits a while for it,
    // then says so.
    const auto read = run({"list", path("a.wad")});
    EXPECT_EQ(read.code, 3);
    EXPECT_EQ(read.err, QStringLiteral("“a.wad” can’t be read: Another program is writing “a.wad” now. Try "
                                       "again once it is done.\n"));
    EXPECT_EQ(test::readFile(temp / "a.wad"), halfWritten);

    // Another writer waits for this one; once it is killed, that one finds the file half written, and leaves
    // it to the next start, which finishes it.
    const auto adding = test::startedUntil(add(), environment(), temp.path(), "waiting until it is done");
    ASSERT_TRUE(adding);
    kill(*writer, SIGKILL);
    ASSERT_TRUE(adding->waitForFinished(60000));
    EXPECT_EQ(adding->exitCode(), 3);
    EXPECT_EQ(QString::fromUtf8(adding->readAllStandardError()), said);
    EXPECT_EQ(test::readFile(temp / "a.wad"), halfWritten);
    EXPECT_EQ(run({"list", path("a.wad")}).code, 0);
    EXPECT_EQ(texturesInWAD(), 3u);
}

TEST_F(ActionsInterruptionTests, ACopyKeptAsideByAStartThatWasKilledIsStillSaid) {
    const fs::path aside = stateFolder() / "Recovered" / "a.wad";
    const auto said =
        QStringLiteral("texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t "
                       "finish it. The file was changed since. The saved version is kept at “%1”.\n")
            .arg(QString::fromStdString(aside.string()));
    struct Case {
        // Where the start that moves the copy to "Recovered" is killed: once it is there, and as its entry
        // goes.
        const char* point;
        // Whether the next program saves the file while that start still runs, and finds the copy then.
        bool savedMeanwhile;
    };
    for (const Case c : {Case{"kept-aside", false}, Case{"entry-going", false}, Case{"kept-aside", true}}) {
        SCOPED_TRACE(std::string(c.point) + (c.savedMeanwhile ? ", saved meanwhile" : ""));
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        fs::remove_all(stateFolder() / "Recovered");
        cutShort();
        test::writeWAD(temp / "a.wad", test::textures(5, "wad2", "quake"));
        // The next start moves the copy to "Recovered", and is killed before it says so, or as it forgets
        // the note of where the copy went, once it said so.
        const auto start = stopped({"games"}, QStringLiteral("stop:%1").arg(c.point));
        ASSERT_TRUE(start);
        ASSERT_TRUE(fs::exists(aside));
        ASSERT_EQ(named(stateFolder(), "Texelforge-in-place-").size(), 1u);

        if (c.savedMeanwhile) {
            // A save of the file whose start came while that start still ran: it waits for the file, which
            // that start holds, and then finds the copy.
            const auto save = test::startedUntil(add(), environment(QStringLiteral("fail:create=13")),
                                                 temp.path(), "waiting until it is done");
            ASSERT_TRUE(save);
            kill(*start, SIGKILL);
            EXPECT_TRUE(save->waitForFinished(60000));
            EXPECT_EQ(save->exitCode(), 0);
            EXPECT_EQ(QString::fromUtf8(save->readAllStandardError()), said);
            EXPECT_EQ(texturesInWAD(), 6u);
        } else {
            kill(*start, SIGKILL);
            EXPECT_EQ(run({"games"}).err, said);
        }
        EXPECT_EQ(names(stateFolder() / "Recovered"), std::vector<std::string>{"a.wad"});
        EXPECT_EQ(texturesOf(aside), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
        EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
        EXPECT_TRUE(run({"games"}).err.isEmpty());
    }
}

TEST_F(ActionsInterruptionTests, AProgramGivenAKilledWritersIdentifierFinishesItsWrite) {
    const auto writer = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
    ASSERT_TRUE(writer);
    const auto pid = static_cast<pid_t>(writer->processId());
    kill(*writer, SIGKILL);

    const auto listed =
        test::runAs(pid, QStringLiteral(TEXELFORGE_ACTIONS), {"list", path("a.wad")}, environment());
    if (!listed)
        GTEST_SKIP() << "the kernel gave no process the killed writer's identifier: " << listed.refusal;
    EXPECT_EQ(listed->code, 0) << listed->err.toStdString();
    EXPECT_EQ(listed->err,
              "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it from the copy "
              "it kept.\n");
    EXPECT_TRUE(listed->out.startsWith("TEX0  16 × 16")) << listed->out.toStdString();
    EXPECT_TRUE(listed->out.contains("\nstone  ")) << listed->out.toStdString();
    EXPECT_EQ(texturesInWAD(), 3u);
    EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
}

TEST_F(ActionsInterruptionTests, WhatWasKeptOfASaveThatCantBeReadStaysAndIsSaid) {
    struct Case {
        const char* unreadable;
        std::function<QString()> said;
    };
    const Case cases[] = {
        // Whose save it was is not known.
        {"record",
         [&] {
             return QStringLiteral(
                        "texelforge-actions: Texelforge couldn’t read what it kept of a save that was "
                        "interrupted (Permission denied). It will try again at its next start; what it "
                        "kept is in “%1”.\n")
                 .arg(statePath(entry()));
         }},
        {"stamp",
         [&] {
             return QStringLiteral(
                        "texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t "
                        "finish it now. What it kept of the save can’t be read (Permission denied). It "
                        "will try again at its next start; until then the saved version is kept in "
                        "“%1”.\n")
                 .arg(statePath());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unreadable);
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        cutShort();
        const auto halfWritten = test::readFile(temp / "a.wad");
        const auto kept = entry();
        ASSERT_FALSE(kept.empty());
        fs::permissions(kept / c.unreadable, fs::perms::none);

        const auto next = runBoundByPermissions({"games"});
        fs::permissions(kept / c.unreadable, fs::perms::owner_read | fs::perms::owner_write);
        if (!next) GTEST_SKIP() << "running as root without the right to give up overriding permissions";
        EXPECT_EQ(next->code, 0);
        EXPECT_EQ(next->err, c.said());
        // Nothing goes, and nothing changes.
        EXPECT_EQ(entry(), kept);
        EXPECT_TRUE(fs::exists(kept / "copy.wad"));
        EXPECT_EQ(test::readFile(temp / "a.wad"), halfWritten);
        EXPECT_FALSE(fs::exists(stateFolder() / "Recovered"));

        // Readable again, the next start finishes the save.
        const auto again = run({"games"});
        EXPECT_EQ(again.err,
                  "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it from the "
                  "copy it kept.\n");
        EXPECT_EQ(texturesInWAD(), 3u);
        EXPECT_TRUE(entry().empty());
    }
}

TEST_F(ActionsInterruptionTests, AFileReachedThroughALinkedFolderIsOneFile) {
    // The WAD in a folder, and a link to that folder: two paths of one file.
    fs::create_directories(temp / "d");
    fs::rename(temp / "a.wad", temp / "d" / "a.wad");
    fs::create_directory_symlink("d", temp / "L");
    test::writePicture(temp / "images" / "brick.png");
    const fs::path aside = stateFolder() / "Recovered" / "a.wad";
    const auto toRecovered =
        QStringLiteral("Saving “a.wad” was interrupted, and Texelforge couldn’t finish it. "
                       "The file was saved again since. The saved version is kept at “%1”.\n")
            .arg(QString::fromStdString(aside.string()));
    for (const bool secondCutShort : {true, false}) {
        SCOPED_TRACE(secondCutShort ? "both saves cut short" : "the second save complete");
        test::writeWAD(temp / "d" / "a.wad", test::textures(2, "wad2", "quake"));
        fs::remove_all(stateFolder() / "Recovered");
        // A save through the link, cut short while it holds the file, before the file changes.
        const auto first = stopped({"add", path("L/a.wad"), path("images/stone.png")},
                                   QStringLiteral("fail:create=13;stop:kept"));
        ASSERT_TRUE(first);
        // A later save through the folder, past its start while the first still runs: it waits for the
        // first, which holds the file.
        const auto second = test::startedUntil(
            {"add", path("d/a.wad"), path("images/brick.png")},
            environment(QStringLiteral("fail:create=13%1").arg(secondCutShort ? ";stop:kept" : "")),
            temp.path(), "waiting until it is done");
        ASSERT_TRUE(second);
        kill(*first, SIGKILL);
        QByteArray said;
        if (secondCutShort) {
            while (!said.contains("stopped at kept") && second->waitForReadyRead(60000))
                said += second->readAllStandardError();
            kill(*second, SIGKILL);
            ASSERT_EQ(named(stateFolder(), "Texelforge-in-place-").size(), 2u);
            // The next start finishes the newer save and keeps the older one aside.
            const auto next = run({"games"});
            EXPECT_EQ(next.err, "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it "
                                "from the copy it kept.\ntexelforge-actions: " +
                                    toRecovered);
        } else {
            EXPECT_TRUE(second->waitForFinished(60000));
            said += second->readAllStandardError();
            EXPECT_EQ(second->exitCode(), 0);
            // The second save keeps the first one's copy aside, and says so.
            EXPECT_EQ(QString::fromUtf8(said), "texelforge-actions: " + toRecovered);
            EXPECT_TRUE(run({"games"}).err.isEmpty());
        }
        EXPECT_EQ(texturesOf(temp / "d" / "a.wad"), (std::vector<std::string>{"TEX0", "TEX1", "brick"}));
        EXPECT_EQ(texturesOf(aside), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
        EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
    }
}

TEST_F(ActionsInterruptionTests, AFileAnotherProgramKeepsLockedIsLeftForALaterStart) {
    cutShort();
    const auto halfWritten = test::readFile(temp / "a.wad");
    // Another program holds the file's lock, and keeps it.
    const int held = ::open((temp / "a.wad").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const auto next = run({"games"});
    ::close(held);
    EXPECT_EQ(next.code, 0);
    EXPECT_TRUE(next.out.contains("quake")) << next.out.toStdString();
    EXPECT_EQ(next.err,
              QStringLiteral("texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t "
                             "finish it now. Another program is using the file. It will try again at its "
                             "next start; until then the saved version is kept in “%1”.\n")
                  .arg(statePath()));
    EXPECT_EQ(test::readFile(temp / "a.wad"), halfWritten);
    EXPECT_FALSE(entry().empty());

    // Let go, the file is finished by the next start.
    EXPECT_EQ(run({"games"}).err,
              "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it "
              "from the copy it kept.\n");
    EXPECT_EQ(texturesInWAD(), 3u);
    EXPECT_TRUE(entry().empty());
}

TEST_F(ActionsInterruptionTests, ACopyOverTheFileWhileTheRecoveryWritesItIsNoticed) {
    cutShort();
    test::writeWAD(temp / "backup.wad", test::textures(5, "wad2", "quake"));

    // The next start is half way through finishing the file when a backup is copied over it, as cp does,
    // paying no heed to the lock: it writes no more of the file.
    const auto start = stopped({"games"}, QStringLiteral("pause:write-in-place"));
    ASSERT_TRUE(start);
    test::writeFile(temp / "a.wad", test::readFile(temp / "backup.wad"));
    resume(*start);
    EXPECT_TRUE(start->waitForFinished(60000));
    EXPECT_EQ(start->exitCode(), 0);
    const fs::path aside = stateFolder() / "Recovered" / "a.wad";
    EXPECT_EQ(
        QString::fromUtf8(start->readAllStandardError()),
        QStringLiteral("texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t finish "
                       "it. Another program wrote the file while Texelforge was finishing the save, and the "
                       "file may not be whole. The saved version is kept at “%1”.\n")
            .arg(QString::fromStdString(aside.string())));
    // The recovery stopped writing when it found the file written: the backup is as it was copied.
    EXPECT_EQ(test::readFile(temp / "a.wad"), test::readFile(temp / "backup.wad"));
    EXPECT_EQ(texturesOf(aside), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
    EXPECT_TRUE(entry().empty());
    EXPECT_TRUE(run({"games"}).err.isEmpty());
}

TEST_F(ActionsInterruptionTests, ACopyThatCantBeMovedAsideStaysForALaterStartAndIsSaidSo) {
    cutShort();
    // The file is put back, so the copy is to be kept aside; but "Recovered" is no folder.
    test::writeWAD(temp / "a.wad", test::textures(5, "wad2", "quake"));
    const auto backup = test::readFile(temp / "a.wad");
    test::writeFile(stateFolder() / "Recovered", std::string("not a folder"));

    const auto next = run({"games"});
    EXPECT_EQ(next.code, 0);
    EXPECT_EQ(next.err,
              QStringLiteral(
                  "texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t finish it "
                  "now. The file was changed since. The saved version couldn’t be moved to “%1” (Not a "
                  "directory). It will try again at its next start; until then the saved version is kept "
                  "in “%2”.\n")
                  .arg(statePath(stateFolder() / "Recovered"), statePath()));
    EXPECT_FALSE(next.err.contains("copy.wad")) << next.err.toStdString();
    ASSERT_FALSE(entry().empty());
    EXPECT_EQ(texturesOf(entry() / "copy.wad"), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
    EXPECT_EQ(test::readFile(temp / "a.wad"), backup);

    fs::remove(stateFolder() / "Recovered");
    const fs::path aside = stateFolder() / "Recovered" / "a.wad";
    EXPECT_EQ(run({"games"}).err,
              QStringLiteral(
                  "texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t finish it. "
                  "The file was changed since. The saved version is kept at “%1”.\n")
                  .arg(QString::fromStdString(aside.string())));
    EXPECT_EQ(texturesOf(aside), (std::vector<std::string>{"TEX0", "TEX1", "stone"}));
    EXPECT_EQ(test::readFile(temp / "a.wad"), backup);
    EXPECT_TRUE(entry().empty());
}

TEST_F(ActionsInterruptionTests, ADamagedRecordsCopyThatCantBeMovedAsideIsSaidInSentencesOfItsOwn) {
    cutShort();
    fs::resize_file(entry() / "record", 10);
    test::writeFile(stateFolder() / "Recovered", std::string("not a folder"));
    const auto next = run({"games"});
    EXPECT_EQ(next.code, 0);
    EXPECT_EQ(
        next.err,
        QStringLiteral("texelforge-actions: A save was interrupted, and Texelforge couldn’t finish it now. "
                       "Its record of which file the save was for is damaged. The saved version couldn’t "
                       "be moved to “%1” (Not a directory). It will try again at its next start; until "
                       "then the saved version is kept in “%2”.\n")
            .arg(statePath(stateFolder() / "Recovered"), statePath()));
    EXPECT_TRUE(fs::exists(entry() / "copy.wad"));
}

TEST_F(ActionsInterruptionTests, ASaveInPlaceStoppedBeforeTheFileChangedStaysCancelled) {
    struct Case {
        const char* point;
        int signal;
        bool cancelled;
    };
    for (const Case c :
         {Case{"kept", SIGINT, true}, Case{"kept", SIGTERM, true}, Case{"write-in-place", SIGTERM, false}}) {
        SCOPED_TRACE(std::string(c.point) + " " + std::to_string(c.signal));
        test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
        const auto original = test::readFile(temp / "a.wad");
        const auto process = stopped(add(), QStringLiteral("fail:create=13;stop:%1").arg(c.point));
        ASSERT_TRUE(process);
        kill(*process, c.signal);
        EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);

        const auto next = run({"games"});
        EXPECT_EQ(next.code, 0);
        if (c.cancelled) {
            // Nothing is left to carry the save out later.
            EXPECT_TRUE(next.err.isEmpty()) << next.err.toStdString();
            EXPECT_EQ(test::readFile(temp / "a.wad"), original);
        } else {
            // The file was changed already: only the copy makes it whole.
            EXPECT_EQ(next.err, "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it "
                                "from the copy it kept.\n");
            EXPECT_EQ(texturesInWAD(), 3u);
        }
        EXPECT_TRUE(entry().empty());
        EXPECT_FALSE(fs::exists(stateFolder() / "Recovered"));
    }
}

TEST_F(ActionsInterruptionTests, AProgramThatCantReadItsOwnStartIsNeverTakenForEnded) {
    // The program's own /proc/<pid>/stat reads empty, in a mount namespace of its own, as a /proc it may
    // not read would.
    const QString hide = QStringLiteral("mount --bind /dev/null /proc/$$/stat && exec \"$0\" \"$@\"");
    QProcess check;
    check.start(QStringLiteral("unshare"), {"--mount", "--propagation", "private", "sh", "-c", hide, "true"});
    if (!check.waitForFinished(60000) || check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        GTEST_SKIP() << "hiding a process's own start from it needs a mount namespace (root)";

    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment(QStringLiteral("stop:staged")));
    process->setWorkingDirectory(QString::fromStdString(temp.path().string()));
    process->setReadChannel(QProcess::StandardError);
    process->start(QStringLiteral("unshare"), QStringList{"--mount", "--propagation", "private", "sh", "-c",
                                                          hide, QStringLiteral(TEXELFORGE_ACTIONS)} +
                                                  add());
    QByteArray said;
    while (!said.contains("texelforge-test: stopped at staged")) {
        ASSERT_TRUE(process->waitForReadyRead(60000)) << said.toStdString();
        said += process->readAllStandardError();
    }
    const auto pid = std::to_string(process->processId());
    // Its staging folder is named without a start.
    const auto staging = named(own(), "TexelforgeShortcuts-write-" + pid + "-");
    ASSERT_EQ(staging.size(), 1u);
    EXPECT_FALSE(staging[0].starts_with("TexelforgeShortcuts-write-" + pid + "-s")) << staging[0];

    // Another program's start leaves it to the program, which still runs.
    EXPECT_EQ(run({"games"}).code, 0);
    EXPECT_EQ(named(own(), "TexelforgeShortcuts-write-" + pid + "-"), staging);

    // Once it has ended, it goes.
    kill(*process, SIGKILL);
    EXPECT_EQ(run({"games"}).code, 0);
    EXPECT_TRUE(named(own(), "TexelforgeShortcuts-").empty());
}
