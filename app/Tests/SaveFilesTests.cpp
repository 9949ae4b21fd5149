/*
 * Exercises SaveFiles and UserTemporaryFolder. SaveFiles hands out staging paths for saves inside
 * a per-process folder. That folder sits under a per-user folder, which UserTemporaryFolder
 * creates and checks. The tests cover how the folders are named, that they are made only on first
 * use, that each path replaces the last, and that a folder goes when its owner is destroyed. They
 * also cover cleaning up dead processes' folders at launch and this process's folders at exit. The
 * user folder must be a real folder owned by this user, left at owner-only permissions.
 */
#include "Document/SaveFiles.h"
#include "Platform/FileError.h"
#include "Platform/UserTemporaryFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace texelforge;
using test::TempFolder;
namespace fs = std::filesystem;

namespace {

// No process has this identifier: it is above every kernel's pid_max.
const std::int32_t deadProcess = 2147483646;

// symlink_status reads the permissions of a link itself, not of its target.
fs::perms permissions(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

// Each planted folder holds a nested file, so a test can see that removal is recursive and that
// kept folders keep their contents.
fs::path makeFolder(const fs::path& base, const std::string& name) {
    fs::create_directories(base / name / "inner");
    test::writeFile(base / name / "inner" / "file.wad", std::string("WAD2"));
    return base / name;
}

} // namespace

TEST(SaveFilesTests, FirstSaveMakesThePrivateFolderAndEachSaveReplacesTheLast) {
    TempFolder temp;
    fs::path folder;
    {
        SaveFiles files(temp.path());
        folder = files.folder();
        // No folder exists until the first call to next.
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_EQ(folder.parent_path(), temp / ("texelforge-" + std::to_string(::geteuid())));
        EXPECT_EQ(SaveFiles::processIdentifier(folder.filename().string()), ::getpid());
        // "Texelforge-save-<pid>-s<start>-<UUID>": the process's start tells it from a later one of its
        // identifier.
        const auto name = folder.filename().string();
        // For pid 4321: 16 characters of prefix, 4 digits and a dash give 21, where the 's' of the
        // start marker must stand.
        const auto start = std::string("Texelforge-save-").size() + std::to_string(::getpid()).size() + 1;
        ASSERT_EQ(name.at(start), 's');
        // Everything after the dash that ends the start field is 36 characters long, the length of
        // a UUID in text form.
        EXPECT_EQ(name.size(), name.find('-', start) + 1 + 36);

        const fs::path first = files.next();
        EXPECT_TRUE(fs::is_directory(folder));
        // The per-user folder is left readable, writable and searchable by its owner alone.
        EXPECT_EQ(permissions(folder.parent_path()), fs::perms::owner_all);
        EXPECT_EQ(first.parent_path(), folder);
        EXPECT_EQ(first.extension(), ".wad");
        EXPECT_FALSE(fs::exists(first));
        test::writeFile(first, std::string("first"));

        const fs::path second = files.next();
        EXPECT_NE(second, first);
        // Handing out a new path deletes the file at the previous one.
        EXPECT_FALSE(fs::exists(first));
        test::writeFile(second, std::string("second"));

        // A staging folder removed between saves is made again by next.
        fs::remove_all(folder); // by hand, between saves
        const fs::path third = files.next();
        EXPECT_TRUE(fs::is_directory(folder));
        test::writeFile(third, std::string("third"));
    }
    // Destroying the SaveFiles object removes its whole folder.
    EXPECT_FALSE(fs::exists(folder));
}

TEST(SaveFilesTests, CleaningAtLaunchRemovesOnlyFoldersOfDeadProcesses) {
    TempFolder temp;
    TempFolder elsewhere;
    // ensure creates the per-user folder so the test can plant fake staging folders in it before
    // any SaveFiles does.
    const fs::path base = UserTemporaryFolder::ensure(temp.path());
    const std::string dead = "Texelforge-save-" + std::to_string(deadProcess);
    const auto deadFolder = makeFolder(base, dead + "-A");
    const auto deadWithoutUUID = makeFolder(base, dead);
    SaveFiles own(temp.path());
    own.next();
    const auto ours = own.folder();
    fs::create_directories(ours / "inner");
    test::writeFile(ours / "inner" / "file.wad", std::string("WAD2"));
    // Process 1 runs for as long as the system does, so its folder stays. Identifiers with
    // letters, an empty one, or one with a sign are not read as process numbers, and those folders
    // stay too.
    const auto running = makeFolder(base, "Texelforge-save-1-C");
    const auto letters = makeFolder(base, "Texelforge-save-12ab-D");
    const auto empty = makeFolder(base, "Texelforge-save--E");
    const auto signedNumber = makeFolder(base, "Texelforge-save-+5-F");
    // A dead process's folder outside the per-user folder is not looked at.
    const auto outsideBase = makeFolder(temp.path(), dead + "-G");
    // A link with a staging folder's name goes; what it points to stays.
    const auto target = makeFolder(elsewhere.path(), "target");
    fs::create_directory_symlink(target, base / (dead + "-H"));

    SaveFiles::startCleaning(temp.path());

    EXPECT_FALSE(fs::exists(deadFolder));
    EXPECT_FALSE(fs::exists(deadWithoutUUID));
    // symlink_status checks that the link itself has gone, since exists would follow it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / (dead + "-H"))));
    EXPECT_TRUE(fs::exists(target / "inner" / "file.wad"));
    for (const auto& kept : {ours, running, letters, empty, signedNumber, outsideBase})
        EXPECT_TRUE(fs::exists(kept / "inner" / "file.wad")) << kept;
}

// Both objects belong to this process, so both folders go; a dead process's folder is left for
// launch cleaning.
TEST(SaveFilesTests, RemovalAtExitTakesEveryFolderOfThisProcess) {
    TempFolder temp;
    SaveFiles open(temp.path());
    open.next();
    SaveFiles other(temp.path());
    other.next();
    const fs::path base = UserTemporaryFolder::location(temp.path());
    const auto foreign = makeFolder(base, "Texelforge-save-" + std::to_string(deadProcess) + "-A");

    SaveFiles::removeFoldersOfThisProcess(temp.path());

    EXPECT_FALSE(fs::exists(open.folder()));
    EXPECT_FALSE(fs::exists(other.folder()));
    EXPECT_TRUE(fs::exists(foreign));
}

TEST(SaveFilesTests, TheUsersFolderMustBeARealFolderOfOurOwn) {
    TempFolder temp;
    TempFolder elsewhere;
    const fs::path base = UserTemporaryFolder::location(temp.path());

    // A link planted by someone else is refused, and cleaning does not follow it.
    fs::create_directory_symlink(elsewhere.path(), base);
    const auto planted =
        makeFolder(elsewhere.path(), "Texelforge-save-" + std::to_string(deadProcess) + "-A");
    EXPECT_THROW(UserTemporaryFolder::ensure(temp.path()), FileError);
    EXPECT_THROW(SaveFiles(temp.path()).next(), FileError);
    SaveFiles::removeFolders([](std::int32_t) { return true; }, temp.path());
    EXPECT_TRUE(fs::exists(planted));
    // fs::remove deletes the link, not the folder it points to.
    fs::remove(base);

    // Ours but opened up: closed again.
    fs::create_directory(base);
    // A folder that is ours but open to all is narrowed back to owner-only by ensure.
    fs::permissions(base, fs::perms::all);
    UserTemporaryFolder::ensure(temp.path());
    EXPECT_EQ(permissions(base), fs::perms::owner_all);

    // Only root can hand a folder to another user, so other runs stop here.
    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    ASSERT_EQ(::chown(base.c_str(), 12345, 12345), 0);
    EXPECT_THROW(UserTemporaryFolder::ensure(temp.path()), FileError);
    const auto foreign = makeFolder(base, "Texelforge-save-" + std::to_string(deadProcess) + "-B");
    // Even with every process called dead, cleaning leaves the contents of a per-user folder owned
    // by someone else alone.
    SaveFiles::removeFolders([](std::int32_t) { return true; }, temp.path());
    EXPECT_TRUE(fs::exists(foreign));
}
