/*
 * Tests for choosing, remembering, finding again and loading the wall drawn behind a liquid or
 * decal in the quick-look preview. The fixture writes real WAD files into a temporary folder and
 * shows a WAD with a liquid selected and liquid opacity on. The tests then drive the controller
 * through setBackground, findBackground, setModel and show, and check what it lists, loads and
 * remembers. Reads run on the user-initiated work queue and are applied through posted events, so
 * tests call finishReads before checking results. Several tests swap the file reader with
 * setBackgroundReaderForTesting, either to count reads or to hold a read open.
 */
#include "QuickLookFixtures.h"
#include "WADFixtures.h"

#include "Platform/FileBookmark.h"
#include "Platform/Text.h"
#include "Preview/BackgroundFinder.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QUndoStack>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

using namespace texelforge;
using radidu::Lump;
using test::mipmapped;
using test::texture;

namespace fs = std::filesystem;

namespace {

// A reference with neither path nor bookmark stands for a wall of the shown WAD: setBackground
// resolves it against the shown document, and BackgroundFinder::locate returns nothing for it.
BackgroundReference shownWAD(const QString& name) {
    return {name, std::nullopt, std::nullopt};
}

// The bookmark is made only when asked, so a reference can carry just a path. The "without a
// bookmark yet" case relies on this.
BackgroundReference onDisk(const QString& name, const fs::path& file, bool bookmarked = true) {
    return {name, Text::fromPath(file), bookmarked ? FileBookmark::make(file) : std::nullopt};
}

struct QuickLookBackgroundTest : test::QuickLookTest {
    // A WAD file on disk holding walls of these names, 16 × 16.
    fs::path wadFile(const std::string& name, const std::vector<std::string>& walls, int seed = 1) {
        std::vector<Lump> lumps;
        for (const auto& wall : walls)
            lumps.push_back(mipmapped(wall, 16, {static_cast<std::uint8_t>(seed)}));
        const auto file = temp.path() / name;
        // Test names carry subfolders such as "round1/wads/walls.wad", so the parent folders must
        // exist before the WAD is written.
        fs::create_directories(file.parent_path());
        // The "quake" profile given here is the one a disk read reports back, as checked by
        // profile()->id().
        test::writeWAD(file, radidu::TextureContainer(std::move(lumps), "wad2", "quake"));
        return file;
    }

    // A shown WAD with a liquid selected and its opacity on, so that a background belongs under it.
    DocumentModel& liquidShown(const fs::path& file = {}) {
        auto& model = add({mipmapped("*water", 16), mipmapped("floor", 16), mipmapped("Floor2", 16)});
        // A file URL is set only when given. Without one, the document has no key to remember
        // backgrounds under.
        if (!file.empty()) model.setFileURL(file);
        select(model, "*water");
        controller->setModel(&model);
        // Without liquid alpha shown, nothing is drawn behind the liquid.
        controller->setShowsLiquidAlpha(true);
        return model;
    }

    // Lets the background reads end and applies what they found.
    static void finishReads() {
        // The order matters. Waiting only finishes the reads; their results reach the controller
        // as posted events, and these are applied only by sendPostedEvents.
        WorkQueues::userInitiated().waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    static void setModified(const fs::path& file, std::chrono::seconds later) {
        // The modification time is moved forward while the bytes stay the same, so only change
        // detection by time can make the controller read the file again.
        fs::last_write_time(file, fs::last_write_time(file) + later);
    }
};

} // namespace

// References and what is remembered

TEST_F(QuickLookBackgroundTest, ReferencesAreEqualByNameIgnoringCaseAndExactPath) {
    // The cases fit this rule: the name matches ignoring case, the bookmark is ignored, and the
    // path must match exactly. "A.wad", "./a.wad" and no path all differ.
    const BackgroundReference a{"Floor", QStringLiteral("/w/a.wad"), QByteArray("one")};
    struct Case {
        BackgroundReference other;
        bool equal;
    };
    const Case cases[] = {
        {{"FLOOR", QStringLiteral("/w/a.wad"), QByteArray("two")}, true},
        {{"floor", QStringLiteral("/w/a.wad"), std::nullopt}, true},
        {{"floor", QStringLiteral("/w/A.wad"), std::nullopt}, false},
        {{"floor", QStringLiteral("/w/./a.wad"), std::nullopt}, false},
        {{"floor", std::nullopt, std::nullopt}, false},
        {{"floor2", QStringLiteral("/w/a.wad"), std::nullopt}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a == c.other, c.equal) << c.other.name.toStdString();
        if (c.equal) {
            // Equal references must hash alike, or lookups in hashed containers would miss them.
            EXPECT_EQ(a.hashValue(), c.other.hashValue());
        }
    }

    // Round trip through compact JSON text, keeping name, path and bookmark.
    const auto json = QJsonDocument(a.toJSON()).toJson(QJsonDocument::Compact);
    const auto back = BackgroundReference::fromJSON(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, a.name);
    EXPECT_EQ(back->path, a.path);
    EXPECT_EQ(back->bookmark, a.bookmark);
    // A reference without path or bookmark writes only its name. An object without a name does not
    // decode.
    EXPECT_EQ(shownWAD("x").toJSON(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}));
    EXPECT_FALSE(BackgroundReference::fromJSON(QJsonObject{{QStringLiteral("path"), QStringLiteral("/a")}}));

