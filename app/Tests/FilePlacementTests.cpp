#include "Platform/FileError.h"
#include "Platform/FilePlacement.h"
#include "TexelforgeKit/Games/GameTag.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace texelforge;
using test::TempFolder;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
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
    EXPECT_EQ(names(home.path()), std::vector<std::string>{"textures.wad"});

    FilePlacement::replace(staged, destination, "quake");
    EXPECT_EQ(texelforgekit::GameTag::read(destination), "quake");
}

TEST_F(Placement, ReadsTheAttributeOnlyWhenItIsSound) {
    if (!attributesWork(destination)) GTEST_SKIP() << "this file system refuses user. extended attributes";
    const std::string longest(256, 'q'), tooLong(257, 'q');
    ASSERT_EQ(::setxattr(destination.c_str(), texelforgekit::GameTag::attributeName, longest.data(), longest.size(), 0), 0);
    EXPECT_EQ(texelforgekit::GameTag::read(destination), longest);
    ASSERT_EQ(::setxattr(destination.c_str(), texelforgekit::GameTag::attributeName, tooLong.data(), tooLong.size(), 0), 0);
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
         {FilePlacement::Step::create, FilePlacement::Step::copy, FilePlacement::Step::permissions,
          FilePlacement::Step::sync, FilePlacement::Step::rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        FilePlacement::setFaultForTesting([step](FilePlacement::Step at) { return at == step ? ENOSPC : 0; });
        try {
            FilePlacement::replace(staged, destination, "quake");
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::write);
            EXPECT_EQ(error.code(), std::error_code(ENOSPC, std::generic_category()));
            EXPECT_EQ(error.errorDescription(), "The file “textures.wad” couldn’t be saved.");
        }
        EXPECT_EQ(test::readFile(destination),
                  std::vector<std::uint8_t>(
                      {'W', 'A', 'D', '2', ' ', 'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
        EXPECT_EQ(modeOf(destination), 0640u);
        if (tagged) {
            EXPECT_EQ(texelforgekit::GameTag::read(destination), "hexen2");
        }
        EXPECT_EQ(names(home.path()), std::vector<std::string>{"textures.wad"});
    }
}

TEST_F(Placement, AMissingStagedFileFailsBeforeAnythingIsWritten) {
    EXPECT_THROW(FilePlacement::replace(stage / "gone.wad", destination, std::nullopt), FileError);
    EXPECT_EQ(names(home.path()), std::vector<std::string>{"textures.wad"});
}
