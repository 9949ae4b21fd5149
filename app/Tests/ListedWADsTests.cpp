// The WADs the connected maps list: listing, whether they are open, opening them with the panels
// replaced, remembering where the user pointed, and the panel that chooses maps to compare.

#include "Document/OpenDocuments.h"
#include "MapFixtures.h"
#include "Maps/FilePanel.h"
#include "Maps/ListedWADs.h"
#include "ModelFixtures.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// Replaces the file panel and the WAD opener with recorders: each panel shown is stored in
// questions and answered from the front of answers, and each file opened is appended to opened.
struct ListedWADsTest : test::ModelTest {
    std::deque<std::vector<fs::path>> answers;
    std::vector<FilePanel::Question> questions;
    std::vector<fs::path> opened;

    void SetUp() override {
        FilePanel::set([this](const FilePanel::Question& question) {
            questions.push_back(question);
            // A panel the test did not queue an answer for fails the test and acts as a cancel
            // with no files.
            if (answers.empty()) {
                ADD_FAILURE() << "a panel the test did not expect: " << question.message.toStdString();
                return std::vector<fs::path>();
            }
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        ListedWADs::setOpener([this](const fs::path& file) { opened.push_back(file); });
    }
    // The hooks are cleared first so no later test reaches this fixture's members; utility work is
    // awaited before the model fixture tears down, and the stored keys are removed so remembered
    // locations and the game folder do not leak into the next test.
    void TearDown() override {
        FilePanel::set({});
        ListedWADs::setOpener({});
        WorkQueues::utility().waitForDone();
        test::ModelTest::TearDown();
        for (const QString& key : {ListedWADs::locationsKey, ListedWADs::gameFolderKey, QStringLiteral("mapsByFile")})
            AppSettings::store().remove(key);
    }

    // Fails the calling test if the future has not finished within 10 seconds.
    static void wait(const QFuture<void>& future) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    }

    // Writes a map source under temp/maps that uses the texture wall and lists the given WAD
    // string.
    fs::path source(const std::string& name, const std::string& wads) {
        const fs::path path = temp / "maps" / name;
        fs::create_directories(path.parent_path());
        test::writeFile(path, test::mapSource({"wall"}, wads));
        return path;
    }

    fs::path wad(const fs::path& path) {
        fs::create_directories(path.parent_path());
        // Just the four header bytes; the opener is replaced, so nothing parses the file.
        test::writeFile(path, std::string("WAD2"));
        return path;
    }

    // A model comparing with the maps.
    std::unique_ptr<DocumentModel> comparing(const std::vector<fs::path>& maps) {
        auto made = model({test::texture("wall", 16, 16)});
        // Waits for the comparison so the listing already sees the maps.
        wait(made->compareWithMaps(maps));
        return made;
    }

    // A model with that file, registered.
    std::unique_ptr<DocumentModel> openWindow(OpenDocuments& open, const fs::path& file) {
        auto made = model({});
        made->setFileURL(file);
        open.registerModel(*made);
        return made;
    }
};

} // namespace

// The unreadable map is skipped, and GFX.wad and gfx.wad count as one WAD despite case and folder.
// So the second map adds only extra.wad, and the first entry keeps the text as the first map wrote
// it.
TEST_F(ListedWADsTest, EachWADIsListedOnceWithTheFirstMapThatListsIt) {
    const auto first = source("first.map", "C:\\Quake\\id1\\GFX.wad;base.wad");
    const auto second = source("second.map", "gfx.wad;..\\other\\extra.wad");
    const auto unreadable = temp / "maps" / "gone.map";
    auto model = comparing({unreadable, first, second});

    const auto listed = ListedWADs::listed(*model);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].path, "C:\\Quake\\id1\\GFX.wad");
    EXPECT_EQ(listed[0].map->url, first);
    EXPECT_EQ(listed[1].path, "base.wad");
    EXPECT_EQ(listed[2].path, "..\\other\\extra.wad");
    EXPECT_EQ(listed[2].map->url, second);
}

TEST_F(ListedWADsTest, TheListingIsMadeOnceForEachListOfMapsAndSharesTheMaps) {
    const auto first = source("first.map", "a.wad;b.wad;c.wad");
    auto model = comparing({first});

    const auto& listed = ListedWADs::listed(*model);
    ASSERT_EQ(listed.size(), 3u);
    // Asked again (as every refresh asks), the very same listing; every entry points at the model's map.
    EXPECT_EQ(&ListedWADs::listed(*model), &listed);
    for (const auto& wad : listed)
        EXPECT_EQ(wad.map.get(), &model->connectedMaps().front());

    // Another list of maps makes another listing; an entry kept from before still holds its map.
    const ListedWADs::Listed kept = listed.front();
    const auto second = source("second.map", "d.wad");
    wait(model->compareWithMaps({second}));
    const auto& again = ListedWADs::listed(*model);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again.back().path, "d.wad");
    EXPECT_EQ(again.back().map->url, second);
    // Disconnecting the first map leaves only d.wad in the new listing.
    model->disconnectMap(first);
    EXPECT_EQ(ListedWADs::listed(*model).size(), 1u);
    EXPECT_EQ(kept.map->url, first);
}

