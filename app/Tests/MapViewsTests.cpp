// The map comparison's views in the window: the summary bar over the used and unused textures, and the
// sidebar rows of the connected maps with their tooltip, stop button, double-click and context menu.

#include "DesktopFixtures.h"
#include "Maps/MapFilterSummary.h"
#include "Maps/MapSidebarRow.h"
#include "ModelFixtures.h"
#include "Platform/FileManager.h"
#include "SharedData.h"
#include "Views/DetailColumn.h"
#include "Views/SidebarView.h"

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// Checks the views that show how the WAD's textures compare with connected maps. It covers the
// summary bar's pure text function and the same bar bound to a live model, the tooltip summary of
// a sidebar row, the row's hover-only stop button and context menu, and the bar's visibility for
// each sidebar category in the detail column. readMap builds a successfully read ConnectedMap
// under /maps. actionNames flattens a menu to text, writing separators as "-" and marking disabled
// items " (off)". hover sends real enter and leave events, so the row's own hover handling runs.
// The menu fixture swaps the file manager's show for a recorder in SetUp and restores it in
// TearDown.
ConnectedMap readMap(const std::string& file, std::vector<std::string> textures, std::vector<std::string> wads) {
    return {fs::path("/maps") / file, radidu::MapUsage::Map{file, std::move(textures), std::move(wads)},
            std::nullopt, std::nullopt};
}

