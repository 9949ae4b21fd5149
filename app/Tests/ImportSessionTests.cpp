/*
 * Tests ImportSession on its own, with no window. It covers loading sources into items, unique
 * naming against each other and against the names the document already has, and the brace prefix
 * that marks see-through Quake textures. It also covers shared or per-item options, removal and
 * selection, cancelling, full-size reads and previews, and conversion to lumps. Sessions come from
 * the fixtures in ImportFixtures.h, and the tests wait on the futures that load, loadFullImage,
 * renderPreview and convertAll return.
 */
#include "Document/DocumentModel.h"
#include "Import/ImportFileCollector.h"
#include "Import/ImportSession.h"
#include "ImportFixtures.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace texelforge;
using radidu::UUID;
using test::itemNames;
namespace fs = std::filesystem;

namespace {

// Each test gets a temporary folder for the pictures it writes.
struct ImportSessionTests : ::testing::Test {
    test::TempFolder temp;

    // Runs before temp is destroyed, so reads still queued on the background queue and their
    // posted results finish while the test's files exist.
    void TearDown() override { test::settle(); }

    // Writes a width × height picture under the folder and returns it as a file source; an alpha
    // below 255 is given to every pixel alike.
    ImportSource picture(const std::string& name, int alpha = 255, int width = 16, int height = 16) {
        return ImportSource::file(
            test::writePicture(temp / name, test::picture(width, height, QColor(120, 80, 40), alpha)));
    }

    // Fails the test when the future from load has not finished within 20 s; the optional
    // fixedName is passed on to load.
    static void load(ImportSession& session, std::vector<ImportSource> sources,
                     std::optional<std::string> fixedName = std::nullopt) {
        ASSERT_TRUE(test::waitFor(session.load(std::move(sources), std::move(fixedName))));
    }

    // Selects by position; index must be below items().size().
    static void select(ImportSession& session, std::size_t index) {
        session.setSelectedID(session.items()[index].id);
    }
};

} // namespace

TEST_F(ImportSessionTests, PicturesAreNamedByTheirFilesUniquelyAndSeeThroughByTheirGame) {
    // Each case gives the game, the pictures as file name and alpha, the names the document
    // already has, and then the expected name and nameBeforeTransparency of each item, in order.
    struct Case {
        const char* what;
        std::string game;
        std::vector<std::pair<std::string, int>> pictures; // file name and alpha
        std::unordered_set<std::string> existing;
        std::vector<std::string> names;
        std::vector<std::optional<std::string>> before;
    };
    // Worked: alpha 100 makes glass.png see-through, so under Quake it becomes "{glass" and keeps
    // "glass" as its name before. Alpha 200 is only half-clear and stays "glass", and Hexen II
    // adds no brace. In the last case the first picture takes "glass", so the second's name before
    // becomes "glass_1" while "{glass" itself is free.
    const Case cases[] = {
        {"one name in two letter cases",
         "quake",
         {{"Brick.png", 255}, {"brick.jpg", 255}},
         {},
         {"brick", "brick_1"},
         {std::nullopt, std::nullopt}},
        {"a name the WAD has", "quake", {{"wall.png", 255}}, {"wall"}, {"wall_1"}, {std::nullopt}},
        {"see-through pixels in Quake", "quake", {{"glass.png", 100}}, {}, {"{glass"}, {"glass"}},
        {"only half-clear pixels", "quake", {{"glass.png", 200}}, {}, {"glass"}, {std::nullopt}},
        {"Hexen II marks no names", "hexen2", {{"glass.png", 100}}, {}, {"glass"}, {std::nullopt}},
        {"the name before is unique too",
         "quake",
         {{"Glass.png", 255}, {"glass.png", 100}},
         {},
         {"glass", "{glass"},
         {std::nullopt, "glass_1"}},
    };
    for (const auto& c : cases) {
        std::vector<ImportSource> sources;
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            // Each picture in a folder of its own, since two names may differ only in case.
            const auto& [name, alpha] = c.pictures[i];
            // For example "0/Brick.png" and "1/brick.jpg".
            sources.push_back(picture(std::to_string(i) + "/" + name, alpha));
        }
        auto session = test::session(c.game, c.existing);
        load(*session, sources);
        EXPECT_EQ(itemNames(*session), c.names) << c.what;
        for (std::size_t i = 0; i < session->items().size(); ++i)
            EXPECT_EQ(session->items()[i].nameBeforeTransparency, c.before[i]) << c.what << " " << i;
        // The first item is selected once loading ends.
        EXPECT_EQ(session->selectedID(), session->items().front().id) << c.what;
        EXPECT_FALSE(session->isLoading()) << c.what;
    }

    // Alpha 200 on every pixel gives hasAlpha but no fully clear pixel, so the item cannot be made
    // see-through.
    auto halfClear = test::session();
    load(*halfClear, {picture("half.png", 200)});
    const auto& item = halfClear->items().front();
    EXPECT_TRUE(item.hasAlpha);
    EXPECT_FALSE(item.hasTransparentPixels);
    EXPECT_FALSE(halfClear->canBeTransparent(item));
}

