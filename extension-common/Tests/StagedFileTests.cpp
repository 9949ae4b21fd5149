/*
 * Exercises StagedFile in temporary folders: the rename that replaces an existing file or a
 * symbolic link, an abandon before `put`, and failures at creating or renaming. Each test checks
 * which names the folder holds afterwards.
 */
#include "StagedFile.h"

#include "ExtensionTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace extensiontest;
using texelforge::StagedFile;

namespace {
const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
const char* const purpose = "test";
} // namespace

TEST(StagedFile, PutsTheBytesInPlaceByRenamingAndLeavesNothingElse) {
    TempFolder folder;
    // A longer file already in place shows the result is the new bytes alone, not bytes appended
    // or overwritten in place.
    writeFile(folder / "out.png", std::vector<std::uint8_t>(100, 9));
    StagedFile staged(folder / "out.png", purpose);
    staged.put(bytes);
    EXPECT_EQ(readFile(folder / "out.png"), bytes);
    EXPECT_FALSE(staged.temporaryPath());
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"out.png"});
    // After placement, abandon reports false and leaves the file in place.
    EXPECT_FALSE(staged.abandon()) << "already in place";
    EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));
}

TEST(StagedFile, ASymbolicLinkIsReplacedNotFollowed) {
    TempFolder folder;
    writeFile(folder / "target", std::vector<std::uint8_t>{7});
    std::filesystem::create_symlink(folder / "target", folder / "out.png");
    StagedFile(folder / "out.png", purpose).put(bytes);
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "out.png"));
    // The link's target is unchanged, so the rename replaced the link itself.
    EXPECT_EQ(readFile(folder / "target"), std::vector<std::uint8_t>{7});
}

TEST(StagedFile, AbandonedBeforeTheRenameNothingAppears) {
    TempFolder folder;
    StagedFile staged(folder / "out.png", purpose);
    EXPECT_TRUE(staged.abandon());
    // A `put` after abandon throws before any temporary file is created.
    EXPECT_THROW(staged.put(bytes), std::filesystem::filesystem_error);
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(StagedFile, FailuresLeaveNoTemporaryFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "taken");
    writeFile(folder / "taken" / "inside", bytes);
    // A non-empty folder as destination makes the rename fail after the write. A missing parent
    // makes creating the temporary file fail.
    for (const auto& destination : {folder / "taken", folder / "missing" / "out.png"}) {
        SCOPED_TRACE(destination.string());
        StagedFile staged(destination, purpose);
        EXPECT_THROW(staged.put(bytes), std::filesystem::filesystem_error);
        EXPECT_FALSE(staged.temporaryPath());
        // After each failure the folder still holds only "taken".
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"taken"});
    }
}
