#include "Platform/FileError.h"
#include "Platform/FilePlacement.h"
#include "Platform/InPlaceCopies.h"
#include "Platform/StateFolder.h"
#include "Platform/UnfinishedFile.h"
#include "TestSupport.h"
#include "TexelforgeKit/Games/GameTag.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace texelforge;
using test::TempFolder;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Runs `work` on a thread of its own that the file permissions bind, even when the tests run as root: the
// thread gives up the capabilities that override them (capabilities belong to each thread on Linux). False
// when it cannot give them up.
bool withoutPermissionOverrides(const std::function<void()>& work) {
    bool dropped = false;
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0) return;
        const auto overrides =
            (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER) | (1u << CAP_CHOWN);
        data[0].effective &= ~overrides;
        if (::syscall(SYS_capset, &header, data) != 0) return;
        dropped = true;
        work();
    }).join();
    return dropped;
}

bool attributesWork(const fs::path& file) {
    return ::setxattr(file.c_str(), texelforgekit::GameTag::attributeName, "x", 1, 0) == 0;
}

struct Placement : ::testing::Test {
    TempFolder stage, home;
    fs::path staged = stage / "staged.wad";
    fs::path destination = home / "textures.wad";

    void SetUp() override {
        test::writeFile(staged, test::patternBytes(300000, 7));
        test::writeFile(destination, std::string("WAD2 old contents"));
        ::chmod(destination.c_str(), 0640);
    }
    void TearDown() override { FilePlacement::setFaultForTesting({}); }
};

} // namespace

TEST_F(Placement, KeepsThePermissionsAndTheGameAttribute) {
    if (!attributesWork(destination)) GTEST_SKIP() << "this file system refuses user. extended attributes";
    ASSERT_TRUE(texelforgekit::GameTag::write("hexen2", destination));

    EXPECT_EQ(FilePlacement::replace(staged, destination, std::nullopt), destination);
    EXPECT_EQ(test::readFile(destination), test::readFile(staged));
    EXPECT_EQ(modeOf(destination), 0640u);
    EXPECT_EQ(texelforgekit::GameTag::read(destination), "hexen2");
    EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"textures.wad"});

    FilePlacement::replace(staged, destination, "quake");
    EXPECT_EQ(texelforgekit::GameTag::read(destination), "quake");
}

TEST_F(Placement, ReadsTheAttributeOnlyWhenItIsSound) {
    if (!attributesWork(destination)) GTEST_SKIP() << "this file system refuses user. extended attributes";
    const std::string longest(256, 'q'), tooLong(257, 'q');
    ASSERT_EQ(::setxattr(destination.c_str(), texelforgekit::GameTag::attributeName, longest.data(),
                         longest.size(), 0),
              0);
    EXPECT_EQ(texelforgekit::GameTag::read(destination), longest);
    ASSERT_EQ(::setxattr(destination.c_str(), texelforgekit::GameTag::attributeName, tooLong.data(),
                         tooLong.size(), 0),
              0);
    EXPECT_EQ(texelforgekit::GameTag::read(destination), std::nullopt);
    ASSERT_EQ(::setxattr(destination.c_str(), texelforgekit::GameTag::attributeName, "", 0, 0), 0);
    EXPECT_EQ(texelforgekit::GameTag::read(destination), std::nullopt);
    ASSERT_EQ(::setxattr(destination.c_str(), texelforgekit::GameTag::attributeName, "\xff\xfe", 2, 0), 0);
    EXPECT_EQ(texelforgekit::GameTag::read(destination), std::nullopt);
}

TEST_F(Placement, ALinkIsFollowedAndStaysALink) {
    const fs::path link = home / "link.wad";
    fs::create_symlink("textures.wad", link);
    EXPECT_EQ(FilePlacement::replace(staged, link, std::nullopt), home / "textures.wad");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readFile(destination), test::readFile(staged));
}

TEST_F(Placement, ANewFileGetsTheUsualPermissions) {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const fs::path fresh = home / "new.wad";
    FilePlacement::replace(staged, fresh, "halflife");
    EXPECT_EQ(modeOf(fresh), 0666u & ~mask);
    EXPECT_EQ(test::readFile(fresh), test::readFile(staged));
}

TEST_F(Placement, AFailureAtAnyStepLeavesTheOldFileAndNothingElse) {
    const bool tagged = attributesWork(destination) && texelforgekit::GameTag::write("hexen2", destination);
    for (const auto step :
         {FilePlacement::Step::look, FilePlacement::Step::create, FilePlacement::Step::copy,
          FilePlacement::Step::permissions, FilePlacement::Step::sync, FilePlacement::Step::rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        FilePlacement::setFaultForTesting([step](FilePlacement::Step at) { return at == step ? ENOSPC : 0; });
        try {
            FilePlacement::replace(staged, destination, "quake");
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::write);
            EXPECT_EQ(error.code(), std::error_code(ENOSPC, std::generic_category()));
            EXPECT_EQ(error.errorDescription(),
                      "The file “textures.wad” couldn’t be saved. (No space left on device)");
        }
        EXPECT_EQ(test::readFile(destination),
                  std::vector<std::uint8_t>(
                      {'W', 'A', 'D', '2', ' ', 'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
        EXPECT_EQ(modeOf(destination), 0640u);
        if (tagged) {
            EXPECT_EQ(texelforgekit::GameTag::read(destination), "hexen2");
        }
        EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"textures.wad"});
    }
}

TEST_F(Placement, AMissingStagedFileFailsBeforeAnythingIsWritten) {
    EXPECT_THROW(FilePlacement::replace(stage / "gone.wad", destination, std::nullopt), FileError);
    EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"textures.wad"});
}

