/*
 * Tests ImportFileCollector::collect, which turns the given sources into a flat list of sources
 * and reports how many pictures were repeats, which folders were named, which folders could not be
 * listed and which links were set aside. The fixture builds a tree of pictures, hard and symbolic
 * links, an empty folder and a link loop in a temporary folder. Each case compares a whole Result,
 * order included. isFolder is checked separately for folders, links to folders, files and missing
 * paths.
 */
#include "Document/DocumentModel.h"
#include "Import/ImportFileCollector.h"
#include "ImportFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

struct ImportFileCollectorTests : ::testing::Test {
    test::TempFolder temp;

    // F: b.png, a.png, wall10.png, wall2.png, notes.txt, links to a picture outside it, to notes.txt and to
    // nothing, hidden files, and x/c.png; an empty folder E; a link to F; L, with two links to F/x and one to
    // itself; hard.png, another name of F/a.png.
    void SetUp() override {
        const auto f = temp / "F";
        for (const char* name :
             {"b.png", "a.png", "wall10.png", "wall2.png", "x/c.png", ".hidden.png", ".secret/d.png"})
            test::writePicture(f / name);
        test::writeFile(f / "notes.txt", std::string("no picture"));
        fs::create_symlink(test::writePicture(temp / "outside.png"), f / "link.png");
        fs::create_hard_link(f / "a.png", temp / "hard.png");
        fs::create_symlink(f / "notes.txt", f / "notes-link");
        fs::create_symlink(f / "nothing.png", f / "gone.png");
        fs::create_directory(temp / "E");
        fs::create_directory_symlink(f, temp / "FolderLink");
        fs::create_directory(temp / "L");
        fs::create_directory_symlink(f / "x", temp / "L" / "again");
        fs::create_directory_symlink(f / "x", temp / "L" / "pictures");
        // L links to itself, so reading links without remembering the folders already seen would
        // never end.
        fs::create_directory_symlink(temp / "L", temp / "L" / "loop");
    }

    // What F gives, read as `root` and named `name`: its files by name, then its subfolders; the link to a
    // picture taken as the picture, the other links named, notes.txt skipped, hidden files not seen.
    static ImportFileCollector::Result picturesOfF(const fs::path& root, const QString& name) {
        const auto in = [&](const char* file, const QString& folder) {
            return ImportSource::file(root / file, folder);
        };
        // wall2.png comes before wall10.png, so numbers in names compare by value, and x/c.png
        // follows the files with folder name "F/x". The dangling gone.png is listed with
        // no_such_file_or_directory and notes-link with an empty error code, while notes.txt
        // itself does not appear.
        return {{in("a.png", name), in("b.png", name), in("link.png", name), in("wall2.png", name),
                 in("wall10.png", name), in("x/c.png", name + "/x")},
                1,
                {name},
                {},
                {{root / "gone.png", std::make_error_code(std::errc::no_such_file_or_directory)},
                 {root / "notes-link", {}}}};
    }

    ImportFileCollector::Result collect(const std::vector<ImportSource>& sources) {
        // The document model's importable types decide what counts as a picture.
        return ImportFileCollector::collect(sources, DocumentModel::importableTypes());
    }
};

} // namespace

