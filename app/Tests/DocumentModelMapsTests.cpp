// The window model compared with maps: connecting, merging, re-reading, remembering and reconnecting,
// the watcher's re-reads, and the textures the maps use or lack.

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "MapFixtures.h"
#include "Maps/MapCommandTitles.h"
#include "Maps/MapWatcher.h"
#include "ModelFixtures.h"
#include "SharedData.h"
#include "TestSupport.h"

#include "RADIdu/Games/UnicodeText.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace texelforge;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// SetUp and TearDown reset document slots. TearDown also waits for the utility queue, so
// background map reads finish first, and it removes the remembered maps setting so one test's maps
// don't reconnect in another.
struct MapsTest : test::ModelTest {
    void SetUp() override { WADDocument::resetSlotsForTesting(); }
    void TearDown() override {
        WorkQueues::utility().waitForDone();
        test::ModelTest::TearDown();
        AppSettings::store().remove(QStringLiteral("mapsByFile"));
        WADDocument::resetSlotsForTesting();
    }

    // A fatal ASSERT inside this void helper returns only from the helper, so the calling test
    // carries on after a timeout.
    static void wait(const QFuture<void>& future) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    }

    // Each name becomes a 16-wide record with no third field. Writing the same name again
    // overwrites the map in place.
    fs::path bspMap(const std::string& name, const std::vector<std::string>& textures) {
        std::vector<test::MapTexture> records;
        for (const auto& texture : textures)
            records.push_back({texture, 16, std::nullopt});
        return test::writeBytes(temp / "maps" / name, test::bsp29(records));
    }

    // Pushes the modification time 10 s later, so a re-read sees a changed date even when the
    // rewrite kept the same timestamp.
    static void touch(const fs::path& file) { fs::last_write_time(file, fs::last_write_time(file) + 10s); }

    static std::vector<fs::path> urls(const DocumentModel& model) {
        std::vector<fs::path> result;
        for (const auto& map : model.connectedMaps())
            result.push_back(map.url);
        return result;
    }

    // Returns -1 when the category has no count. The step table uses -1 for "no count expected".
    static std::int64_t count(const DocumentModel& model, SidebarCategory category) {
        const auto found = model.counts().find(category);
        return found == model.counts().end() ? -1 : found->second;
    }
};

// Missing names in the order mapUsage lists them, or empty when no map usage exists.
std::vector<std::string> missingNames(const DocumentModel& model) {
    std::vector<std::string> names;
    if (model.mapUsage()) {
        for (const auto& missing : model.mapUsage()->missing)
            names.push_back(missing.name);
    }
    return names;
}

} // namespace

// Uses copies of a real WAD, BSP and .map from shared data. Comparing switches the category to
// usedByMaps. Used plus unused must equal the texture count, and the used lumps and visible lumps
// must both match the used count.
TEST_F(MapsTest, RealMapsCountEveryTextureOnceAndMissNamesTheWADLacks) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    fs::create_directories(temp / "tmp");
    const auto wad = temp / "lq_dev.wad";
    fs::copy_file(radidu::testing::sharedData("wad2/built_qpakman_librequake_lq_dev.wad"), wad);
    const auto bsp = temp / "b_bh10.bsp";
    fs::copy_file(radidu::testing::sharedData("bsp/compiled_librequake_b_bh10_q1.bsp"), bsp);
    const auto map = temp / "start.map";
    fs::copy_file(radidu::testing::sharedData("map/librequake_start.map"), map);

    DocumentModel model(std::make_shared<WADDocument>(WADDocument::ReadConfiguration{wad, temp / "tmp"}));
    model.setFileURL(wad);
    wait(model.compareWithMaps({bsp, map}));

    ASSERT_EQ(model.connectedMaps().size(), 2u);
    EXPECT_EQ(model.category(), SidebarCategory::usedByMaps);
    const auto used = count(model, SidebarCategory::usedByMaps);
    EXPECT_GT(used, 0);
    EXPECT_EQ(used + count(model, SidebarCategory::unusedByMaps), model.textureCount());
    EXPECT_EQ(static_cast<std::int64_t>(model.usedTextureLumps().size()), used);
    EXPECT_EQ(static_cast<std::int64_t>(model.visibleLumps().size()), used);

    // The names the maps use that the WAD lacks, once each, in the order the maps use them.
    std::set<std::string> inWAD;
    for (const auto& lump : model.container().lumps)
        inWAD.insert(radidu::UnicodeText::lowercased(lump.name()));
    std::vector<std::string> expected;
    std::set<std::string> seen;
    // The expected list is rebuilt from the maps' own name lists: each name is lowercased and
    // checked against the WAD, only its first sighting is kept, and it keeps the map's spelling.
    for (const auto& connected : model.connectedMaps()) {
        ASSERT_TRUE(connected.map) << connected.failure.value_or(QString()).toStdString();
        EXPECT_TRUE(connected.modified);
        for (const auto& name : connected.map->textureNames) {
            const auto key = radidu::UnicodeText::lowercased(name);
            if (!inWAD.contains(key) && seen.insert(key).second) expected.push_back(name);
        }
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(missingNames(model), expected);
    EXPECT_EQ(count(model, SidebarCategory::missingFromWAD), static_cast<std::int64_t>(expected.size()));
    // The second connected map, the .map file, lists WAD paths.
    EXPECT_FALSE(model.connectedMaps()[1].map->wadPaths.empty());
}