    // A memory without "recent" does not decode.
    EXPECT_FALSE(BackgroundFinder::Saved::fromJSON(R"({"current":{"name":"a"}})"));
    // The unknown key "x" is ignored. With no "current" key, current comes back empty.
    const auto saved = BackgroundFinder::Saved::fromJSON(R"({"recent":[{"name":"a"},{"name":"b","x":1}]})");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->current);
    EXPECT_EQ(saved->recent.size(), 2u);
}

// Trace: after a to e the list is e, d, c, b, a. Choosing "C" matches "c" ignoring case, drops it
// and puts "C" in front: C, e, d, b, a. Then "f" pushes out the oldest, "a".
TEST_F(QuickLookBackgroundTest, TheRecentListHoldsFiveDistinctChoicesNewestFirst) {
    liquidShown(temp.path() / "shown.wad");
    for (const char* name : {"a", "b", "c", "d", "e"})
        controller->setBackground(shownWAD(name));
    controller->setBackground(shownWAD("C"));
    auto names = [this] {
        std::vector<std::string> result;
        for (const auto& reference : controller->recentBackgrounds())
            result.push_back(reference.name.toStdString());
        return result;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "e", "d", "b", "a"}));
    controller->setBackground(shownWAD("f"));
    EXPECT_EQ(names(), (std::vector<std::string>{"f", "C", "e", "d", "b"}));
    controller->setBackground(std::nullopt);
    EXPECT_FALSE(controller->background());
    EXPECT_EQ(names().size(), 5u) << "no background leaves the list alone";

    // Remembered for the file, and back with the next launch.
    auto& next = makeController();
    next.setModel(controller->model());
    next.setModel(models.front().get());
    EXPECT_EQ(next.recentBackgrounds(), controller->recentBackgrounds());
}

TEST_F(QuickLookBackgroundTest, TheOlderMemoryIsReadWhenTheNewOneHasNothingUsable) {
    const fs::path file = temp.path() / "shown.wad";
    // The older memory is a list of names keyed by file. The first name is the current choice and
    // the rest are recent ones, so an empty first name leaves "floor" and "Floor2" as the only
    // recents.
    controller->alphaBackgroundMemory().set(QStringList{"", "floor", "Floor2"}, file);
    liquidShown(file);
    EXPECT_FALSE(controller->background()) << "an empty first name is no current background";
    ASSERT_EQ(controller->recentBackgrounds().size(), 2u);
    EXPECT_EQ(controller->recentBackgrounds()[1].name, QStringLiteral("Floor2"));

    controller->setModel(nullptr);
    controller->alphaBackgroundMemory().set(QStringList{"floor", "Floor2"}, file);
    // This JSON has no "recent" key, so it does not decode, and the older list is used instead:
    // floor becomes current and Floor2 recent.
    controller->backgroundMemory().set(QByteArray(R"({"current":{"name":"x"}})"), file);
    controller->setModel(models.front().get());
    EXPECT_EQ(controller->background(), shownWAD("floor"));
    EXPECT_EQ(controller->recentBackgrounds(), std::vector{shownWAD("Floor2")});
    EXPECT_EQ(controller->backgroundMemory().value(file), QByteArray(R"({"current":{"name":"x"}})"))
        << "nothing is written back";

    controller->setModel(nullptr);
    EXPECT_FALSE(controller->background()) << "without a document there is no background";
    EXPECT_TRUE(controller->recentBackgrounds().empty());
}