TEST_F(ImportSessionTests, TurningTransparencyOffBringsBackTheNameEvenWhenTaken) {
    auto session = test::session();
    load(*session, {picture("glass.png", 100), picture("other.png")});
    // Per-item settings from here on, so updateOptions below changes only the selected item.
    session->setUseSameSettingsForAll(false);
    ASSERT_EQ(itemNames(*session), (std::vector<std::string>{"{glass", "other"}));
    // The second item takes "glass", the very name the first would go back to.
    session->setName("glass", session->items()[1].id);
    select(*session, 0);
    EXPECT_TRUE(session->canBeTransparent(session->items()[0]));
    // Turning transparency off brings back "glass" although it is taken. The clash is not renamed
    // away to "glass_1"; nameProblem reports it instead, and that blocks canImport.
    session->updateOptions([](radidu::ImportOptions& options) { options.transparency = false; });
    EXPECT_EQ(itemNames(*session), (std::vector<std::string>{"glass", "glass"}));
    EXPECT_FALSE(session->items()[0].nameBeforeTransparency);
    EXPECT_EQ(session->nameProblem(session->items()[0]), "This name is already used.");
    EXPECT_FALSE(session->canImport());

    // On again: the see-through name, unique among the others.
    session->updateOptions([](radidu::ImportOptions& options) { options.transparency = true; });
    // The brace makes the two names differ again, so importing is allowed once more.
    EXPECT_EQ(itemNames(*session), (std::vector<std::string>{"{glass", "glass"}));
    EXPECT_TRUE(session->canImport());

    // A rename forgets the name before: turning transparency off keeps the new name.
    session->setName("{window", session->items()[0].id);
    session->updateOptions([](radidu::ImportOptions& options) { options.transparency = false; });
    EXPECT_EQ(session->items()[0].name, "{window");

    // An empty name has a problem message of its own.
    session->setName("", session->items()[0].id);
    EXPECT_EQ(session->nameProblem(session->items()[0]), "The name is empty.");
}

TEST_F(ImportSessionTests, TheSameSettingsForAllCopyTheSelectedItemsWholeOptions) {
    auto session = test::session();
    load(*session, {picture("a.png"), picture("b.png"), picture("glass.png", 100)});
    // Dithering is set on the first item alone, so that its options differ from the others'.
    session->setUseSameSettingsForAll(false);
    session->updateOptions(
        [](radidu::ImportOptions& options) { options.dither = radidu::DitherMethod::ordered; });
    ASSERT_EQ(session->items()[0].options.dither, radidu::DitherMethod::ordered);

    // Back to shared settings with the second item selected. The update starts from the second
    // item's options, which are plain defaults, so the first item's ordered dithering is
    // overwritten; that is why expected keeps the default dither.
    session->setUseSameSettingsForAll(true);
    select(*session, 1);
    // The spy is made after the selection change, so it counts only the update.
    QSignalSpy changed(session.get(), &ImportSession::itemsChanged);
    session->updateOptions([](radidu::ImportOptions& options) {
        options.maxDimension = 256;
        options.transparency = false;
    });
    radidu::ImportOptions expected;
    expected.maxDimension = 256;
    expected.transparency = false;
    for (const auto& item : session->items())
        EXPECT_EQ(item.options, expected) << item.name;
    // Transparency off reaches "glass" as well, since every item takes the whole options, and
    // drops its brace.
    EXPECT_EQ(itemNames(*session), (std::vector<std::string>{"a", "b", "glass"}));
    // One itemsChanged for the whole update, not one for each item.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ImportSessionTests, AReplacementKeepsTheTexturesNameAsGiven) {
    // A default-made UUID stands as the replaced texture's id.
    const UUID replaced;
    for (const auto& [name, seeThrough] :
         std::vector<std::pair<std::string, bool>>{{"{fence", true}, {"fence", false}}) {
        // Both names exist in the document already, yet the fixed name given to load is used as
        // given: it is neither made unique nor reported as a problem.
        auto session = test::session("quake", {"{fence", "fence"}, ImportSession::Purpose::replace(replaced));
        load(*session, {picture("Some Picture.png", 50)}, name);
        ASSERT_EQ(itemNames(*session), std::vector<std::string>{name});
        const auto& item = session->items().front();
        EXPECT_FALSE(item.nameBeforeTransparency) << name;
        EXPECT_FALSE(session->nameProblem(item)) << name;
        EXPECT_TRUE(session->canImport()) << name;
        // Alpha 50 makes the picture see-through, but canBeTransparent follows the given name and
        // is true only for "{fence".
        EXPECT_EQ(session->canBeTransparent(item), seeThrough) << name;
    }
}