// The steps run in order on one model. After each step the test checks the connected map file
// names, the category, the used and missing counts, unused as the remainder of textureCount, and,
// where changes is set, how many connectedMapsChanged signals the step emitted.
TEST_F(MapsTest, MergesAndRereads) {
    struct Step {
        const char* what;
        std::function<void(DocumentModel&, MapsTest&)> act;
        std::vector<std::string> maps;
        SidebarCategory category;
        std::int64_t used;
        std::int64_t missing;
        // connectedMapsChanged emitted by the step, -1: not checked.
        int changes = -1;
    };
    // a uses wall and gone1, b uses floor, bad starts with bytes that are not a BSP29 map, and c
    // uses wall.
    const fs::path a = bspMap("a.bsp", {"wall", "gone1"});
    const fs::path b = bspMap("b.bsp", {"floor"});
    const fs::path bad = test::writeBytes(temp / "maps" / "bad.bsp", {'W', 'A', 'D', '2', 0, 0});
    const fs::path c = bspMap("c.bsp", {"wall"});
    const auto names = [](const DocumentModel& model) {
        std::vector<std::string> result;
        for (const auto& map : model.connectedMaps())
            result.push_back(map.url.filename().string());
        return result;
    };

    // First step traced: a and c both use wall, which matches WALL regardless of case, giving used
    // 1. gone1 is missing, giving missing 1. bad stays connected with a failure.
    const Step steps[] = {
        {"one unreadable of three connects all three and shows the used textures",
         [&](DocumentModel& model, MapsTest& t) { t.wait(model.compareWithMaps({a, bad, c})); },
         {"a.bsp", "bad.bsp", "c.bsp"}, SidebarCategory::usedByMaps, 1, 1},
        {"a map chosen again is replaced in place, a new one appended",
         [&](DocumentModel& model, MapsTest& t) {
             // a now uses wall, floor and gone2. Compared again, it keeps first place and b is
             // appended. Used becomes 2 (WALL and the texture floor; the opaque floor adds
             // nothing), and missing stays 1 because gone1 is replaced by gone2.
             t.bspMap("a.bsp", {"wall", "floor", "gone2"});
             t.wait(model.compareWithMaps({b, a}));
         },
         {"a.bsp", "bad.bsp", "c.bsp", "b.bsp"}, SidebarCategory::usedByMaps, 2, 1},
        {"a touched map is read again with equal counts",
         [&](DocumentModel& model, MapsTest& t) {
             // c's content is unchanged, so the counts stay the same, but its new date still makes
             // it re-read and emit one change.
             touch(c);
             t.wait(model.reloadChangedMaps());
         },
         {"a.bsp", "bad.bsp", "c.bsp", "b.bsp"}, SidebarCategory::usedByMaps, 2, 1, 1},
        {"a re-read with no date changed emits nothing",
         [&](DocumentModel& model, MapsTest& t) { t.wait(model.reloadChangedMaps()); },
         {"a.bsp", "bad.bsp", "c.bsp", "b.bsp"}, SidebarCategory::usedByMaps, 2, 1, 0},
        {"an equal list emits nothing",
         [&](DocumentModel& model, MapsTest&) { model.setConnectedMaps(model.connectedMaps()); },
         {"a.bsp", "bad.bsp", "c.bsp", "b.bsp"}, SidebarCategory::usedByMaps, 2, 1, 0},
        {"a map disconnected during a re-read stays gone",
         [&](DocumentModel& model, MapsTest& t) {
             t.bspMap("b.bsp", {"floor", "gone3"});
             touch(b);
             // b gains gone3 and is re-read. It is disconnected before that read finishes, so b
             // does not come back and gone3 is never counted as missing.
             const auto reread = model.reloadChangedMaps();
             model.disconnectMap(b);
             t.wait(reread);
         },
         {"a.bsp", "bad.bsp", "c.bsp"}, SidebarCategory::usedByMaps, 2, 1},
        {"an unreadable map that becomes readable is read again",
         [&](DocumentModel& model, MapsTest& t) {
             // bad becomes a real map using gone4, so missing rises to 2.
             t.bspMap("bad.bsp", {"gone4"});
             touch(bad);
             t.wait(model.reloadChangedMaps());
         },
         {"a.bsp", "bad.bsp", "c.bsp"}, SidebarCategory::usedByMaps, 2, 2},
        {"a deleted map gets its failure",
         [&](DocumentModel& model, MapsTest& t) {
             // Deleting c leaves it connected with a failure. Used stays 2 because a still uses
             // wall and floor.
             fs::remove(c);
             t.wait(model.reloadChangedMaps());
         },
         {"a.bsp", "bad.bsp", "c.bsp"}, SidebarCategory::usedByMaps, 2, 2},
        {"the last disconnect goes back to all",
         [&](DocumentModel& model, MapsTest&) {
             // After the last disconnect, the category returns to all and the map counts
             // disappear, which count reports as -1.
             model.disconnectMap(a);
             model.disconnectMap(bad);
             model.disconnectMap(c);
         },
         {}, SidebarCategory::all, -1, -1},
    };

    // WALL, floor and other are textures. The opaque lump shares the name floor but adds nothing
    // to the used count.
    auto model = this->model({test::texture("WALL", 16, 16), test::texture("floor", 16, 16),
                              test::texture("other", 16, 16), test::opaque("floor", 8)});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A new spy for each step, so changes counts only that step's signals.
        QSignalSpy changes(model.get(), &DocumentModel::connectedMapsChanged);
        step.act(*model, *this);
        EXPECT_EQ(names(*model), step.maps);
        EXPECT_EQ(model->category(), step.category);
        EXPECT_EQ(count(*model, SidebarCategory::usedByMaps), step.used);
        EXPECT_EQ(count(*model, SidebarCategory::missingFromWAD), step.missing);
        // The unused count is checked only when a used count is expected.
        if (step.used >= 0) {
            EXPECT_EQ(count(*model, SidebarCategory::unusedByMaps), model->textureCount() - step.used);
        }
        if (step.changes >= 0) {
            EXPECT_EQ(changes.count(), step.changes);
        }
    }

    // What the failures said along the way.
    auto again = this->model({test::texture("wall", 16, 16)});
    // a is deleted and c is overwritten with eight bytes that are not a BSP29 map. The maps folder
    // itself is then passed as a map.
    fs::remove(a);
    test::writeBytes(c, {'I', 'B', 'S', 'P', 38, 0, 0, 0});
    wait(again->compareWithMaps({a, bad, c, temp / "maps"}));
    const auto& maps = again->connectedMaps();
    ASSERT_EQ(maps.size(), 4u);
    // A missing file and a folder get the same "can’t be found or read" wording. c's failure
    // begins with its name and "is a".
    EXPECT_EQ(maps[0].failure, QString("“a.bsp” can’t be found or read."));
    // A map that could not be found is not flagged modified.
    EXPECT_FALSE(maps[0].modified);
    EXPECT_TRUE(maps[1].map && !maps[1].failure);
    ASSERT_TRUE(maps[2].failure);
    EXPECT_TRUE(maps[2].failure->startsWith("“c.bsp” is a ")) << maps[2].failure->toStdString();
    EXPECT_EQ(maps[3].failure, QString("“maps” can’t be found or read."));
}