// Matching is by file name alone, ignoring case and folder: D:\q\gfx.wad matches a window whose
// file is elsewhere/GFX.WAD.
TEST_F(ListedWADsTest, OpenWADsAreKnownByNameInAnyWindowThisOneIncluded) {
    OpenDocuments open;
    const auto map = source("e1m1.map", "gfx.wad;base.wad");
    auto model = comparing({map});
    auto untitled = this->model({});
    open.registerModel(*untitled);
    open.registerModel(*model);
    // An untitled window and a comparing window without a file hold no WAD yet.
    EXPECT_FALSE(ListedWADs::isOpen("gfx.wad", open));

    model->setFileURL(temp / "elsewhere" / "GFX.WAD");
    EXPECT_TRUE(ListedWADs::isOpen("D:\\q\\gfx.wad", open));
    EXPECT_FALSE(ListedWADs::isOpen("base.wad", open));
    auto base = openWindow(open, temp / "x" / "Base.wad");
    EXPECT_TRUE(ListedWADs::isOpen("base.wad", open));

    // Every listed WAD open: nothing opens and no panel shows.
    ListedWADs::open(*model, open);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(questions.empty());
}

// found.wad sits beside the map as Found.WAD and opens without a panel, and already.wad is open in
// a window and skipped. The two missing ones are each asked for in listing order, with the panel
// starting in the stored game folder.
TEST_F(ListedWADsTest, FoundWADsOpenAtOnceAndTheOthersAreAskedForInTurn) {
    OpenDocuments open;
    const auto found = wad(temp / "maps" / "Found.WAD");
    const auto map = source("e1m1.map", "found.wad;missing1.wad;already.wad;missing2.wad");
    auto model = comparing({map});
    auto already = openWindow(open, temp / "already.wad");
    AppSettings::store().setValue(ListedWADs::gameFolderKey, QString::fromStdString((temp / "game").string()));

    const auto pickedOne = wad(temp / "picked" / "MISSING1.wad");
    // The first panel picks a file and the second is cancelled, so only the found WAD and the
    // picked one open.
    answers = {{pickedOne}, {}};
    ListedWADs::open(*model, open);

    EXPECT_EQ(opened, (std::vector<fs::path>{found, pickedOne}));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].message, "Where is “missing1.wad”? “e1m1.map” was built with it.");
    EXPECT_EQ(questions[1].message, "Where is “missing2.wad”? “e1m1.map” was built with it.");
    EXPECT_EQ(questions[0].acceptLabel, "Open");
    EXPECT_FALSE(questions[0].multipleFiles);
    EXPECT_EQ(questions[0].start, temp / "game");
    EXPECT_EQ(questions[0].nameFilters, (QStringList{"WAD files (*.wad *.WAD)", "All files (*)"}));

    // The picked file of the WAD's name is found without a panel from then on.
    EXPECT_EQ(ListedWADs::rememberedLocations(),
              (std::map<std::string, std::string>{{"missing1.wad", pickedOne.string()}}));
    EXPECT_EQ(ListedWADs::locator().locate("missing1.wad", map), pickedOne);
}

TEST_F(ListedWADsTest, APickedFileOfAnotherNameOpensButIsNotRemembered) {
    const auto map = source("e1m1.map", "base.wad");
    const ConnectedMap connected = ConnectedMap::read(map);
    const auto base = wad(temp / "p" / "Base.WAD");
    const auto other = wad(temp / "p" / "other.wad");
    // A dictionary of another kind reads as empty and is overwritten.
    AppSettings::store().setValue(ListedWADs::locationsKey, QVariantMap{{"x.wad", 3}});
    EXPECT_TRUE(ListedWADs::rememberedLocations().empty());

    // Answers are used in order, one per panel shown.
    answers = {{other}, {base}, {}};
    // other.wad picked for base.wad still opens, but a file with the wrong name is not remembered.
    ListedWADs::open("base.wad", connected, std::nullopt);
    EXPECT_TRUE(ListedWADs::rememberedLocations().empty());
    // A Windows path with folders is remembered under the bare name base.wad once the picked
    // file's name matches, ignoring case.
    ListedWADs::open("C:\\maps\\base.wad", connected, std::nullopt);
    EXPECT_EQ(ListedWADs::rememberedLocations(), (std::map<std::string, std::string>{{"base.wad", base.string()}}));
    ListedWADs::open("base.wad", connected, std::nullopt);
    EXPECT_EQ(opened, (std::vector<fs::path>{other, base}));
    // The setting holds a dictionary from WAD name to path string.
    EXPECT_EQ(AppSettings::store().value(ListedWADs::locationsKey).toMap().value("base.wad"),
              QString::fromStdString(base.string()));
}

TEST_F(ListedWADsTest, TheMapPanelComparesWithEveryChosenMapAndCancellingWithNone) {
    const auto bsp = test::writeBytes(temp / "maps" / "a.bsp", test::bsp29({{"wall"}}));
    const auto map = source("b.MAP", "");
    const auto rmf = test::writeBytes(temp / "maps" / "c.rmf", {});
    auto model = this->model({test::texture("wall", 16, 16)});

    // An empty answer stands for cancelling: no map connects and the sidebar stays on all.
    answers = {{}};
    model->chooseMapsToCompare();
    test::finishBackgroundWork();
    EXPECT_TRUE(model->connectedMaps().empty());
    EXPECT_EQ(model->category(), SidebarCategory::all);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].message, "Choose the maps that use this WAD’s textures.");
    EXPECT_EQ(questions[0].acceptLabel, "Compare");
    EXPECT_TRUE(questions[0].multipleFiles);
    EXPECT_EQ(questions[0].nameFilters,
              (QStringList{"Maps (*.bsp *.BSP *.map *.MAP *.rmf *.RMF)", "All files (*)"}));

    // One map of each kind (an empty rmf and an upper-case MAP extension included) all connect,
    // and the sidebar switches to the maps' category.
    answers = {{bsp, map, rmf}};
    model->chooseMapsToCompare();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->connectedMaps().size() == 3; }, 10000));
    EXPECT_EQ(model->category(), SidebarCategory::usedByMaps);
}