TEST_F(ImportSessionTests, TheLastItemStaysAndARemovedSelectionMovesOn) {
    auto session = test::session();
    load(*session, {picture("a.png"), picture("b.png"), picture("c.png")});
    const auto a = session->items()[0].id;
    const auto b = session->items()[1].id;
    const auto c = session->items()[2].id;
    session->setSelectedID(b);
    // Removing the selected item selects the one that took its place.
    session->remove(b);
    EXPECT_EQ(session->selectedID(), c);
    // With no item after it, the selection moves to the one before.
    session->remove(c);
    EXPECT_EQ(session->selectedID(), a);
    // The last remaining item is not removed.
    session->remove(a);
    EXPECT_EQ(itemNames(*session), std::vector<std::string>{"a"});
    // An id that no item has changes nothing.
    session->remove(UUID());
    EXPECT_EQ(session->items().size(), 1u);
}

TEST_F(ImportSessionTests, ReadingCountsEverySourceAndNamesTheUnreadable) {
    // A file with a picture's extension but no picture in it.
    test::writeFile(temp / "broken.png", std::string("no picture"));
    auto session = test::session();
    QSignalSpy loading(session.get(), &ImportSession::loadingChanged);
    load(*session, {picture("good.png"), ImportSource::file(temp / "broken.png")});
    EXPECT_EQ(itemNames(*session), std::vector<std::string>{"good"});
    // Failed sources are reported by file name only.
    EXPECT_EQ(session->failedSources(), QStringList{"broken.png"});
    EXPECT_TRUE(session->tooLargeSources().isEmpty());
    // The unreadable source counts as loaded as well.
    EXPECT_EQ(session->loadedCount(), 2);
    EXPECT_EQ(session->totalCount(), 2);
    // The total, each source, the end.
    EXPECT_EQ(loading.count(), 4);

    // Larger than the decode limit: read at 4096 pixels, but the item keeps the stored size.
    auto wide = test::session();
    // 10000 wide is more than the 4096-pixel decode limit.
    load(*wide, {picture("wide.png", 255, 10000, 16)});
    ASSERT_EQ(wide->items().size(), 1u);
    const auto& item = wide->items().front();
    EXPECT_EQ(item.width, 10000);
    EXPECT_EQ(item.height, 16);
    ASSERT_TRUE(item.thumbnail);
    // The thumbnail is scaled down to 96 wide.
    EXPECT_EQ(item.thumbnail->width(), 96);
    EXPECT_TRUE(wide->canImport());
    // Scaling could bring 10000 within bounds, but keepSize keeps 10000 as it is, and that cannot
    // be imported.
    wide->updateOptions(
        [](radidu::ImportOptions& options) { options.sizeMode = radidu::SizeMode::keepSize; });
    EXPECT_FALSE(wide->canImport());

    // Nothing to read: done at once.
    auto empty = test::session();
    // An empty source list returns a future that has already finished and leaves nothing selected.
    const auto done = empty->load({});
    EXPECT_TRUE(done.isFinished());
    EXPECT_TRUE(empty->items().empty());
    EXPECT_FALSE(empty->selectedID());
    EXPECT_FALSE(empty->isLoading());
    EXPECT_FALSE(empty->canImport());
}

TEST_F(ImportSessionTests, PicturesWithMorePixelsThanAnyIsReadWithAreNamedAsTooLarge) {
    // 16384 × 16384 is just within what any picture is decoded with: this one fails for holding no pixels.
    test::writeFile(temp / "bound.png", test::declaredOnlyPNG(16384, 16384).toStdString());
    // One pixel wider than the bound, so it counts as too large; so does the 40000 × 40000 pasted
    // data, which is named by its label "pasted".
    test::writeFile(temp / "wide.png", test::declaredOnlyPNG(16385, 16384).toStdString());
    auto session = test::session();
    load(*session,
         {ImportSource::file(temp / "wide.png"), picture("good.png"), ImportSource::file(temp / "bound.png"),
          ImportSource::data(test::declaredOnlyPNG(40000, 40000), QStringLiteral("pasted"))});
    EXPECT_EQ(itemNames(*session), std::vector<std::string>{"good"});
    // The too-large sources appear among the failed ones too, in source order, and tooLargeSources
    // picks those out.
    EXPECT_EQ(session->failedSources(), (QStringList{"wide.png", "bound.png", "pasted"}));
    EXPECT_EQ(session->tooLargeSources(), (QStringList{"wide.png", "pasted"}));
}