// Comparing with b and then a appends a, so the memory for one.wad holds b then a. A model
// reopened on that file reconnects them in that order, keeps the category set beforehand, and
// starts a watcher. Setting a new file URL remembers the maps under the new name, and an empty map
// list forgets them and drops the watcher.
TEST_F(MapsTest, MapsComeBackInOrderOnReopeningAndAfterSaveAs) {
    const fs::path a = bspMap("a.bsp", {"wall"});
    const fs::path b = bspMap("b.bsp", {"floor"});
    const fs::path wad = temp / "one.wad";
    const fs::path savedAs = temp / "two.wad";
    {
        // This model is destroyed at the end of the block, so the reopened one must restore the
        // maps from memory alone.
        auto model = this->model({test::texture("wall", 16, 16)});
        model->setFileURL(wad);
        wait(model->compareWithMaps({b}));
        wait(model->compareWithMaps({a}));
        EXPECT_EQ(DocumentModel::mapsMemory().value(wad),
                  (QStringList{QString::fromStdString(b.string()), QString::fromStdString(a.string())}));
    }

    auto reopened = this->model({test::texture("wall", 16, 16)});
    // Set before the file URL, so reconnection is seen to leave the category at all rather than
    // switching it to usedByMaps.
    reopened->setCategory(SidebarCategory::all);
    reopened->setFileURL(wad);
    wait(reopened->mapsReconnection());
    EXPECT_EQ(urls(*reopened), (std::vector<fs::path>{b, a}));
    EXPECT_EQ(reopened->category(), SidebarCategory::all);
    ASSERT_TRUE(reopened->mapWatcher());

    // Saved under a new name: the maps are remembered for that name too.
    reopened->setFileURL(savedAs);
    auto third = this->model({});
    third->setFileURL(savedAs);
    wait(third->mapsReconnection());
    EXPECT_EQ(urls(*third), (std::vector<fs::path>{b, a}));

    // Stopping forgets them and stops watching.
    third->setConnectedMaps({});
    EXPECT_FALSE(third->mapWatcher());
    EXPECT_FALSE(DocumentModel::mapsMemory().value(savedAs));
}

