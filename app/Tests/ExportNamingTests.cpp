/*
 * Checks how ExportNaming turns a texture name and mip level into a PNG file name, and how
 * available picks a path in a folder that nothing already occupies. In the cases, slashes and
 * colons become underscores and a leading dot becomes one. Names left empty become "texture", and
 * a level above zero appends "_mipN" before ".png". A taken path gets " 2", " 3" and so on before
 * its extension, and a folder or a dangling link of that name counts as taken.
 */
#include "Transfer/ExportNaming.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace texelforge;

TEST(ExportNaming, FileNames) {
    struct Case {
        std::string name;
        std::int64_t level;
        std::string fileName;
    };
    // Characters are dropped before the leading dot is judged: "\t.x" loses the tab, leaving ".x",
    // whose dot becomes "_", giving "_x.png". For "..", only the first dot changes, giving "_."
    // plus ".png". Level 0 adds no suffix.
    const Case cases[] = {
        {"brick/wall:1", 0, "brick_wall_1.png"},
        {"/:", 0, "__.png"},
        {".hidden", 0, "_hidden.png"},
        {"..", 0, "_..png"},
        {"\t.x", 0, "_x.png"},
        {"", 0, "texture.png"},
        {"\x01\x1f\x7f", 0, "texture.png"},
        {"", 2, "texture_mip2.png"},
        {"+0lava", 3, "+0lava_mip3.png"},
        {"{grate", 1, "{grate_mip1.png"},
        {"*water!", 0, "*water!.png"},
        {"a\tb", 0, "ab.png"},
        {"a\u0085b\u200d\u200ec", 0, "abc.png"},
        {"caf\u00e9", 0, "caf\u00e9.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportNaming::fileName(c.name, c.level), c.fileName) << c.name << " at level " << c.level;
}

TEST(ExportNaming, FindsAFreeName) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::string asked;
        std::string answer;
    };
    // The plain name is tried first, so a free "wall.png" is returned even when "wall 2.png"
    // exists. Numbering starts at 2, and the mip suffix stays part of the stem.
    const Case cases[] = {
        {"free", {}, {}, "wall.png", "wall.png"},
        {"taken", {"wall.png"}, {}, "wall.png", "wall 2.png"},
        {"taken twice", {"wall.png", "wall 2.png"}, {}, "wall.png", "wall 3.png"},
        {"only the numbered one taken", {"wall 2.png"}, {}, "wall.png", "wall.png"},
        {"a folder of that name", {}, {"wall.png"}, "wall.png", "wall 2.png"},
        {"the number follows the mip suffix", {"wall_mip1.png"}, {}, "wall_mip1.png", "wall_mip1 2.png"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case keeps one case's files out of the next.
        test::TempFolder folder;
        for (const auto& name : c.files)
            test::writeFile(folder / name, std::string("x"));
        for (const auto& name : c.folders)
            std::filesystem::create_directory(folder / name);
        EXPECT_EQ(ExportNaming::available(folder / c.asked), folder / c.answer) << c.what;
    }
}

TEST(ExportNaming, ADanglingLinkIsTaken) {
    // Writing through it would create a file wherever the link points.
    test::TempFolder folder;
    // The link's target is never created, so a check that follows links would see nothing at this
    // name.
    std::filesystem::create_symlink(folder / "elsewhere.png", folder / "wall.png");
    EXPECT_EQ(ExportNaming::available(folder / "wall.png"), folder / "wall 2.png");
}
