/*
 * Checks WADLocator, which turns a WAD path written in a map into a file on disk. fileName and key
 * reduce Windows or POSIX paths to their last name. locate looks beside the map, in folders above
 * it, in remembered places and below a game folder. The tests build real temporary trees with a
 * FIFO, a link to a device, a hidden folder, a followed link and a link loop. The last test passes
 * a shared Listings to a run of lookups and checks it reads each folder once yet gives the same
 * answers as separate lookups.
 */
#include "Maps/WADLocator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

using namespace texelforge;
using test::TempFolder;
namespace fs = std::filesystem;

TEST(WADLocatorTests, FileNameIsTheLastNonEmptyComponent) {
    // Both separators count. Runs of separators and trailing ones are skipped, and a path of only
    // separators, or an empty one, gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Quake\\id1\\Base.wad", "Base.wad"},
        {"/home/other/quake/base.wad", "base.wad"},
        {"gfx/", "gfx"},
        {"a//b\\\\", "b"},
        {"base.wad", "base.wad"},
        {"/", ""},
        {"\\\\", ""},
        {"", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(WADLocator::fileName(path), name) << path;
    // key lowercases the file name, so "BASE.WAD" and "base.wad" compare equal.
    EXPECT_EQ(WADLocator::key("C:\\Quake\\BASE.WAD"), "base.wad");
}

TEST(WADLocatorTests, FindsListedWADsOnATemporaryTree) {
    TempFolder temp;
    const fs::path root = temp.path();
    const fs::path up1 = root / "up5" / "up4" / "up3" / "up2" / "up1";
    const fs::path maps = up1 / "maps";
    const fs::path game = root / "game";
    // sub.wad is made as a folder so that a folder bearing a WAD name can be checked as never
    // being an answer.
    for (const auto& folder : {maps, up1 / "Textures", root / "elsewhere", root / "abs", maps / "sub.wad",
                               game / "a" / "b" / "c" / "d", game / ".hidden", root / "linked"})
        fs::create_directories(folder);
    const auto file = [](const fs::path& path) {
        // Every file holds only the four bytes "WAD2", enough for these cases, which expect such
        // files to be found.
        test::writeFile(path, std::string("WAD2"));
        return path;
    };
    const fs::path base = file(maps / "Base.WAD");
    const fs::path relative = file(up1 / "Textures" / "rel.WAD");
    const fs::path one = file(up1 / "one.wad");
    file(root / "up5" / "five.wad");
    const fs::path far = file(root / "elsewhere" / "far.wad");
    file(root / "elsewhere" / "notother.wad");
    const fs::path gone = file(maps / "gone.wad");
    const fs::path absolute = file(root / "abs" / "real.wad");
    const fs::path three = file(game / "a" / "b" / "c" / "three.wad");
    file(game / "a" / "b" / "c" / "d" / "four.wad");
    file(game / ".hidden" / "hidden.wad");
    const fs::path linked = file(root / "linked" / "linked.wad");
    // The link inside the game folder points to another folder. The linked.wad case expects the
    // path through the link, not the link's target.
    fs::create_directory_symlink(root / "linked", game / "link");
    // A loop of links ends at the depth bound.
    fs::create_directory_symlink(game, game / "loop");
    // A FIFO beside the map with a WAD name must never be returned, whether asked by bare name or
    // by its full path.
    ASSERT_EQ(::mkfifo((maps / "pipe.wad").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", maps / "zero.wad");
    const fs::path map = maps / "e1m1.map";

    WADLocator locator;
    // Remembered places map a name to a full path. gone.wad points into a folder that does not
    // exist, so the copy beside the map is found instead. other.wad points to a file of another
    // name, so it finds nothing.
    locator.remembered = {{"far.wad", far.string()},
                          {"gone.wad", (root / "deleted" / "gone.wad").string()},
                          {"other.wad", (root / "elsewhere" / "notother.wad").string()}};
    // The copy shares the remembered places and adds only a game folder, for the cases deeper
    // down.
    WADLocator withGame = locator;
    withGame.gameFolder = game;

    struct Case {
        const char* what;
        std::string path;
        const WADLocator& locator;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        {"a Windows path finds the file beside the map", "C:\\Quake\\id1\\base.wad", locator, base},
        {"another computer's path finds it too", "/home/other/quake/base.wad", locator, base},
        {"relative steps match names in any case", "../textures/Rel.wad", locator, relative},
        {"a bare name one folder up", "ONE.wad", locator, one},
        {"a bare name five folders up is too far", "five.wad", locator, std::nullopt},
        {"...unless the game folder is the folder above", "five.wad",
         WADLocator{{}, root / "up5", 4, 3}, root / "up5" / "five.wad"},
        {"a remembered place", "X:\\far.wad", locator, far},
        {"a remembered place that is gone is passed over", "gone.wad", locator, gone},
        {"a remembered place of another name is ignored", "other.wad", locator, std::nullopt},
        {"the path as written", absolute.string(), locator, absolute},
        {"a folder is never an answer", "sub.wad", locator, std::nullopt},
        {"a folder at the end of relative steps neither", "../maps/sub.wad", locator, std::nullopt},
        {"a listed FIFO finds nothing", "pipe.wad", locator, std::nullopt},
        {"a listed FIFO by its path neither", (maps / "pipe.wad").string(), locator, std::nullopt},
        {"a device through a link finds nothing", "zero.wad", locator, std::nullopt},
        {"/dev/zero finds nothing", "/dev/zero", withGame, std::nullopt},
        {"no file name", "/", withGame, std::nullopt},
        {"three levels below the game folder", "three.wad", withGame, three},
        {"four levels below is too deep", "four.wad", withGame, std::nullopt},
        {"a hidden folder is never entered", "hidden.wad", withGame, std::nullopt},
        {"a linked folder is followed", "linked.wad", withGame, game / "link" / "linked.wad"},
        {"nothing found anywhere", "nowhere.wad", withGame, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each lookup here gets no Listings, so it stands alone.
        const auto found = c.locator.locate(c.path, map);
        EXPECT_EQ(found, c.found) << c.what;
    }
    (void)linked;
}

TEST(WADLocatorTests, ARunOfLookUpsReadsEachFolderOnceAndFindsWhatLookUpsOfTheirOwnFind) {
    TempFolder temp;
    const fs::path root = temp.path();
    const fs::path maps = root / "a" / "b" / "c" / "d" / "maps";
    const fs::path game = root / "game";
    fs::create_directories(maps);
    fs::create_directories(game / "x" / "y");
    test::writeFile(maps / "Base.wad", std::string("WAD2"));
    test::writeFile(game / "x" / "y" / "deep.wad", std::string("WAD2"));
    // With 4 and 3, the listed folders are maps, d, c, b and a above it, then game, x and y: 5 + 3
    // = 8.
    const WADLocator locator{{}, game, 4, 3};
    const fs::path map = maps / "e1m1.map";

    // Beside the map, deep in the game folder, and hundreds that are nowhere.
    std::vector<std::string> paths{"C:\\Quake\\BASE.wad", "deep.wad", "../maps/base.wad"};
    // Three hundred Windows paths whose names exist nowhere, so every folder in reach is asked
    // about over and over.
    for (int i = 0; i < 300; ++i)
        paths.push_back("C:\\Quake\\wads\\w" + std::to_string(i) + ".wad");
    // Shared across the whole run. Each result is compared with a lookup that has no Listings of
    // its own.
    WADLocator::Listings listings;
    for (const auto& path : paths)
        EXPECT_EQ(locator.locate(path, map, listings), locator.locate(path, map)) << path;
    EXPECT_EQ(locator.locate("deep.wad", map, listings), game / "x" / "y" / "deep.wad");
    // The map's folder and the four above it, the game folder and the two below it.
    EXPECT_EQ(listings.count(), 8u);
}