std::vector<std::string> actionNames(const QMenu& menu) {
    std::vector<std::string> names;
    for (const QAction* action : menu.actions())
        names.push_back(action->isSeparator() ? "-" : action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
    return names;
}

void hover(QWidget& widget, bool inside) {
    if (inside) {
        // One point serves as the local, scene and global position of the entry.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

} // namespace

TEST(MapFilterSummaryTests, TextsFollowTheCategoryTheMapsAndTheCounts) {
    // maps(n) takes the first n entries of names, so n must be 0, 1 or 2; the maps are unread,
    // which is enough for text that only counts and names them.
    const auto maps = [](int n) {
        std::vector<ConnectedMap> made;
        const char* names[] = {"e1m1.bsp", "e1m2.map"};
        for (int i = 0; i < n; ++i)
            made.push_back({fs::path("/q/maps") / names[i], std::nullopt, std::nullopt, std::nullopt});
        return made;
    };
    using Texts = MapFilterSummary::Texts;
    struct Case {
        SidebarCategory category;
        int maps;
        std::int64_t used, unused, missing;
        Texts texts;
    };
    const auto used = SidebarCategory::usedByMaps;
    const auto unused = SidebarCategory::unusedByMaps;
    // Used titles count used out of used plus unused, e.g. 12 of 12+30 = 42, and mention missing
    // textures only when missing is above 0. Unused titles count unused, and their subtitle
    // appears only when unused is above 0, whatever missing is. One map is named by its file; zero
    // or several are counted, with "any of" in the unused form.
    const Case cases[] = {
        {used, 1, 12, 30, 0, {"12 of 42 textures used by e1m1.bsp", "Every texture the map uses is in this WAD."}},
        {used, 1, 12, 30, 3, {"12 of 42 textures used by e1m1.bsp", "3 more that the map uses are missing."}},
        {used, 2, 12, 30, 0, {"12 of 42 textures used by 2 maps", "Every texture the maps use is in this WAD."}},
        {used, 2, 12, 30, 3, {"12 of 42 textures used by 2 maps", "3 more that the maps use are missing."}},
        {used, 0, 0, 0, 0, {"0 of 0 textures used by 0 maps", "Every texture the maps use is in this WAD."}},
        {unused, 1, 12, 30, 3,
         {"30 of 42 textures not used by e1m1.bsp", "Other maps that use this WAD may still need them."}},
        {unused, 1, 42, 0, 0, {"0 of 42 textures not used by e1m1.bsp", std::nullopt}},
        {unused, 2, 42, 0, 3, {"0 of 42 textures not used by any of the 2 maps", std::nullopt}},
        {unused, 0, 0, 5, 0,
         {"5 of 5 textures not used by any of the 0 maps", "Other maps that use this WAD may still need them."}},
    };
    for (const auto& c : cases) {
        // Counts are keyed by category, and the missing count feeds only the used subtitle.
        const DocumentModel::Counts counts{{SidebarCategory::usedByMaps, c.used},
                                           {SidebarCategory::unusedByMaps, c.unused},
                                           {SidebarCategory::missingFromWAD, c.missing}};
        // The title is streamed so a failing case can be told apart.
        EXPECT_EQ(MapFilterSummary::texts(counts, c.category, maps(c.maps)), c.texts) << c.texts.title.toStdString();
    }
    // An absent count is 0.
    EXPECT_EQ(MapFilterSummary::texts({}, used, maps(1)).title, "0 of 0 textures used by e1m1.bsp");

    // A map that could not be read was compared with nothing: no summary claims it, the failure is said.
    auto failed = maps(2);
    failed[1].failure = "“e1m2.map” can’t be found or read.";
    const DocumentModel::Counts counts{{SidebarCategory::usedByMaps, 12}, {SidebarCategory::unusedByMaps, 30}};
    // With one map read and one failed, the text reads as if only the read map were connected:
    // singular, and named by e1m1.bsp.
    EXPECT_EQ(MapFilterSummary::texts(counts, used, failed),
              (Texts{"12 of 42 textures used by e1m1.bsp", "Every texture the map uses is in this WAD."}));
    failed.erase(failed.begin());
    // With only the failed map left, its failure message replaces the title in either category and
    // the subtitle is dropped.
    EXPECT_EQ(MapFilterSummary::texts(counts, used, failed),
              (Texts{"“e1m2.map” can’t be found or read.", std::nullopt}));
    EXPECT_EQ(MapFilterSummary::texts(counts, unused, failed),
              (Texts{"“e1m2.map” can’t be found or read.", std::nullopt}));
}

struct MapViewsTest : test::ModelTest {};

TEST_F(MapViewsTest, TheSummaryBarShowsWhatTheModelSays) {
    auto model = this->model({test::texture("wall", 16, 16), test::texture("floor", 16, 16)});
    // The WAD holds wall and floor, and the map uses wall and sky: 1 of 2 used, sky is the 1
    // missing, floor the 1 unused.
    model->setConnectedMaps({readMap("e1m1.bsp", {"wall", "sky"}, {})});
    model->setCategory(SidebarCategory::usedByMaps);
    MapFilterSummary bar(*model);
    EXPECT_EQ(bar.titleLabel().text(), "1 of 2 textures used by e1m1.bsp");
    EXPECT_EQ(bar.subtitleLabel().text(), "1 more that the map uses are missing.");
    EXPECT_FALSE(bar.subtitleLabel().isHidden());

    // The bar updates on a category change and on setConnectedMaps, without being asked to
    // refresh.
    model->setCategory(SidebarCategory::unusedByMaps);
    EXPECT_EQ(bar.titleLabel().text(), "1 of 2 textures not used by e1m1.bsp");
    model->setConnectedMaps({readMap("e1m1.bsp", {"wall", "floor"}, {})});
    // Now both textures are used, so 0 are unused and the unused subtitle is hidden.
    EXPECT_EQ(bar.titleLabel().text(), "0 of 2 textures not used by e1m1.bsp");
    EXPECT_TRUE(bar.subtitleLabel().isHidden());
}

TEST(MapSidebarRowTests, TheTooltipSaysWhatTheMapUsesAndLists) {
    std::vector<std::string> twelve(12, "wall");
    struct Case {
        const char* what;
        ConnectedMap map;
        QString summary;
    };
    const Case cases[] = {
        {"textures and WADs", readMap("e1m1.map", twelve, {"C:\\quake\\id1\\gfx.wad", "../wads/base.wad"}),
         "Uses 12 textures. Lists gfx.wad and base.wad."},
        {"nothing", readMap("empty.map", {}, {}), "Uses 0 textures. Lists no WADs."},
        {"a folder and only separators", readMap("odd.map", {"a"}, {"wads/", "\\\\", "x.wad"}),
         "Uses 1 texture. Lists wads, , and x.wad."},
        {"a map that failed",
         {"/maps/bad.bsp", std::nullopt, QString("“bad.bsp” is damaged and can’t be read."), std::nullopt},
         "“bad.bsp” is damaged and can’t be read."},
        {"a map not read", {"/maps/new.bsp", std::nullopt, std::nullopt, std::nullopt}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapSidebarRow::summary(c.map), c.summary) << c.what;

    // An RMF map never lists WADs.
    const auto rmf = radidu::testing::sharedData("rmf/sledge_test-cube-2.2.rmf");
    // The check runs only when the shared RMF sample is present; otherwise it is skipped without
    // failing.
    if (fs::exists(rmf)) {
        const ConnectedMap read = ConnectedMap::read(rmf);
        ASSERT_TRUE(read.map);
        EXPECT_TRUE(MapSidebarRow::summary(read).endsWith(" Lists no WADs.")) << MapSidebarRow::summary(read).toStdString();
    }
}

TEST_F(MapViewsTest, TheStopButtonShowsOnlyWhileHoveredAndStopsLikeTheMenu) {
    auto model = this->model({test::texture("wall", 16, 16)});
    model->setConnectedMaps({readMap("a.bsp", {"wall"}, {}), readMap("b.bsp", {}, {}), readMap("c.bsp", {}, {})});
    SidebarView sidebar(*model);
    sidebar.resize(240, 500);
    sidebar.show();
    ASSERT_EQ(sidebar.mapRows().size(), 3u);
    // Row 1 is b.bsp, chosen so that removing it leaves rows on both sides.
    MapSidebarRow& row = *sidebar.mapRows()[1];
    EXPECT_EQ(row.objectName(), "ConnectedMap");
    EXPECT_EQ(row.accessibleName(), "b.bsp");
    EXPECT_EQ(row.toolTip(), "Uses 0 textures. Lists no WADs.");
    EXPECT_TRUE(row.stopButton().isHidden());
    // The stop button appears only between an enter and a leave event.
    hover(row, true);
    EXPECT_TRUE(row.isHovering());
    EXPECT_FALSE(row.stopButton().isHidden());
    EXPECT_EQ(row.stopButton().toolTip(), "Stop Comparing with “b.bsp”");
    hover(row, false);
    EXPECT_TRUE(row.stopButton().isHidden());

    // The row is hovered again because the button is hidden otherwise; processEvents delivers any
    // queued work before the counts are checked.
    hover(row, true);
    row.stopButton().click();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->connectedMaps().size(), 2u);
    // b.bsp is gone and c.bsp has moved to index 1.
    EXPECT_EQ(model->connectedMaps()[1].url, "/maps/c.bsp");
    ASSERT_EQ(sidebar.mapRows().size(), 2u);

    // The same through the context menu.
    auto menu = sidebar.mapRows()[0]->makeContextMenu();
    QAction* stop = menu->findChild<QAction*>("stopComparing");
    ASSERT_TRUE(stop);
    stop->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->connectedMaps().size(), 1u);
    EXPECT_EQ(model->connectedMaps()[0].url, "/maps/c.bsp");

    // A map read again keeps its row, which shows the new reading.
    MapSidebarRow* kept = sidebar.mapRows()[0];
    model->setConnectedMaps(
        {{"/maps/c.bsp", std::nullopt, QString("“c.bsp” can’t be found or read."), std::nullopt}});
    EXPECT_EQ(sidebar.mapRows()[0], kept);
    // The kept row's tooltip now shows the failure text instead of the earlier summary.
    EXPECT_EQ(kept->toolTip(), "“c.bsp” can’t be found or read.");
}

struct MapRowMenuTest : test::FakeDesktop {
    test::TempFolder settings;
    std::vector<fs::path> shown;

    void SetUp() override {
        test::FakeDesktop::SetUp();
        // Show in File Manager records its file here instead of opening anything.
        FileManager::setShowForTesting([this](const fs::path& file) { shown.push_back(file); });
    }
    void TearDown() override {
        // An empty function puts back the normal show.
        FileManager::setShowForTesting({});
        test::FakeDesktop::TearDown();
    }
};

TEST_F(MapRowMenuTest, TheEditorItemFollowsTheChoice) {
    const auto source = write(temp / "maps" / "e1m1.map", "{}");
    // The upper-case .MAP extension shows that the extension check ignores case.
    const auto upper = write(temp / "maps" / "E1M2.MAP", "{}");
    const auto bsp = write(temp / "maps" / "e1m1.bsp", "x");
    const auto rmf = write(temp / "maps" / "e1m1.rmf", "x");
    const auto broom = trenchBroom();
    textEditor();
    defaults("text/plain=texteditor.desktop\n");
    auto document = std::make_shared<WADDocument>(std::nullopt, radidu::GameProfileRegistry::standard().resolve("quake"),
                                                  temp.path());
    DocumentModel model(document);

    const auto menuOf = [&model](const fs::path& map) {
        MapSidebarRow row(model, {map, std::nullopt, std::nullopt, std::nullopt});
        return actionNames(*row.makeContextMenu());
    };
    // With no editor stored, an existing source map offers "Open in Editor…", which asks with a
    // panel (see the double-click below).
    EXPECT_EQ(menuOf(upper), (std::vector<std::string>{"Open in Editor…", "Show in File Manager", "-", "Stop Comparing"}));
    AppSettings::store().setValue(MapEditor::settingKey, QString::fromStdString(broom.string()));
    // Once an editor is stored, the item names it and loses the ellipsis.
    EXPECT_EQ(menuOf(source),
              (std::vector<std::string>{"Open in TrenchBroom", "Show in File Manager", "-", "Stop Comparing"}));
    // A map file that does not exist keeps the item but disables it.
    EXPECT_EQ(menuOf(temp / "maps" / "gone.map"),
              (std::vector<std::string>{"Open in Editor… (off)", "Show in File Manager", "-", "Stop Comparing"}));
    // Compiled .bsp and .rmf maps get no open item at all.
    for (const auto& map : {bsp, rmf})
        EXPECT_EQ(menuOf(map), (std::vector<std::string>{"Show in File Manager", "-", "Stop Comparing"})) << map;

    MapSidebarRow row(model, {bsp, std::nullopt, std::nullopt, std::nullopt});
    row.makeContextMenu()->findChild<QAction*>("showInFileManager")->trigger();
    EXPECT_EQ(shown, std::vector<fs::path>{bsp});
    // A compiled map ignores double-clicks: no panel, no alert.
    QTest::mouseDClick(&row, Qt::LeftButton);
    AppSettings::store().remove(MapEditor::settingKey);
    MapSidebarRow sourceRow(model, {upper, std::nullopt, std::nullopt, std::nullopt});
    answers = {{}};
    // The editor key was removed, so double-clicking the source map asks once; the queued empty
    // answer cancels, and a cancel raises no alert.
    QTest::mouseDClick(&sourceRow, Qt::LeftButton);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(MapViewsTest, TheBarStandsAboveTheBrowserInTheUsedAndUnusedCategoriesOnly) {
    auto model = this->model({test::texture("wall", 16, 16), test::texture("floor", 16, 16)});
    model->setConnectedMaps({readMap("e1m1.bsp", {"wall"}, {})});
    DetailColumn column(*model);
    column.resize(700, 400);
    column.show();
    ASSERT_TRUE(qobject_cast<MapFilterSummary*>(column.mapFilterSummary()));
    // Only the used and unused categories show the bar; every other category hides it.
    const struct {
        SidebarCategory category;
        bool shown;
    } cases[] = {{SidebarCategory::all, false},         {SidebarCategory::usedByMaps, true},
                 {SidebarCategory::solid, false},       {SidebarCategory::unusedByMaps, true},
                 {SidebarCategory::missingFromWAD, false}};
    for (const auto& c : cases) {
        model->setCategory(c.category);
        EXPECT_EQ(column.mapFilterSummary()->isVisible(), c.shown) << c.category.title().toStdString();
    }
    model->setCategory(SidebarCategory::usedByMaps);
    // Lets pending layout and paint events run before the screenshot is taken.
    QTest::qWait(100);
    EXPECT_TRUE(test::saveScreenshot(column, "map-used-bar"));
}
