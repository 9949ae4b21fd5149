/*
 * Tests the game tag kept in a file's extended attribute. Reading accepts only 1 to 256 bytes of
 * valid UTF-8, writing follows symbolic links and skips a value that is already there, and profile
 * picks a game from the tag, the detected game and the format ID. The fixture makes a small WAD
 * file in a temporary folder and skips the test when that file system refuses user attributes.
 * setRaw writes the attribute directly, so reading can be tried on values that writing would never
 * produce.
 */
#include "TexelforgeKit/Games/GameTag.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace texelforgekit;
namespace fs = std::filesystem;

namespace {

class GameTagTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        file_ = fs::path(folder_.path().toStdString()) / "textures.wad";
        // The file's content doesn't matter to the tag; it only has to exist before attributes can
        // be set on it.
        std::ofstream(file_) << "WAD2";
        // The folder lies on the machine's temporary file system, which may keep no user attributes.
        if (::setxattr(file_.c_str(), "user.org.texelforge.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes (errno " << errno
                         << ")";
        ::removexattr(file_.c_str(), "user.org.texelforge.probe");
    }

    // Puts any bytes in the attribute, bypassing the checks of writing.
    void setRaw(const std::string& value) const {
        // Flags of 0 create or replace, so each case overwrites the value left by the previous
        // one.
        ASSERT_EQ(::setxattr(file_.c_str(), GameTag::attributeName, value.data(), value.size(), 0), 0)
            << "errno " << errno;
    }

    QTemporaryDir folder_;
    fs::path file_;
};

} // namespace

TEST_F(GameTagTest, ReadsOneTo256BytesOfUTF8) {
    struct Case {
        std::string value;
        std::optional<std::string> read;
        const char* what;
    };
    // 128 copies of a two-byte letter make exactly 256 bytes, which shows the limit is counted in
    // bytes, not letters.
    std::string twoByteLetters;
    for (int i = 0; i < 128; ++i)
        twoByteLetters += "é";
    // An invalid form refuses the whole value; "quake\xff" gives none, not "quake".
    const Case cases[] = {
        {"quake", "quake", "an identifier"},
        {std::string(256, 'a'), std::string(256, 'a'), "256 bytes"},
        {twoByteLetters, twoByteLetters, "256 bytes of two-byte letters"},
        {std::string(257, 'a'), std::nullopt, "257 bytes"},
        {"", std::nullopt, "0 bytes"},
        {"quake\xff", std::nullopt, "a byte that is never UTF-8"},
        {"\xc0\xaf", std::nullopt, "an overlong form"},
        {"\xed\xa0\x80", std::nullopt, "a surrogate"},
        {"hexen\xc3", std::nullopt, "a cut-off letter"},
    };
    for (const auto& c : cases) {
        setRaw(c.value);
        EXPECT_EQ(GameTag::read(file_), c.read) << c.what;
    }
}

TEST_F(GameTagTest, NothingToReadGivesNone) {
    EXPECT_EQ(GameTag::read(file_), std::nullopt) << "no attribute";
    EXPECT_EQ(GameTag::read(file_.parent_path() / "missing.wad"), std::nullopt) << "no file";
    EXPECT_EQ(GameTag::read(fs::path()), std::nullopt) << "no path";
    // An empty path makes writing report false rather than throw.
    EXPECT_FALSE(GameTag::write("quake", fs::path()));
}

TEST_F(GameTagTest, WritesAndReplacesFollowingLinks) {
    const fs::path link = file_.parent_path() / "link.wad";
    // A tag written through either name is read back through the other, so both read and write
    // follow the link to the file.
    fs::create_symlink(file_, link);
    EXPECT_TRUE(GameTag::write("quake", file_));
    EXPECT_EQ(GameTag::read(link), "quake");
    EXPECT_TRUE(GameTag::write("hexen2", link));
    EXPECT_EQ(GameTag::read(file_), "hexen2");
}