// One document has no file, one other has a file and one is unsaved. Only the document with a file
// becomes a second group; the unsaved one is not offered.
TEST_F(QuickLookBackgroundTest, AWADWithoutAFileListsItsWallsAsThisWADAndRemembersNothing) {
    auto& model = add({mipmapped("*water", 16), mipmapped("wall10", 16), mipmapped("wall9", 16),
                       mipmapped("sky1", 16), mipmapped("{grate", 16)});
    const fs::path otherFile = wadFile("other.wad", {});
    auto& other = add({mipmapped("brick", 16)});
    other.setFileURL(otherFile);
    auto& unsaved = add({mipmapped("stone", 16)});
    (void)unsaved;
    select(model, "*water");
    controller->setModel(&model);

    const auto groups = controller->possibleBackgrounds();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, QStringLiteral("This WAD"));
    std::vector<std::string> names;
    for (const auto& entry : groups[0].references)
        names.push_back(entry.reference.name.toStdString());
    // The liquid "*water", "sky1" and "{grate" are left out. wall9 comes before wall10 because
    // numbers are compared by value, not character by character.
    EXPECT_EQ(names, (std::vector<std::string>{"wall9", "wall10"})) << "walls only, in numeric order";
    EXPECT_FALSE(groups[0].references[0].reference.path);
    EXPECT_EQ(groups[1].title, QStringLiteral("other.wad"));
    EXPECT_EQ(groups[1].references[0].reference.path, Text::fromPath(otherFile));
    EXPECT_TRUE(groups[1].references[0].reference.bookmark);

    controller->setBackground(groups[0].references[0].reference);
    // With no file behind the shown WAD, the choice writes nothing to the store.
    EXPECT_TRUE(store->value(QuickLookController::backgroundsKey).isNull());
}

// Finding a WAD file again

TEST_F(QuickLookBackgroundTest, AWADFileIsFoundAgainWhereverItWent) {
    // bookmarked says whether the reference carries a bookmark. found says whether locate should
    // succeed. refreshed says whether locate should hand back an updated reference for the new
    // place.
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> change;
        bool bookmarked;
        bool found;
        bool refreshed;
    };
    const auto same = [](const fs::path& file) { return file; };
    const auto renamed = [](const fs::path& file) {
        const auto to = file.parent_path() / "renamed.wad";
        fs::rename(file, to);
        return to;
    };
    const auto movedBeside = [](const fs::path& file) {
        const auto folder = file.parent_path().parent_path() / "elsewhere";
        fs::create_directories(folder);
        fs::rename(file, folder / file.filename());
        return folder / file.filename();
    };
    // Copying and renaming over the original puts a new file at the same path, as a safe save
    // does. The stored bookmark then no longer matches, so the reference is refreshed.
    const auto savedOver = [](const fs::path& file) {
        const auto staged = file.parent_path() / "staged";
        fs::copy_file(file, staged);
        fs::rename(staged, file);
        return file;
    };
    // These cases return an empty path because the file is expected not to be found.
    const auto deleted = [](const fs::path& file) {
        fs::remove(file);
        return fs::path();
    };
    const auto trashed = [](const fs::path& file) {
        // A ".Trash" folder beside the WADs counts as gone even though the file still exists
        // there.
        const auto trash = file.parent_path().parent_path() / ".Trash";
        fs::create_directories(trash);
        fs::rename(file, trash / file.filename());
        return fs::path();
    };
    const Case cases[] = {
        {"unchanged", same, true, true, false},
        {"renamed in its folder", renamed, true, true, true},
        {"moved to a folder beside", movedBeside, true, true, true},
        {"replaced by a save", savedOver, true, true, true},
        {"deleted", deleted, true, false, false},
        {"in a Trash folder", trashed, true, false, false},
        {"without a bookmark yet", same, false, true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Each round gets its own folder, so renames and moves from earlier rounds cannot collide.
        const fs::path file = wadFile("round" + std::to_string(++round) + "/wads/walls.wad", {"floor"});
        const auto reference = onDisk("floor", file, c.bookmarked);
        const fs::path expected = c.change(file);
        const auto located = BackgroundFinder::locate(reference);
        ASSERT_EQ(located.has_value(), c.found) << c.name;
        if (!located) continue;
        EXPECT_EQ(located->url, expected) << c.name;
        ASSERT_EQ(located->refreshed.has_value(), c.refreshed) << c.name;
        if (located->refreshed) {
            EXPECT_EQ(located->refreshed->path, Text::fromPath(expected)) << c.name;
            // The refreshed bookmark is the one made freshly for the new place.
            EXPECT_EQ(located->refreshed->bookmark, FileBookmark::make(expected)) << c.name;
        }
    }

    // Bytes that are no bookmark leave the path to find the file, and are kept.
    const fs::path file = wadFile("plain/walls.wad", {"floor"});
    // These bytes are no bookmark, so locate falls back to the path. Since it returns no refreshed
    // reference, the stored bytes stay as they were.
    const BackgroundReference broken{"floor", Text::fromPath(file), QByteArray("garbage")};
    const auto located = BackgroundFinder::locate(broken);
    ASSERT_TRUE(located);
    EXPECT_FALSE(located->refreshed);
    EXPECT_FALSE(BackgroundFinder::locate(shownWAD("floor")));
}

