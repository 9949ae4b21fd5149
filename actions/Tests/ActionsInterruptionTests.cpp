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
#include <sys/stat.h>
#include <unistd.h>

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
        ASSERT_EQ(named(own(), "TexelforgeShortcuts-write-" + std::to_string(process->processId()) + "-").size(), 1u)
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
    EXPECT_TRUE(next.err.contains("Saving “a.wad” was interrupted. Texelforge finished it from the copy it kept."))
        << next.err.toStdString();
    EXPECT_EQ(texturesInWAD(), 3u);
    EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());

    // Said once: the next start has nothing to do.
    EXPECT_TRUE(run({"games"}).err.isEmpty());
}

TEST_F(ActionsInterruptionTests, ACopyThatWasGoingWhenTheProgramEndedGoesUnsaid) {
    const auto entry = [&] {
        const auto entries = named(stateFolder(), "Texelforge-in-place-");
        return entries.size() == 1 ? stateFolder() / entries.front() : fs::path();
    };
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
    for (const QStringList& arguments : {QStringList{"list", path("a.wad")}, add()}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const auto read = run(arguments);
        EXPECT_EQ(read.code, 3);
        EXPECT_EQ(read.err,
                  QStringLiteral("“a.wad” can't be read: A save of “a.wad” was interrupted, and the file "
                                 "isn’t whole. The saved version is kept at “%1”.\n")
                      .arg(QString::fromStdString((stateFolder() / entries[0] / "copy.wad").string())));
        EXPECT_EQ(test::readFile(temp / "a.wad"), halfWritten);
    }
    kill(*writer, SIGKILL);
    EXPECT_EQ(run({"list", path("a.wad")}).code, 0);
    EXPECT_EQ(texturesInWAD(), 3u);
}

TEST_F(ActionsInterruptionTests, ACopyKeptAsideByAStartThatWasKilledIsStillSaid) {
    const auto writer = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
    ASSERT_TRUE(writer);
    kill(*writer, SIGKILL);
    test::writeWAD(temp / "a.wad", test::textures(5, "wad2", "quake"));
    // The next start moves the copy to "Recovered", and is killed before it says so.
    const auto start = stopped({"games"}, QStringLiteral("stop:kept-aside"));
    ASSERT_TRUE(start);
    kill(*start, SIGKILL);
    const fs::path aside = stateFolder() / "Recovered" / "a.wad";
    ASSERT_TRUE(fs::exists(aside));
    ASSERT_EQ(named(stateFolder(), "Texelforge-in-place-").size(), 1u);

    const auto next = run({"games"});
    EXPECT_EQ(next.err,
              QStringLiteral("texelforge-actions: Saving “a.wad” was interrupted, and Texelforge couldn’t "
                             "finish it. The file was changed since. The saved version is kept at “%1”.\n")
                  .arg(QString::fromStdString(aside.string())));
    EXPECT_EQ(names(stateFolder() / "Recovered"), std::vector<std::string>{"a.wad"});
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(aside)).lumps.size(), 3u);
    EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
    EXPECT_TRUE(run({"games"}).err.isEmpty());
}

TEST_F(ActionsInterruptionTests, AProgramGivenAKilledWritersIdentifierFinishesItsWrite) {
    const auto writer = stopped(add(), QStringLiteral("fail:create=13;stop:write-in-place"));
    ASSERT_TRUE(writer);
    const auto pid = static_cast<pid_t>(writer->processId());
    kill(*writer, SIGKILL);

    const auto listed =
        test::runAs(pid, QStringLiteral(TEXELFORGE_ACTIONS), {"list", path("a.wad")}, environment());
    if (!listed) GTEST_SKIP() << "the kernel gives no process a chosen identifier here (it needs root)";
    EXPECT_EQ(listed->code, 0) << listed->err.toStdString();
    EXPECT_EQ(listed->err,
              "texelforge-actions: Saving “a.wad” was interrupted. Texelforge finished it from the copy "
              "it kept.\n");
    EXPECT_TRUE(listed->out.startsWith("TEX0  16 × 16")) << listed->out.toStdString();
    EXPECT_TRUE(listed->out.contains("\nstone  ")) << listed->out.toStdString();
    EXPECT_EQ(texturesInWAD(), 3u);
    EXPECT_TRUE(named(stateFolder(), "Texelforge-in-place-").empty());
}