TEST_F(GameTagTest, AnUnchangedTagIsNotRewritten) {
    ASSERT_TRUE(GameTag::write("quake", file_));
    // Every successful setxattr reports an attribute change, even where the file system keeps the change
    // time of an equal value.
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (events < 0) GTEST_SKIP() << "no inotify (errno " << errno << ")";
    const struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{events};
    const auto attributeChanged = [events] {
        alignas(inotify_event) char buffer[4096];
        // With nothing queued, read returns -1, so a result above 0 means at least one attribute
        // event has arrived since the last read.
        return ::read(events, buffer, sizeof buffer) > 0;
    };
    // The watch is added only after the first write, so that write's event is not counted.
    ASSERT_GE(::inotify_add_watch(events, file_.c_str(), IN_ATTRIB), 0);

    EXPECT_TRUE(GameTag::write("quake", file_));
    EXPECT_FALSE(attributeChanged()) << "the attribute was written again";
    EXPECT_TRUE(GameTag::write("hexen2", file_));
    EXPECT_TRUE(attributeChanged()) << "a new tag changes the file";
}

TEST_F(GameTagTest, ProfileFollowsATagOfTheFormatsGames) {
    const auto& registry = radidu::GameProfileRegistry::standard();
    struct Case {
        std::optional<std::string> tag;
        bool withPath;
        std::string detected;
        std::string formatID;
        std::string game;
        const char* what;
    };
    // The cases show the rule. A tag wins when it names a game of the same format ID, matched with
    // letter case. Otherwise the detected game is kept if it is known, and an unknown one falls
    // back to quake for wad2. Without a path no tag is read.
    const Case cases[] = {
        {std::nullopt, true, "quake", "wad2", "quake", "no tag"},
        {"hexen2", true, "quake", "wad2", "hexen2", "a tag of the format's game"},
        {"quake", true, "hexen2", "wad2", "quake", "a tag over detection"},
        {"halflife", true, "quake", "wad2", "quake", "a tag of another format's game"},
        {"quake", true, "halflife", "wad3", "halflife", "a Quake tag on a WAD3 file"},
        {"halflife", true, "halflife", "wad3", "halflife", "Half-Life on WAD3"},
        {"Hexen2", true, "quake", "wad2", "quake", "letter case counts"},
        {"doom", true, "hexen2", "wad2", "hexen2", "a tag naming no game"},
        {"hexen2", false, "quake", "wad2", "quake", "no path"},
        {std::nullopt, false, "doom", "wad2", "quake", "no path and an unknown detected game"},
        {std::nullopt, true, "doom", "wad2", "quake", "no tag and an unknown detected game"},
    };
    for (const auto& c : cases) {
        ::removexattr(file_.c_str(), GameTag::attributeName);
        if (c.tag) setRaw(*c.tag);
        const auto path = c.withPath ? std::optional(file_) : std::nullopt;
        const auto chosen = GameTag::profile(path, c.detected, c.formatID, registry);
        // Every case must yield some profile, never null.
        ASSERT_NE(chosen, nullptr) << c.what;
        EXPECT_EQ(chosen->id(), c.game) << c.what;
    }
}

// A file system that keeps no attributes at all: the process file system.
TEST(GameTag, IgnoredWhereTheFileSystemKeepsNoAttributes) {
    const fs::path file = "/proc/self/status";
    struct statfs info {};
    // Skipped unless /proc really is the process file system, checked by its magic number.
    if (::statfs(file.c_str(), &info) != 0 || info.f_type != PROC_SUPER_MAGIC)
        GTEST_SKIP() << "no process file system at /proc";
    EXPECT_FALSE(GameTag::write("hexen2", file));
    EXPECT_EQ(GameTag::read(file), std::nullopt);
    // With no tag readable, the detected game stands.
    const auto chosen = GameTag::profile(file, "quake", "wad2", radidu::GameProfileRegistry::standard());
    EXPECT_EQ(chosen->id(), "quake");
}