TEST_F(ImportSessionTests, CancellingWhileReadingChangesNothing) {
    std::vector<ImportSource> sources;
    for (int i = 0; i < 12; ++i)
        sources.push_back(picture("p" + std::to_string(i) + ".png"));
    auto session = test::session();
    // startLoading returns without waiting, so the cancel lands while reads are still under way.
    session->startLoading(sources);
    session->cancel();
    test::settle();
    EXPECT_TRUE(session->isCancelled());
    EXPECT_TRUE(session->items().empty());
    // Even after settle, isLoading still reads true and fewer than all twelve are counted: a
    // cancelled load does not run on to its end.
    EXPECT_TRUE(session->isLoading());
    EXPECT_LT(session->loadedCount(), 12);

    // A session that goes while it reads hears nothing more; its load ends as cancelled.
    auto gone = test::session();
    const auto load = gone->load(sources);
    // The last reference is dropped while the reads are still running.
    gone.reset();
    test::settle();
    EXPECT_TRUE(load.isCanceled());
    EXPECT_TRUE(load.isFinished());
}

TEST_F(ImportSessionTests, TheSelectedPictureIsReadInFullAndItsPreviewDrawn) {
    auto session = test::session();
    load(*session, {picture("a.png", 255, 64, 32), picture("b.png")});
    const auto a = session->items()[0].id;
    // The first item is selected after load, so the session keeps this read as fullImage.
    const auto full = session->loadFullImage(a);
    ASSERT_TRUE(test::waitFor(full));
    ASSERT_TRUE(full.result());
    EXPECT_EQ(full.result()->rgba->width, 64);
    ASSERT_TRUE(session->fullImage());
    EXPECT_EQ(session->fullImage()->id, a);

    // The preview is drawn at the picture's own size, 64 × 32, and the colours it uses are
    // counted.
    ASSERT_TRUE(test::waitFor(session->renderPreview(a)));
    const auto& item = session->items()[0];
    ASSERT_TRUE(item.preview);
    EXPECT_EQ(item.preview->size(), QSize(64, 32));
    ASSERT_TRUE(item.previewColors);
    EXPECT_GT(*item.previewColors, 0);

    // A render cancelled by a newer one leaves the item alone.
    const auto b = session->items()[1].id;
    auto stale = session->renderPreview(b);
    // This render is cancelled before it can finish.
    stale.cancel();
    test::settle();
    EXPECT_FALSE(session->items()[1].preview);
    // A picture read for an item no longer selected is handed back but not kept.
    session->setSelectedID(a);
    const auto other = session->loadFullImage(b);
    ASSERT_TRUE(test::waitFor(other));
    EXPECT_TRUE(other.result());
    EXPECT_EQ(session->fullImage()->id, a);
}

TEST_F(ImportSessionTests, ASessionRemovesItsTemporaryFolderButNoLinkedFiles) {
    const auto outside = test::writePicture(temp / "outside" / "keep.png");
    // The session is given this folder as its own temporary folder, and a link inside it points to
    // a folder outside.
    const auto folder = temp / "TexelforgeDrop-1";
    test::writePicture(folder / "a.png");
    fs::create_symlink(outside.parent_path(), folder / "link");
    {
        auto session = test::session("quake", {}, ImportSession::Purpose::add(), {}, folder);
        load(*session, {ImportSource::file(folder / "a.png")});
    }
    // symlink_status checks the folder itself without following links: the folder is gone, while
    // the linked folder and its picture remain.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::exists(outside));
}