// Destroying the model before its read ends leaves the returned future cancelled.
TEST_F(MapsTest, AWindowLeftBeforeItsMapsAreReadTakesNothing) {
    const fs::path a = bspMap("a.bsp", {"wall"});
    auto model = this->model({test::texture("wall", 16, 16)});
    const auto compared = model->compareWithMaps({a});
    model.reset();
    wait(compared);
    EXPECT_TRUE(compared.isCanceled());
}

// The one connected map's folder is watched. Rewriting the map with wall and floor, and moving its
// date, must trigger a re-read on its own, raising the used count from 1 to 2.
TEST_F(MapsTest, TheWatcherReadsARewrittenMapAgain) {
    const fs::path a = bspMap("a.bsp", {"wall"});
    auto model = this->model({test::texture("wall", 16, 16), test::texture("floor", 16, 16)});
    wait(model->compareWithMaps({a}));
    ASSERT_TRUE(model->mapWatcher());
    EXPECT_EQ(model->mapWatcher()->folders().size(), 1);
    EXPECT_EQ(count(*model, SidebarCategory::usedByMaps), 1);

    QSignalSpy changes(model.get(), &DocumentModel::connectedMapsChanged);
    // Rewritten in place, as compilers write, with a date that differs for sure.
    std::vector<test::MapTexture> records{{"wall", 16, std::nullopt}, {"floor", 16, std::nullopt}};
    test::writeBytes(a, test::bsp29(records));
    touch(a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, 10000));
    // Drains the utility queue and posted events, so the counts read below reflect the finished
    // re-read.
    WorkQueues::utility().waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(count(*model, SidebarCategory::usedByMaps), 2);
}