TEST_F(Placement, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace) {
    const bool tagged = attributesWork(destination) && texelforgekit::GameTag::write("hexen2", destination);
    const auto inode = inodeOf(destination);
    ASSERT_EQ(::chmod(home.path().c_str(), 0555), 0);
    bool saved = false;
    const auto save = [&] {
        try {
            FilePlacement::replace(staged, destination, std::nullopt);
            saved = true;
        } catch (const FileError& error) {
            ADD_FAILURE() << error.what();
        }
    };
    bool ran = true;
    if (::geteuid() == 0)
        ran = withoutPermissionOverrides(save);
    else
        save();
    ::chmod(home.path().c_str(), 0755);
    if (!ran) GTEST_SKIP() << "running as root, and the test thread cannot give up overriding permissions";

    EXPECT_TRUE(saved);
    EXPECT_EQ(test::readFile(destination), test::readFile(staged));
    EXPECT_EQ(inodeOf(destination), inode);
    EXPECT_EQ(modeOf(destination), 0640u);
    if (tagged) {
        EXPECT_EQ(texelforgekit::GameTag::read(destination), "hexen2");
    }
    EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"textures.wad"});

    // A shorter save shortens the file.
    test::writeFile(staged, std::string("WAD2 short"));
    ASSERT_EQ(::chmod(home.path().c_str(), 0555), 0);
    if (::geteuid() == 0)
        withoutPermissionOverrides(save);
    else
        save();
    ::chmod(home.path().c_str(), 0755);
    EXPECT_EQ(test::readFile(destination), test::readFile(staged));
}

TEST_F(Placement, InPlaceTheFileIsTouchedOnlyOnceTheSpaceIsThere) {
    const auto before = test::readFile(destination);
    // The folder refuses the new file (or the rename); then the step in place fails.
    for (const auto refused : {FilePlacement::Step::create, FilePlacement::Step::rename}) {
        for (const auto failing : {FilePlacement::Step::reserve, FilePlacement::Step::overwrite}) {
            SCOPED_TRACE(static_cast<int>(refused) * 10 + static_cast<int>(failing));
            FilePlacement::setFaultForTesting([=](FilePlacement::Step at) {
                return at == refused ? EACCES : at == failing ? ENOSPC : 0;
            });
            try {
                FilePlacement::replace(staged, destination, std::nullopt);
                ADD_FAILURE() << "no error";
            } catch (const FileError& error) {
                EXPECT_EQ(error.code(), std::error_code(ENOSPC, std::generic_category()));
            }
            EXPECT_EQ(test::readFile(destination), before);
            EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"textures.wad"});
        }
    }
    // Refused, and the file is not writable either: the folder's refusal is the reason, nothing changes.
    ::chmod(destination.c_str(), 0440);
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step at) { return at == FilePlacement::Step::create ? EACCES : 0; });
    const auto attempt = [&] {
        try {
            FilePlacement::replace(staged, destination, std::nullopt);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), std::error_code(EACCES, std::generic_category()));
        }
    };
    if (::geteuid() != 0 || withoutPermissionOverrides(attempt)) {
        if (::geteuid() != 0) attempt();
        EXPECT_EQ(test::readFile(destination), before);
    }
    // A new file is never written in place: there is nothing to write into.
    fs::remove(destination);
    EXPECT_THROW(FilePlacement::replace(staged, destination, std::nullopt), FileError);
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(Placement, ACopyKeptForAWriteInPlaceThatFailedHalfWayGoesOnlyWhenANewerSaveWritesTheFile) {
    using Step = FilePlacement::Step;
    const auto copies = [] {
        std::vector<std::vector<std::uint8_t>> kept;
        for (const auto& name : StateFolder::entries(InPlaceCopies::prefix))
            kept.push_back(test::readFile(StateFolder::location() / name / "copy.wad"));
        return kept;
    };
    const auto saveFailing = [&](std::function<int(Step)> fault) {
        FilePlacement::setFaultForTesting(std::move(fault));
        try {
            FilePlacement::replace(staged, destination, std::nullopt);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            return error.errorDescription();
        }
        return QString();
    };
    // The folder refuses the new file, and the write in place fails once the file has changed: the copy
    // stays, for the next start to finish the write with, and the error says so. Its last flush failed,
    // so the file carries the mark again: a second flush would not write what the first lost.
    const auto first = test::readFile(staged);
    const auto said = saveFailing([](Step at) {
        return at == Step::create ? EACCES : at == Step::sync ? EIO : 0;
    });
    EXPECT_EQ(copies(), std::vector<std::vector<std::uint8_t>>{first});
    EXPECT_TRUE(UnfinishedFile::isMarked(destination));
    const auto entries = StateFolder::entries(InPlaceCopies::prefix);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(
        said,
        QStringLiteral("The file “textures.wad” couldn’t be saved (Input/output error), and it isn’t "
                       "whole now. The next start of Texelforge finishes it from the copy kept at “%1”.")
            .arg(QString::fromStdString((StateFolder::location() / entries.front() / "copy.wad").string())));

    // A later save that fails before the file changes leaves the file as it was: that copy still mends it.
    test::writeFile(staged, test::patternBytes(1000, 3));
    saveFailing([](Step at) { return at == Step::create ? EACCES : at == Step::reserve ? ENOSPC : 0; });
    EXPECT_EQ(copies(), std::vector<std::vector<std::uint8_t>>{first});

    // One that writes the file whole makes it stale: finishing it at the next start would undo this save.
    FilePlacement::setFaultForTesting({});
    FilePlacement::replace(staged, destination, std::nullopt);
    EXPECT_EQ(test::readFile(destination), test::patternBytes(1000, 3));
    EXPECT_TRUE(copies().empty());

    // So does a write in place of the file that itself fails half way: its copy is the newer one.
    saveFailing([](Step at) { return at == Step::create ? EACCES : at == Step::sync ? EIO : 0; });
    test::writeFile(staged, test::patternBytes(2000, 5));
    saveFailing([](Step at) { return at == Step::create ? EACCES : at == Step::sync ? EIO : 0; });
    EXPECT_EQ(copies(), std::vector<std::vector<std::uint8_t>>{test::patternBytes(2000, 5)});
    for (const auto& name : StateFolder::entries(InPlaceCopies::prefix))
        fs::remove_all(StateFolder::location() / name);
}