// The import as the command-line actions run it: no window, no document, just the session.
TEST_F(ImportSessionTests, AWindowlessSessionConvertsRealPictures) {
    // TEXELFORGE_SHARED_DATA is a string literal joined to the path; the test is skipped when the
    // shared pictures are absent.
    const fs::path folder = TEXELFORGE_SHARED_DATA "/images/lq_tech";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no shared pictures at " << folder;
    auto collected =
        ImportFileCollector::collect({ImportSource::file(folder)}, DocumentModel::importableTypes());
    ASSERT_GE(collected.sources.size(), 8u);
    // Only the first eight collected sources are read and converted.
    collected.sources.resize(8);
    auto session = test::session();
    load(*session, collected.sources);
    ASSERT_EQ(session->items().size(), 8u);
    EXPECT_TRUE(session->failedSources().isEmpty());
    // folder holds the name of the folder the source came from.
    EXPECT_EQ(session->items().front().folder, "lq_tech");
    const auto converted = session->convertAll();
    ASSERT_TRUE(test::waitFor(converted));
    const auto lumps = converted.result();
    ASSERT_TRUE(lumps);
    ASSERT_EQ(lumps->size(), 8u);
    for (std::size_t i = 0; i < lumps->size(); ++i) {
        const auto& lump = (*lumps)[i];
        EXPECT_EQ(lump.name(), session->items()[i].name);
        ASSERT_TRUE(lump.mipTexture());
        // Every lump has four mip levels and a width that is a multiple of 16.
        EXPECT_EQ(lump.mipTexture()->mips.size(), 4u);
        EXPECT_EQ(lump.mipTexture()->width() % 16, 0) << lump.name();
    }
    EXPECT_EQ(session->convertedCount(), 8);
    EXPECT_FALSE(session->isConverting());
}

TEST_F(ImportSessionTests, ReadingAndConvertingInOneGivesWhatLoadingThenConvertingGives) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> pictures; // file name and alpha; a negative alpha: unreadable
    };
    const Case cases[] = {
        {"plain names", {{"brick.png", 255}, {"stone.png", 255}, {"wood.png", 200}}},
        // The unreadable one takes no name, so "brick" goes to the one after it, not "brick_1".
        {"an unreadable picture before one of its name", {{"brick.png", -1}, {"Brick.png", 255}, {"a.png", 255}}},
        // Only when read does the see-through one turn out to be "{glass".
        {"a see-through name", {{"glass.png", 255}, {"Glass.png", 100}, {"pane.png", 100}}},
    };
    // Turns lumps into name and first-mip pixel pairs, in order, so the two paths can be compared.
    const auto contentOf = [](const std::vector<radidu::Lump>& lumps) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> content;
        for (const auto& lump : lumps)
            content.emplace_back(lump.name(), *lump.mipTexture()->mips[0].pixelArray());
        return content;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ImportSource> sources;
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            const auto& [name, alpha] = c.pictures[i];
            const auto path = std::to_string(i) + "/" + name;
            // A negative alpha writes a file that holds no picture.
            if (alpha < 0) {
                fs::create_directories((temp / path).parent_path());
                test::writeFile(temp / path, std::string("no picture"));
                sources.push_back(ImportSource::file(temp / path));
            } else {
                sources.push_back(picture(path, alpha));
            }
        }
        auto twoSteps = test::session("quake");
        load(*twoSteps, sources);
        const auto converted = twoSteps->convertAll();
        ASSERT_TRUE(test::waitFor(converted));

        auto oneStep = test::session("quake");
        // loadAndConvertAll reads and converts in one call; its lumps, names and failed sources
        // must match the two-step path.
        const auto both = oneStep->loadAndConvertAll(sources);
        ASSERT_TRUE(test::waitFor(both));
        ASSERT_TRUE(converted.result() && both.result());
        EXPECT_EQ(contentOf(*both.result()), contentOf(*converted.result()));
        EXPECT_EQ(itemNames(*oneStep), itemNames(*twoSteps));
        EXPECT_EQ(oneStep->failedSources(), twoSteps->failedSources());
        EXPECT_FALSE(oneStep->isLoading());
        EXPECT_FALSE(oneStep->isConverting());
    }
}

TEST_F(ImportSessionTests, ImportingIsAllowedExactlyWhenNoItemHasANameProblem) {
    auto session = test::session("quake", {"wall"});
    load(*session, {picture("a.png"), picture("b.png"), picture("c.png")});
    // True when canImport agrees with whether any item has a name problem.
    const auto agrees = [&] {
        const bool problems =
            std::any_of(session->items().begin(), session->items().end(),
                        [&](const auto& item) { return session->nameProblem(item).has_value(); });
        return session->canImport() == !problems;
    };
    const auto b = session->items()[1].id;
    // Each name is set on the middle item, and agreement is checked after every change, whatever
    // problem the name brings.
    for (const std::string name : {"b", "A", "WALL", "name_far_too_long", "", "b2"}) {
        session->setName(name, b);
        EXPECT_TRUE(agrees()) << name;
    }
    // "b2" leaves no item with a problem.
    EXPECT_TRUE(session->canImport());
    session->setName("A", b);
    // "A" against the first item's "a": names clash whatever their letter case.
    EXPECT_FALSE(session->canImport());
}