// Map "none" uses only a name the WAD lacks, so there are no used textures and no new document is
// made. The lava map uses +1lava, and the used lumps then include every frame (+0lava, +1LAVA,
// +2lava) but not the opaque +0lava. The new document's content carries those three, the quake
// game and the action name.
TEST_F(MapsTest, UsedTexturesCarryEveryAnimationFrameIntoANewWAD) {
    const fs::path map = bspMap("lava.bsp", {"+1lava", "nothere"});
    const fs::path none = bspMap("none.bsp", {"nothere"});
    auto model = this->model({test::texture("+0lava", 16, 16), test::texture("wall", 16, 16),
                              test::texture("+1LAVA", 16, 16), test::texture("+2lava", 16, 16),
                              test::opaque("+0lava", 4)});

    wait(model->compareWithMaps({none}));
    const auto before = DocumentController::shared().documents().size();
    model->newWADWithUsedTextures();
    EXPECT_EQ(DocumentController::shared().documents().size(), before);

    model->disconnectMap(none);
    wait(model->compareWithMaps({map}));
    EXPECT_EQ(test::names(model->usedTextureLumps()), (std::vector<std::string>{"+0lava", "+1LAVA", "+2lava"}));
    model->newWADWithUsedTextures();
    const auto documents = DocumentController::shared().documents();
    ASSERT_EQ(documents.size(), before + 1);
    const auto made = documents.back();
    auto content = made->takeInitialContent();
    // Closed after its content is taken, so the shared controller's document list returns to its
    // earlier size.
    DocumentController::shared().close(made);
    ASSERT_TRUE(content);
    const auto* lumps = std::get_if<WADDocument::InitialContent::Lumps>(&content->value);
    ASSERT_TRUE(lumps);
    EXPECT_EQ(test::names(lumps->lumps), (std::vector<std::string>{"+0lava", "+1LAVA", "+2lava"}));
    EXPECT_EQ(lumps->game->id(), "quake");
    EXPECT_EQ(lumps->actionName, "Add 3 Used Textures");
}

// An empty list records no undo step. Two textures, one from halflife with its own grey-ramp
// palette and one from quake, are added after wall in one "Add 2 Missing Textures" step.
TEST_F(MapsTest, MissingTexturesFromAnotherGameAreConvertedAndAddedAsOneStep) {
    auto model = this->model({test::texture("wall", 16, 16)});
    QUndoStack undo;
    model->setUndoManager(&undo);
    model->addMissingTextures({});
    EXPECT_EQ(undo.count(), 0);

    const auto& registry = radidu::GameProfileRegistry::standard();
    model->addMissingTextures({{test::texture("hlwall", 16, 16, {1}, radidu::Palette::greyRamp()),
                                registry.resolve("halflife")},
                               {test::texture("qwall", 16, 16), registry.resolve("quake")}});
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), "Add 2 Missing Textures");
    EXPECT_EQ(test::names(model->container().lumps), (std::vector<std::string>{"wall", "hlwall", "qwall"}));
    // Quake textures carry no palette of their own.
    EXPECT_FALSE(model->container().lumps[1].mipTexture()->palette);
}

// The map-command titles are singular only for a count of 1. The counts 0, 2 and 3 all get the
// plural wording.
TEST(MapCommandTitlesTests, SingularOnlyForOne) {
    EXPECT_EQ(MapCommandTitles::stopComparing(1), "Stop Comparing with the Map");
    EXPECT_EQ(MapCommandTitles::nothingMissing(1), "Every texture the map uses is in this WAD.");
    EXPECT_EQ(MapCommandTitles::listedWADs(1), "WADs the Map Lists");
    for (const std::size_t count : {0u, 2u, 3u}) {
        EXPECT_EQ(MapCommandTitles::stopComparing(count), "Stop Comparing with All Maps");
        EXPECT_EQ(MapCommandTitles::nothingMissing(count), "Every texture the maps use is in this WAD.");
        EXPECT_EQ(MapCommandTitles::listedWADs(count), "WADs the Maps List");
    }
}