TEST_F(QuickLookBackgroundTest, TheUsersTrashCountsAsGone) {
    const QByteArray home = qgetenv("HOME");
    // HOME points at the temporary folder, so the Trash folder made under the generic data
    // location is a throwaway one. HOME is restored at the end.
    qputenv("HOME", QByteArray::fromStdString(temp.path().string()));
    const fs::path trash = Text::toPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) / "Trash";
    const fs::path file = trash / "files" / "walls.wad";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    EXPECT_TRUE(BackgroundFinder::isInTrash(file));
    // "Trashy" only shares a prefix with "Trash", and it is not treated as the trash.
    EXPECT_FALSE(BackgroundFinder::isInTrash(temp.path() / "Trashy" / "walls.wad"));
    qputenv("HOME", home);
}

// The controller's lookups

TEST_F(QuickLookBackgroundTest, AWallOfTheShownWADFollowsItsEditsAtOnce) {
    auto& model = liquidShown();
    QUndoStack undo;
    model.setUndoManager(&undo);
    // "FLOOR" finds "floor" in the shown WAD, because names match ignoring case.
    controller->setBackground(shownWAD("FLOOR"));
    ASSERT_TRUE(controller->currentBackground());
    EXPECT_EQ(controller->currentBackground()->lump.name(), "floor");
    EXPECT_FALSE(controller->isBackgroundMissing());

    // Deleting the lump makes the background missing at once, with no reason given. Undo brings it
    // back.
    model.deleteLumps({named(model, "floor").id()});
    EXPECT_TRUE(controller->isBackgroundMissing());
    EXPECT_FALSE(controller->missingBackgroundReason());
    undo.undo();
    EXPECT_FALSE(controller->isBackgroundMissing());
    ASSERT_TRUE(controller->currentBackground());
}

TEST_F(QuickLookBackgroundTest, AWallOfAnotherOpenWADIsTakenFromItsWindow) {
    const fs::path file = wadFile("open.wad", {"brick"});
    auto& other = add({mipmapped("brick", 16, {9})});
    other.setFileURL(file);
    liquidShown();
    int reads = 0;
    // This reader counts calls and finds nothing. A zero count shows the wall came from the open
    // window and not from disk.
    controller->setBackgroundReaderForTesting([&reads](const QString&, const fs::path&) {
        ++reads;
        return std::optional<ResolvedBackground>();
    });
    controller->setBackground(onDisk("brick", file));
    finishReads();
    EXPECT_EQ(reads, 0);
    ASSERT_TRUE(controller->currentBackground());
    // The open document's brick is built from different data than the file on disk, so equality
    // shows which one was taken.
    EXPECT_EQ(controller->currentBackground()->lump, named(other, "brick"));
    EXPECT_EQ(controller->currentBackground()->fileName, QStringLiteral("open.wad"));

    other.deleteLumps({named(other, "brick").id()});
    EXPECT_TRUE(controller->isBackgroundMissing());
}