TEST_F(ImportFileCollectorTests, FoldersBecomeTheirPicturesInTheFileManagersOrder) {
    const auto f = temp / "F";
    // Data sources carry no path and are passed through unchanged, in the position they were
    // given.
    const auto data = ImportSource::data("bytes", "pasted image");
    // b.png given, then F, which has it, another name of F/a.png and b.png by another path.
    auto takenOnce = picturesOfF(f, "F");
    // b.png was given on its own before F, so it moves to the front without a folder name. The
    // other three sources that reach a picture already taken make up the repeat count.
    std::erase(takenOnce.sources, ImportSource::file(f / "b.png", "F"));
    takenOnce.sources.insert(takenOnce.sources.begin(), ImportSource::file(f / "b.png"));
    takenOnce.repeated = 3;
    struct Case {
        const char* what;
        std::vector<ImportSource> given;
        ImportFileCollector::Result expected;
    };
    // In the trailing-separator case the picture's path keeps the given spelling, empty last part
    // included, while the folder is named "x". In the L case, "again" and "pictures" both lead to
    // F/x, so only "again" is read, and the loop adds nothing.
    const Case cases[] = {
        {"a folder", {ImportSource::file(f)}, picturesOfF(f, "F")},
        {"a path ending in a separator names the folder all the same",
         {ImportSource::file(temp.path() / "F" / "x" / "")},
         {{ImportSource::file(temp.path() / "F" / "x" / "" / "c.png", "x")}, 0, {"x"}, {}, {}}},
        {"an empty folder is named", {ImportSource::file(temp / "E")}, {{}, 0, {"E"}, {}, {}}},
        {"links to files, files that are no picture and data given directly are passed on in order",
         {ImportSource::file(f / "link.png"), data, ImportSource::file(f / "notes.txt")},
         {{ImportSource::file(f / "link.png"), data, ImportSource::file(f / "notes.txt")}, 0, {}, {}, {}}},
        {"a link to a folder is the folder, named as given",
         {ImportSource::file(temp / "FolderLink")},
         picturesOfF(temp / "FolderLink", "FolderLink")},
        {"links to folders inside a folder are followed, each folder read once",
         {ImportSource::file(temp / "L")},
         {{ImportSource::file(temp / "L" / "again" / "c.png", "L/again")}, 0, {"L"}, {}, {}}},
        {"a folder given again, by a link to it or inside a folder given, is read and named once",
         {ImportSource::file(f), ImportSource::file(temp / "FolderLink"), ImportSource::file(f / "x"),
          ImportSource::file(temp / "F" / ".." / "F")},
         picturesOfF(f, "F")},
        {"a picture given again, by another name or inside a folder given, is taken once",
         {ImportSource::file(f / "b.png"), ImportSource::file(f), ImportSource::file(temp / "hard.png"),
          ImportSource::file(temp / "F" / "." / "b.png")},
         takenOnce},
        {"a missing file is passed on",
         {ImportSource::file(temp / "gone.png")},
         {{ImportSource::file(temp / "gone.png")}, 0, {}, {}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(collect(c.given), c.expected) << c.what;
}

TEST_F(ImportFileCollectorTests, AFolderThatCannotBeListedIsNamedWithTheReason) {
    // A process running as root can list folders with no permissions, so the test cannot make the
    // error happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
    const auto locked = temp / "Locked";
    test::writePicture(locked / "a.png");
    // A folder read but for one of its folders: its pictures are taken all the same.
    const auto f = temp / "F";
    test::writePicture(f / "Private" / "d.png");
    // Permissions are restored right after collect, before any assertion can end the test, so the
    // temporary folder is never left locked.
    for (const auto& folder : {locked, f / "Private"})
        fs::permissions(folder, fs::perms::none);
    const auto result = collect({ImportSource::file(locked), ImportSource::file(f)});
    for (const auto& folder : {locked, f / "Private"})
        fs::permissions(folder, fs::perms::owner_all);
    // Locked is still named among the folders even though nothing in it could be read.
    EXPECT_EQ(result.folderNames, (QStringList{"Locked", "F"}));
    // The six pictures are F's own. Neither Locked nor F/Private adds any.
    EXPECT_EQ(result.sources.size(), 6u);
    const QStringList unreadable{"Locked", "F/Private"};
    ASSERT_EQ(result.unreadable.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Unreadable folders are named relative to the folder given, so the locked subfolder reads
        // "F/Private".
        EXPECT_EQ(result.unreadable[i].name, unreadable[static_cast<qsizetype>(i)]);
        EXPECT_EQ(result.unreadable[i].error, std::errc::permission_denied);
    }
}

TEST_F(ImportFileCollectorTests, FoldersAndLinksToThemAreFolders) {
    EXPECT_TRUE(ImportFileCollector::isFolder(temp / "F"));
    EXPECT_TRUE(ImportFileCollector::isFolder(temp / "FolderLink"));
    EXPECT_FALSE(ImportFileCollector::isFolder(temp / "F" / "a.png"));
    // A path that does not exist is simply not a folder.
    EXPECT_FALSE(ImportFileCollector::isFolder(temp / "missing"));
}