TEST_F(Placement, ASaveThatFailsAfterAnEarlierFailedOneNeverLeavesAMarkedFileWithoutItsCopy) {
    using Step = FilePlacement::Step;
    const auto copies = [] {
        std::vector<fs::path> kept;
        for (const auto& name : StateFolder::entries(InPlaceCopies::prefix))
            kept.push_back(StateFolder::location() / name / "copy.wad");
        return kept;
    };
    const auto clear = [&] {
        for (const auto& copy : copies())
            fs::remove_all(copy.parent_path());
    };
    // Each step of the second write in place that can fail, the mark's flush among them.
    for (const auto failing : {Step::reserve, Step::overwrite, Step::mark}) {
        SCOPED_TRACE(static_cast<int>(failing));
        clear();
        test::writeFile(destination, std::string("WAD2 old contents"));
        test::writeFile(staged, test::patternBytes(3000, 1));
        // An earlier save left the file marked, its copy kept.
        FilePlacement::setFaultForTesting([](Step at) {
            return at == Step::create ? EACCES : at == Step::sync ? EIO : 0;
        });
        EXPECT_THROW(FilePlacement::replace(staged, destination, std::nullopt), FileError);
        ASSERT_TRUE(UnfinishedFile::isMarked(destination));
        ASSERT_EQ(copies().size(), 1u);
        const auto earlier = copies().front();

        test::writeFile(staged, test::patternBytes(4000, 2));
        FilePlacement::setFaultForTesting([=](Step at) {
            return at == Step::create ? EACCES : at == failing ? EIO : 0;
        });
        try {
            FilePlacement::replace(staged, destination, std::nullopt);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            // A mark that may not be on disk: the file isn't whole, and the error names the copy kept.
            if (failing == Step::mark) {
                ASSERT_TRUE(error.keptCopy()) << error.what();
                EXPECT_TRUE(fs::exists(*error.keptCopy())) << error.what();
            }
        }
        // The file is as unfinished as before, and the earlier copy goes only once a newer write's mark is
        // on disk.
        EXPECT_TRUE(UnfinishedFile::isMarked(destination));
        EXPECT_TRUE(fs::exists(earlier));
    }
    clear();
}

TEST_F(Placement, AReplacedFileKeepsItsGroup) {
    gid_t group = 0;
    if (::geteuid() == 0) {
        group = 4242; // an administrator may give the file any group
    } else {
        // A group of this user's other than the one new files get.
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
        groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
        for (const gid_t candidate : groups)
            if (candidate != ::getegid()) group = candidate;
        if (group == 0) GTEST_SKIP() << "this user belongs to no second group";
    }
    ASSERT_EQ(::chown(destination.c_str(), static_cast<uid_t>(-1), group), 0);
    ::chmod(destination.c_str(), 0640);
    FilePlacement::replace(staged, destination, std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(destination.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readFile(destination), test::readFile(staged));
}