TEST_F(QuickLookBackgroundTest, AWallOnDiskIsReadOnceAndAgainWhenItsFileChanges) {
    const fs::path file = wadFile("disk/walls.wad", {"floor"}, 3);
    liquidShown();
    std::atomic<int> reads = 0;
    // The reader runs on a worker thread, so the counter is atomic.
    controller->setBackgroundReaderForTesting([&reads](const QString& name, const fs::path& url) {
        ++reads;
        return BackgroundFinder::read(name, url);
    });
    controller->setBackground(onDisk("FLOOR", file));
    // A name differing only in case still matches the read in progress. The background is neither
    // current nor missing until the read ends.
    EXPECT_TRUE(controller->isReading(onDisk("floor", file)));
    EXPECT_FALSE(controller->currentBackground());
    EXPECT_FALSE(controller->isBackgroundMissing()) << "not missing while it is read";
    finishReads();
    ASSERT_TRUE(controller->currentBackground());
    EXPECT_EQ(controller->currentBackground()->fileName, QStringLiteral("walls.wad"));
    EXPECT_EQ(controller->currentBackground()->profile->id(), "quake");
    EXPECT_EQ(reads, 1);

    controller->findBackground();
    finishReads();
    EXPECT_EQ(reads, 1) << "an unchanged file is not read again";

    setModified(file, std::chrono::seconds(10));
    controller->findBackground();
    // A changed file drops the old wall at once, so nothing stale is drawn until the new read
    // ends.
    EXPECT_FALSE(controller->currentBackground()) << "no stale wall while it is read again";
    finishReads();
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(controller->currentBackground());

    // A texture the file no longer has.
    controller->setBackground(onDisk("gone", file));
    finishReads();
    EXPECT_EQ(controller->missingBackgroundReason(), MissingBackground::textureGone);
    EXPECT_TRUE(controller->isBackgroundMissing());
    fs::remove(file);
    controller->setBackground(onDisk("floor", file));
    // No finishReads is needed here: with the file gone, the wadGone reason is known straight
    // away.
    EXPECT_EQ(controller->missingBackgroundReason(), MissingBackground::wadGone);

    // Showing the document again forgets why, and looks again.
    wadFile("disk/walls.wad", {"floor"}, 3);
    // Showing the document again clears the reason and starts a new search. This succeeds because
    // the file has been written back.
    controller->show(*controller->model());
    EXPECT_FALSE(controller->missingBackgroundReason());
    finishReads();
    EXPECT_TRUE(controller->currentBackground());
}

TEST_F(QuickLookBackgroundTest, OnlyOneReadOfAFileRunsAtATime) {
    const fs::path file = wadFile("disk/walls.wad", {"floor"});
    liquidShown();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> reads = 0;
    // Each read blocks until release is set, so every findBackground call arrives while the first
    // read is still running. The shared future is copied into the lambda for the worker thread to
    // wait on.
    controller->setBackgroundReaderForTesting([&reads, released](const QString& name, const fs::path& url) {
        ++reads;
        released.wait();
        return BackgroundFinder::read(name, url);
    });
    controller->setBackground(onDisk("floor", file));
    for (int i = 0; i < 5; ++i)
        controller->findBackground();
    // Release must come before finishReads. Otherwise waitForDone would wait forever on the
    // blocked read.
    release.set_value();
    finishReads();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(controller->currentBackground());
    EXPECT_FALSE(controller->isReading(onDisk("floor", file)));
}

TEST_F(QuickLookBackgroundTest, AtMostSixWallsStayLoadedAndNeverTheChosenOneGoes) {
    liquidShown();
    std::vector<fs::path> files;
    for (int i = 0; i < 7; ++i)
        files.push_back(wadFile("many/w" + std::to_string(i) + ".wad", {"floor"}));
    // The chosen one is the first read, so any order of dropping could pick it.
    for (std::size_t i = 1; i < files.size(); ++i) {
        // Seven files are loaded in turn, one more than the six that are kept, so one must be
        // dropped. files[0], chosen last, must remain.
        controller->setBackground(onDisk("floor", files[i]));
        finishReads();
    }
    controller->setBackground(onDisk("floor", files[0]));
    finishReads();
    EXPECT_EQ(controller->loadedBackgrounds().size(), 6u);
    EXPECT_TRUE(controller->loadedBackgrounds().contains(onDisk("floor", files[0])));
    EXPECT_TRUE(controller->currentBackground());
}

TEST_F(QuickLookBackgroundTest, AMovedWADsNewPlaceIsStored) {
    const fs::path shownFile = temp.path() / "shown.wad";
    const fs::path file = wadFile("moving/walls.wad", {"floor"});
    liquidShown(shownFile);
    controller->setBackground(onDisk("floor", file));
    finishReads();
    const fs::path moved = file.parent_path() / "moved.wad";
    fs::rename(file, moved);
    // findBackground finds the renamed file through its bookmark. It updates the current
    // reference, the front of the recent list and the memory saved for the shown file, all without
    // a new read.
    controller->findBackground();
    ASSERT_TRUE(controller->background());
    EXPECT_EQ(controller->background()->path, Text::fromPath(moved));
    EXPECT_EQ(controller->recentBackgrounds().front().path, Text::fromPath(moved));
    EXPECT_TRUE(controller->currentBackground()) << "the loaded wall moved with its reference";
    const auto saved = BackgroundFinder::Saved::fromJSON(*controller->backgroundMemory().value(shownFile));
    ASSERT_TRUE(saved && saved->current);
    EXPECT_EQ(saved->current->path, Text::fromPath(moved));
}

// When and how a background is drawn

TEST_F(QuickLookBackgroundTest, DecalsAreLaidOutOverOddCountsOfWallTiles) {
    struct Case {
        std::int64_t decalWidth, decalHeight, wallWidth, wallHeight, minimum;
        std::int64_t columns, rows;
    };
    // The cases fit this rule: each count is the smallest odd number of wall tiles that covers the
    // decal, and never below minimum. For example, 40 over 16 gives 2.5, so 3; 20 over 16 gives 2,
    // raised to 3; 64 over 16 gives 4, raised to 5. A zero-size wall gives 1, or the minimum.
    const Case cases[] = {
        {40, 20, 16, 16, 1, 3, 3}, {64, 64, 16, 16, 1, 5, 5}, {16, 16, 64, 64, 1, 1, 1},
        {16, 16, 64, 64, 3, 3, 3}, {16, 16, 0, 0, 1, 1, 1},   {16, 16, 0, 0, 3, 3, 3},
        {48, 16, 16, 16, 1, 3, 1},
    };
    for (const auto& c : cases) {
        const auto layout = DecalLayout::over(c.decalWidth, c.decalHeight, c.wallWidth, c.wallHeight, c.minimum);
        EXPECT_EQ(layout.columns, c.columns) << c.decalWidth << "x" << c.decalHeight << " over " << c.wallWidth;
        EXPECT_EQ(layout.rows, c.rows) << c.decalWidth << "x" << c.decalHeight << " over " << c.wallWidth;
    }
}

TEST_F(QuickLookBackgroundTest, ADecalIsTiledOnlyOverItsWall) {
    radidu::Palette::Colors colors{};
    colors[255] = {90, 10, 10};
    auto& decals = add({texture("{blood", 40, 20, {1}, radidu::Palette(colors)),
                        texture("wall", 16, 16, {2}, radidu::Palette(colors))},
                       "halflife");
    decals.setFileURL(temp.path() / "decals.wad");
    select(decals, "{blood");
    controller->setModel(&decals);
    // Before see-through is turned on, a decal can neither tile nor offset, and it has no layout.
    ASSERT_TRUE(controller->isDecal());
    EXPECT_FALSE(controller->canTile());
    EXPECT_FALSE(controller->canOffset());
    EXPECT_FALSE(controller->decalLayout());

    controller->toggleSeeThroughBackground();
    EXPECT_TRUE(controller->canTile());
    // Without a wall, the decal is laid out over itself: one column and one row at its own 40 × 20
    // size.
    EXPECT_EQ(controller->decalLayout(), (DecalLayout{1, 1, 40, 20})) << "without a wall, over itself";
    controller->setBackground(shownWAD("wall"));
    // Over the 16 × 16 wall, the 40 × 20 decal gets 3 × 3 tiles, as in the layout test above.
    // Toggling tiling leaves the layout unchanged.
    EXPECT_EQ(controller->decalLayout(), (DecalLayout{3, 3, 16, 16}));
    controller->toggleTiled();
    EXPECT_EQ(controller->decalLayout(), (DecalLayout{3, 3, 16, 16}));

    const auto rendering = controller->backgroundRendering(decals, controller->currentBackground());
    EXPECT_TRUE(rendering.isDecalWAD());
    EXPECT_EQ(rendering.lighting()->look, texelforgekit::Lighting::Look::modern) << "Half-Life has no colormap";
}

TEST_F(QuickLookBackgroundTest, TheBackgroundIsLitAtThePreviewsLightEvenWithTheLightPreviewOff) {
    auto& model = liquidShown();
    model.setViewGamma(0.8);
    controller->setLighting({texelforgekit::Lighting::Look::software, 0.5});
    // The background uses the controller's lighting even while the light preview is off. Gamma
    // then comes from the document's view.
    const auto off = controller->backgroundRendering(model, std::nullopt);
    EXPECT_EQ(off.lighting(), (texelforgekit::Lighting{texelforgekit::Lighting::Look::software, 0.5}));
    EXPECT_EQ(off.gamma(), 0.8);
    controller->setShowsLight(true);
    controller->setPreviewGamma(0.6);
    // With the light preview on, the preview gamma is used instead of the view gamma.
    EXPECT_EQ(controller->backgroundRendering(model, std::nullopt).gamma(), 0.6);
    model.setViewGamma(1.0);
}
