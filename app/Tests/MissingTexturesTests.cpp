// The missing textures pane with several models registered in one registry: where each texture comes from,
// the groups, selecting and adding, living with the other windows, the tiles and the listed WADs.

#include "Document/OpenDocuments.h"
#include "MapFixtures.h"
#include "Maps/ListedWADList.h"
#include "Maps/MapSummaryBar.h"
#include "Maps/MissingTexturesPane.h"
#include "Maps/MissingTexturesView.h"
#include "Maps/MissingTextureTile.h"
#include "ModelFixtures.h"
#include "UserInput.h"
#include "Views/MainWindow.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

using namespace texelforge;
using radidu::Lump;
namespace fs = std::filesystem;

namespace {

struct MissingTest : test::ModelTest {
    OpenDocuments open;
    std::vector<std::unique_ptr<DocumentModel>> models;
    QUndoStack undo;

    void TearDown() override {
        models.clear();
        test::ModelTest::TearDown();
        AppSettings::store().remove(QStringLiteral("mapsByFile"));
    }

    // A registered window holding the lumps, with a file of that name unless it is empty.
    DocumentModel& window(std::vector<Lump> lumps, const std::string& file = {}, const std::string& game = "quake") {
        models.push_back(model(std::move(lumps), game));
        DocumentModel& made = *models.back();
        if (!file.empty()) made.setFileURL(temp / file);
        open.registerModel(made);
        return made;
    }

    // This window: comparing with a map that uses the names and lists the WADs.
    DocumentModel& comparing(const std::vector<std::string>& names, const std::vector<std::string>& wads = {},
                             const fs::path& map = "/maps/e1m1.map") {
        DocumentModel& made = window({test::texture("present", 16, 16)}, "this.wad");
        made.setConnectedMaps({{map, radidu::MapUsage::Map{map.filename().string(), names, wads}, std::nullopt, std::nullopt}});
        made.setUndoManager(&undo);
        return made;
    }

    // This window, comparing with a map beside it that lists w0.wad … w<count - 1>.wad by Windows paths.
    DocumentModel& listingMany(int count) {
        std::vector<std::string> wads;
        for (int i = 0; i < count; ++i)
            wads.push_back("C:\\Quake\\wads\\w" + std::to_string(i) + ".wad");
        fs::create_directories(temp / "maps");
        return comparing({"nowhere"}, wads, temp / "maps" / "e1m1.map");
    }

    // The view shown as the active window, once its listed WADs are located.
    static bool showLocated(MissingTexturesView& view) {
        view.resize(600, 400);
        if (!test::showActive(view) ||
            !QTest::qWaitFor([&] { return !view.listedList()->isSearching(); }, 10000))
            return false;
        settle(view);
        return true;
    }

    static std::vector<std::string> names(const MissingTexturesView::Group& group) {
        std::vector<std::string> result;
        for (const auto& [missing, lump] : group.textures)
            result.push_back(missing.name);
        return result;
    }

    static void settle(MissingTexturesView& view) {
        QCoreApplication::processEvents();
        view.rebuildIfPending();
        QCoreApplication::processEvents();
    }

    static void click(QWidget& widget, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(&widget, Qt::LeftButton, modifiers, QPoint(widget.width() / 2, 20));
    }
};

} // namespace

TEST_F(MissingTest, EachNameComesFromTheFirstRegisteredWindowAndGroupsFollowRegistration) {
    const Lump wall = test::texture("wall", 16, 16);
    const Lump alpha = test::texture("alpha", 16, 16);
    DocumentModel& first = window({alpha, wall}, "first.wad");
    const Lump upper = test::texture("WALL2", 16, 16);
    const Lump twice = test::texture("twice", 16, 16);
    DocumentModel& second = window({test::texture("wall", 8, 8), test::texture("zeta", 16, 16),
                                    test::opaque("wall2", 40), upper, twice, test::texture("Twice", 8, 8)});
    DocumentModel& self = comparing({"zeta", "Wall", "wall2", "twice", "alpha", "nowhere", "present"});

    const auto& missing = self.mapUsage()->missing;
    const auto sources = MissingTexturesView::sources(self, open, missing);
    struct Case {
        const char* name;
        const DocumentModel* wad;
        const Lump* lump;
    };
    const Case cases[] = {
        {"wall", &first, &wall},      // two WADs have it: the first registered
        {"wall2", &second, &upper},   // the mip texture, not the opaque lump of the exact name
        {"twice", &second, &twice},   // the first of the WAD's two
        {"alpha", &first, &alpha},
        {"zeta", &second, nullptr},
    };
    for (const auto& c : cases) {
        const auto found = sources.find(c.name);
        ASSERT_NE(found, sources.end()) << c.name;
        EXPECT_EQ(found->second.wad, c.wad) << c.name;
        if (c.lump) {
            EXPECT_EQ(found->second.lump.id(), c.lump->id()) << c.name;
        }
    }
    EXPECT_FALSE(sources.contains("nowhere"));
    EXPECT_FALSE(sources.contains("present"));

    // By registration, whatever the order of the missing names; a window without a file is "Untitled".
    const auto groups = MissingTexturesView::groups(missing, sources, open);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].wad, &first);
    EXPECT_EQ(groups[0].name, "first.wad");
    EXPECT_EQ(names(groups[0]), (std::vector<std::string>{"Wall", "alpha"}));
    EXPECT_EQ(groups[1].name, "Untitled");
    EXPECT_EQ(names(groups[1]), (std::vector<std::string>{"zeta", "wall2", "twice"}));
    EXPECT_NE(groups[0].id, groups[1].id);
    EXPECT_TRUE(groups[0].id.startsWith("wad:"));

    MissingTexturesView view(self, open);
    EXPECT_EQ(view.header().titleLabel().text(), "6 textures missing");
    EXPECT_EQ(view.header().subtitleLabel().text(), "5 of them in open WADs");
    EXPECT_EQ(view.tiles().size(), 6u);
    EXPECT_EQ(view.sectionToggle(groups[1].id)->text(), "In “Untitled”");
    EXPECT_EQ(view.sectionToggle("unfound")->text(), "Not in an Open WAD");
}

TEST_F(MissingTest, SelectedTexturesOfTwoGroupsAreAddedAsOneStepWithReturn) {
    window({test::texture("a1", 16, 16), test::texture("a2", 16, 16)}, "a.wad");
    window({test::texture("b1", 16, 16)}, "b.wad");
    DocumentModel& self = comparing({"a1", "a2", "b1"});
    MissingTexturesView view(self, open);
    view.resize(700, 600);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    EXPECT_EQ(view.header().trailing()->objectName(), "addAllFound");
    click(*view.tile("a1"), Qt::ControlModifier);
    click(*view.tile("b1"), Qt::ControlModifier);
    EXPECT_EQ(view.selection(), (std::set<QString>{"a1", "b1"}));
    EXPECT_TRUE(view.tile("a1")->isSelected());
    EXPECT_EQ(qobject_cast<QPushButton*>(view.header().trailing())->text(), "Add 2 Selected to This WAD");
    EXPECT_TRUE(view.returnShortcut().isEnabled());

    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), "Add 2 Missing Textures");
    EXPECT_EQ(test::names(self.container().lumps), (std::vector<std::string>{"present", "a1", "b1"}));
    EXPECT_TRUE(view.selection().empty());
    EXPECT_FALSE(view.returnShortcut().isEnabled());
}

TEST_F(MissingTest, ReturnAddsTheSelectionOnlyWhileTheKeyboardIsInThePane) {
    window({test::texture("a1", 16, 16), test::texture("a2", 16, 16)}, "a.wad");
    MainWindow shown(document({test::texture("present", 16, 16)}), temp / "this.wad", open);
    shown.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(test::showActive(shown));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isStarted(); }, 10000));
    DocumentModel& self = shown.model();
    const fs::path map = "/maps/e1m1.map";
    self.setConnectedMaps(
        {{map, radidu::MapUsage::Map{map.filename().string(), {"a1", "a2"}, {}}, std::nullopt, std::nullopt}});
    self.setCategory(SidebarCategory::missingFromWAD);
    QCoreApplication::processEvents();
    auto* view = shown.findChild<MissingTexturesView*>();
    ASSERT_NE(view, nullptr);
    settle(*view);
    ASSERT_NE(view->tile("a1"), nullptr);
    test::click(*view->tile("a1"), QPoint(view->tile("a1")->width() / 2, 20));
    ASSERT_EQ(view->selection(), (std::set<QString>{"a1"}));

    // Return typed into the search field, and into the inspector's fields, is theirs alone.
    test::click(shown.searchField());
    ASSERT_EQ(QApplication::focusWidget(), &shown.searchField());
    test::type(QStringLiteral("a"));
    test::press(Qt::Key_Return);
    test::press(Qt::Key_Enter);
    EXPECT_EQ(test::names(self.container().lumps), (std::vector<std::string>{"present"}));
    EXPECT_EQ(view->selection(), (std::set<QString>{"a1"}));
    test::saveScreenshot(shown, QStringLiteral("missing-textures-window"));

    // With the keyboard in the pane, Return is the default button's.
    test::click(*view->tile("a1"), QPoint(view->tile("a1")->width() / 2, 20));
    ASSERT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::names(self.container().lumps), (std::vector<std::string>{"present", "a1"}));
}

TEST_F(MissingTest, DoubleClicksAndGroupButtonsAddWhatTheyShould) {
    window({test::texture("a1", 16, 16), test::texture("a2", 16, 16), test::texture("a3", 16, 16)}, "a.wad");
    DocumentModel& b = window({test::texture("b1", 16, 16)}, "b.wad");
    DocumentModel& self = comparing({"a1", "a2", "a3", "b1"});
    MissingTexturesView view(self, open);
    view.resize(700, 600);
    view.show();

    // On an unselected tile: only that texture.
    click(*view.tile("a1"), Qt::ControlModifier);
    QTest::mouseDClick(view.tile("a2"), Qt::LeftButton);
    EXPECT_EQ(undo.undoText(), "Add 1 Missing Texture");
    EXPECT_EQ(test::names(self.container().lumps).back(), "a2");
    settle(view);

    // On a selected tile: every selected texture, of every group.
    click(*view.tile("a1"), Qt::ControlModifier);
    click(*view.tile("b1"), Qt::ControlModifier);
    QTest::mouseDClick(view.tile("b1"), Qt::LeftButton);
    EXPECT_EQ(undo.undoText(), "Add 2 Missing Textures");
    EXPECT_TRUE(view.selection().empty());
    settle(view);
    undo.undo();
    settle(view);

    // A group's button adds the whole group, selected or not; a texture whose window closed meanwhile is left out.
    click(*view.tile("a3"), Qt::ControlModifier);
    const QString groupA = view.section("unfound") ? QString() : QString();
    QPushButton* addA = nullptr;
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        if (button->text() == "Add 2 to This WAD") addA = button;
    }
    ASSERT_TRUE(addA);
    open.unregisterModel(b);
    addA->click();
    EXPECT_EQ(undo.undoText(), "Add 2 Missing Textures");
    EXPECT_TRUE(view.selection().empty());
    settle(view);
    // Now only b1 is missing and no open WAD has it.
    EXPECT_EQ(view.header().titleLabel().text(), "1 texture missing");
    EXPECT_EQ(view.header().subtitleLabel().text(), "0 of them in open WADs");
    EXPECT_EQ(view.header().trailing(), nullptr);
    (void)groupA;
}

TEST_F(MissingTest, ClosingASourceWindowMovesItsTexturesAndPrunesTheSelection) {
    DocumentModel& a = window({test::texture("both", 16, 16), test::texture("only", 16, 16)}, "a.wad");
    window({test::texture("both", 16, 16)}, "b.wad");
    DocumentModel& self = comparing({"both", "only"}, {"a.wad", "b.wad"});
    MissingTexturesView view(self, open);
    view.resize(700, 600);
    view.show();
    click(*view.tile("both"), Qt::ControlModifier);
    click(*view.tile("only"), Qt::ControlModifier);
    EXPECT_EQ(view.header().subtitleLabel().text(), "2 of them in open WADs");
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view.tile("both")->image() && view.tile("only")->image(); }, 10000));
    EXPECT_TRUE(test::saveScreenshot(view, "missing-textures"));

    open.unregisterModel(a);
    models.erase(std::ranges::find_if(models, [&a](const auto& made) { return made.get() == &a; }));
    settle(view);
    EXPECT_EQ(view.selection(), std::set<QString>{"both"});
    EXPECT_EQ(view.tile("both")->content().lump->name(), "both");
    EXPECT_TRUE(view.tile("both")->isFound());
    EXPECT_FALSE(view.tile("only")->isFound());
    EXPECT_EQ(view.header().subtitleLabel().text(), "1 of them in open WADs");
    // b.wad is open, a.wad is not: the advice points at the list.
    EXPECT_TRUE(view.sectionAction("listed")->isEnabled());
    EXPECT_TRUE(view.advice()->text().startsWith("Open the WADs listed below"));
}

TEST_F(MissingTest, WithEveryListedWADOpenTheNoteSaysSoAndOpenListedWADsIsOff) {
    window({test::texture("other", 16, 16)}, "gfx.wad");
    DocumentModel& self = comparing({"nowhere"}, {"C:\\q\\GFX.wad", "this.wad"});
    MissingTexturesView view(self, open);
    EXPECT_EQ(view.advice()->text(), "None of the open WADs has these textures. Open others that have them, and "
                                     "Texelforge shows which has each.");
    EXPECT_FALSE(view.sectionAction("listed")->isEnabled());
    EXPECT_EQ(view.sectionToggle("listed")->text(), "WADs the Map Lists");

    // Nothing missing: the line for the one map, and the listed WADs still shown.
    DocumentModel& done = comparing({"present"}, {"gfx.wad"});
    MissingTexturesView complete(done, open);
    EXPECT_EQ(complete.header().titleLabel().text(), "0 textures missing");
    EXPECT_TRUE(complete.header().subtitleLabel().isHidden());
    EXPECT_EQ(complete.header().trailing(), nullptr);
    EXPECT_FALSE(complete.findChildren<QLabel*>().isEmpty());
    bool line = false;
    for (const QLabel* label : complete.findChildren<QLabel*>())
        line = line || label->text() == "Every texture the map uses is in this WAD.";
    EXPECT_TRUE(line);
    EXPECT_TRUE(complete.section("listed"));

    // A map that could not be read says so, and nothing about what it uses.
    DocumentModel& refused = window({test::texture("present", 16, 16)}, "other.wad");
    refused.setConnectedMaps(
        {{"/maps/e1m2.map", std::nullopt, QString("“e1m2.map” can’t be found or read."), std::nullopt}});
    MissingTexturesView unread(refused, open);
    QStringList texts;
    for (const QLabel* label : unread.findChildren<QLabel*>())
        texts.push_back(label->text());
    EXPECT_TRUE(texts.contains("“e1m2.map” can’t be found or read.")) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains("Every texture")) << texts.join('|').toStdString();
}

TEST_F(MissingTest, OpeningAnotherWADBringsTheListedWADsIntoViewAndClosingOneDoesNot) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("missing" + std::to_string(i));
    DocumentModel& self = comparing(many, {"base.wad"});
    MissingTexturesView view(self, open);
    view.resize(500, 300);
    view.show();
    settle(view);
    QScrollBar& bar = *view.scrollArea().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), 0);

    // The bottom of the listed WADs at the bottom of the view.
    const auto listedBottom = [&view] {
        QWidget* listed = view.section("listed");
        return listed->mapTo(view.scrollArea().widget(), QPoint(0, listed->height())).y();
    };
    DocumentModel& other = window({test::texture("elsewhere", 16, 16)}, "other.wad");
    settle(view);
    QCoreApplication::processEvents();
    EXPECT_GT(bar.value(), 0);
    EXPECT_EQ(bar.value() + view.scrollArea().viewport()->height(), listedBottom());

    bar.setValue(0);
    open.unregisterModel(other);
    settle(view);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.value(), 0);

    // Folding hides a section's tiles but keeps its header.
    QToolButton& fold = *view.sectionToggle("unfound");
    EXPECT_EQ(fold.arrowType(), Qt::DownArrow);
    fold.click();
    EXPECT_EQ(fold.arrowType(), Qt::RightArrow);
    EXPECT_FALSE(view.tile("missing0")->isVisible());
    EXPECT_EQ(view.folded(), std::set<QString>{"unfound"});
    settle(view);
    EXPECT_EQ(view.sectionToggle("unfound")->arrowType(), Qt::RightArrow);
}

TEST_F(MissingTest, TheTileShowsItsTextureInThisGameAndDrawsAgainOnlyForTheDisplay) {
    EXPECT_EQ(MissingTextureTile::tileSize(96).width(), 116);
    EXPECT_EQ(MissingTextureTile::tileSize(96).height(), 10 + 96 + 4 + 40);

    const Lump foreign = test::texture("hlwall", 32, 16, {1, 2, 3}, radidu::Palette::greyRamp());
    DocumentModel& halfLife = window({foreign}, "hl.wad", "halflife");
    DocumentModel& self = comparing({"hlwall", "nowhere"});
    MissingTexturesView view(self, open);
    view.resize(700, 500);
    view.show();
    settle(view);
    MissingTextureTile& tile = *view.tile("hlwall");
    EXPECT_EQ(tile.objectName(), "MissingTexture");
    EXPECT_EQ(tile.accessibleName(), "hlwall");
    EXPECT_EQ(tile.accessibleDescription(), "32 by 16 pixels");
    EXPECT_EQ(tile.toolTip(), "Used by e1m1.map");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.image().has_value(); }, 10000));
    EXPECT_TRUE(self.missingConversions().contains(foreign.id()));
    (void)halfLife;

    // The placeholder: no size, no reaction.
    MissingTextureTile& unfound = *view.tile("nowhere");
    EXPECT_EQ(unfound.accessibleDescription(), "Not in an open WAD");
    click(unfound);
    QTest::mouseDClick(&unfound, Qt::LeftButton);
    EXPECT_TRUE(view.selection().empty());
    EXPECT_TRUE(unfound.makeContextMenu()->actions().isEmpty());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&unfound)->actionInterface()->actionNames().contains(
        "Add to This WAD"));
    EXPECT_EQ(undo.count(), 0);

    QSignalSpy rendered(&tile, &MissingTextureTile::rendered);
    click(tile);
    QTest::qWait(50);
    EXPECT_EQ(rendered.count(), 0) << "a selection change draws nothing";
    self.setViewGamma(0.8);
    ASSERT_TRUE(rendered.wait(10000));
    self.setProfile(radidu::GameProfileRegistry::standard().resolve("hexen2"));
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(rendered.count(), 2);

    // A drawing for the old gamma that ends after the change is not shown.
    self.setViewGamma(0.6);
    self.setViewGamma(0.5);
    ASSERT_TRUE(rendered.wait(10000));
    QTest::qWait(100);
    EXPECT_EQ(rendered.count(), 3);
    const auto expected = self.thumbnails()
                              .thumbnail(self.inThisGame(foreign, halfLife.profilePointer()), 192,
                                         self.displayRendering(), 0)
                              .result();
    ASSERT_TRUE(expected && tile.image());
    EXPECT_EQ(*tile.image(), *expected);
    // The accessibility action adds like a double-click; the element tells whether it is selected.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tile);
    EXPECT_TRUE(accessible->state().selected);
    accessible->actionInterface()->doAction("Add to This WAD");
    EXPECT_EQ(undo.undoText(), "Add 1 Missing Texture");
}

TEST_F(MissingTest, TheListedWADsShowTheirThreeStates) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(temp.path().string()));
    const fs::path map = temp / "quake" / "maps" / "e1m1.map";
    fs::create_directories(temp / "quake" / "id1");
    test::writeFile(temp / "quake" / "id1" / "gfx.wad", std::string("WAD2"));
    fs::create_directories(map.parent_path());
    test::writeFile(map, std::string("{}"));
    window({test::texture("x", 16, 16)}, "opened.wad");
    DocumentModel& self = comparing({"nowhere"}, {"..\\id1\\gfx.wad", "C:\\opened.wad", "gone.wad"}, map);

    ListedWADList list(self, open);
    QSignalSpy located(&list, &ListedWADList::located);
    ASSERT_TRUE(located.wait(10000));
    using State = ListedWADList::State;
    const std::vector<ListedWADList::Row> rows = list.rows();
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char* name;
        State state;
        const char* status;
        const char* button;
    } cases[] = {
        {"gfx.wad", State::found, "Found in ~/quake/id1", "Open"},
        {"opened.wad", State::open, "Open", ""},
        {"gone.wad", State::notFound, "Not found", "Locate…"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].name, cases[i].name);
        EXPECT_EQ(rows[i].state, cases[i].state) << cases[i].name;
        EXPECT_EQ(rows[i].status, cases[i].status);
        EXPECT_EQ(rows[i].button, cases[i].button);
    }
    EXPECT_EQ(rows[0].toolTip, QString("“e1m1.map” lists “..\\id1\\gfx.wad”. Found at %1.")
                                   .arg(QString::fromStdString((temp / "quake" / "id1" / "gfx.wad").string())));
    EXPECT_EQ(rows[2].toolTip, "“e1m1.map” lists “gone.wad”.");
    EXPECT_EQ(list.findChildren<QWidget*>("ListedWAD").size(), 3);
    qputenv("HOME", home);
}

TEST_F(MissingTest, ThePaneIsMadeAnewOnEachEntry) {
    DocumentModel& self = comparing({"nowhere"});
    MissingTexturesPane pane(self);
    EXPECT_EQ(pane.view(), nullptr);
    self.setCategory(SidebarCategory::missingFromWAD);
    MissingTexturesView* first = pane.view();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "MissingTextures");
    self.setCategory(SidebarCategory::all);
    EXPECT_EQ(pane.view(), nullptr);
    self.setCategory(SidebarCategory::missingFromWAD);
    EXPECT_TRUE(pane.view());
}

TEST_F(MissingTest, AMapListingAThousandWADsListsThemAllAndMakesTheRowsAsTheyComeIntoView) {
    window({test::texture("x", 16, 16)}, "w999.wad");
    MissingTexturesView view(listingMany(1000), open);
    ASSERT_TRUE(showLocated(view));
    ListedWADList& list = *view.listedList();

    // Every listed WAD has its row and its state; only the rows near the view are made.
    const auto rows = list.rows();
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows[0].name, "w0.wad");
    EXPECT_EQ(rows[0].state, ListedWADList::State::notFound);
    EXPECT_EQ(rows[999].state, ListedWADList::State::open);
    EXPECT_LT(list.findChildren<QWidget*>("ListedWAD").size(), 300);
    EXPECT_GE(list.height(), 1000 * list.rowWidget(0)->height());

    // Tab goes from row to row, past the rows made at first, and the pane keeps the row with the keys in
    // view.
    QScrollArea& scroll = view.scrollArea();
    for (int presses = 0; presses < 50 && !list.isAncestorOf(QApplication::focusWidget()); ++presses)
        test::press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list.rowWidget(0)->findChild<QPushButton*>("open"));
    for (std::size_t row = 1; row <= 150; ++row) {
        test::press(Qt::Key_Tab);
        QWidget* made = list.rowWidget(row);
        ASSERT_TRUE(made) << row;
        ASSERT_EQ(QApplication::focusWidget(), made->findChild<QPushButton*>("open")) << row;
        const QRect shown(made->mapTo(scroll.viewport(), QPoint(0, 0)), made->size());
        ASSERT_TRUE(scroll.viewport()->rect().contains(shown)) << row;
    }
    test::press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list.rowWidget(149)->findChild<QPushButton*>("open"));

    // Scrolled to its end, the pane shows the last rows, made where they belong.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QWidget* last = list.rowWidget(999);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->findChild<QLabel*>("name")->text(), "w999.wad");
    EXPECT_EQ(last->findChild<QLabel*>("status")->text(), "Open");
    EXPECT_EQ(last->findChild<QPushButton*>(), nullptr);
    EXPECT_EQ(last->y(), list.rowWidget(998)->geometry().bottom() + 1 + 6);
    EXPECT_TRUE(scroll.viewport()->rect().intersects(
        QRect(last->mapTo(scroll.viewport(), QPoint(0, 0)), last->size())));
    EXPECT_LT(list.findChildren<QWidget*>("ListedWAD").size(), 500);
    test::saveScreenshot(view, "missing-thousand-listed-wads");
}

TEST_F(MissingTest, TabGoesThroughTheListedWADsInTheirOrderAfterScrollingMadeRowsFarApart) {
    // Open in windows: their rows have no button.
    window({test::texture("x", 16, 16)}, "w250.wad");
    window({test::texture("y", 16, 16)}, "w399.wad");
    MissingTexturesView view(listingMany(400), open);
    ASSERT_TRUE(showLocated(view));
    ListedWADList& list = *view.listedList();
    const auto button = [&](std::size_t row) -> QWidget* {
        QWidget* made = list.rowWidget(row);
        return made ? made->findChild<QPushButton*>("open") : nullptr;
    };

    for (int presses = 0; presses < 50 && !list.isAncestorOf(QApplication::focusWidget()); ++presses)
        test::press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button(0));
    for (std::size_t row = 1; row <= 200; ++row) {
        test::press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button(row)) << row;
    }

    // The wheel turned to the end, which leaves the keys where they are: the rows on the way are made apart
    // from the first rows and from the row with the keys, which stays made, and let go again behind the view.
    QScrollBar& bar = *view.scrollArea().verticalScrollBar();
    bool madeOnTheWay = false;
    for (int notches = 0; bar.value() < bar.maximum() && notches < 1000; ++notches) {
        test::wheel(*view.scrollArea().viewport(), 1);
        QCoreApplication::processEvents();
        madeOnTheWay = madeOnTheWay || list.rowWidget(280);
    }
    ASSERT_EQ(bar.value(), bar.maximum());
    EXPECT_TRUE(madeOnTheWay);
    EXPECT_EQ(list.rowWidget(280), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), button(200));
    int runs = 0;
    for (std::size_t row = 0; row < 400; ++row)
        runs += list.rowWidget(row) && (row == 0 || !list.rowWidget(row - 1));
    ASSERT_GE(runs, 3);

    // The keys go on from their row, through rows made anew and past those made at the end.
    for (std::size_t row = 201; row < 399; ++row) {
        if (row == 250) continue;
        test::press(Qt::Key_Tab);
        ASSERT_TRUE(button(row)) << row;
        ASSERT_EQ(QApplication::focusWidget(), button(row)) << row;
    }
    // Past the last row with a button the keys leave the list, and come back to that row.
    test::press(Qt::Key_Tab);
    EXPECT_FALSE(list.isAncestorOf(QApplication::focusWidget()));
    test::press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), button(398));
    for (std::size_t row = 397; row >= 100; --row) {
        if (row == 250) continue;
        test::press(Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), button(row)) << row;
    }
    test::saveScreenshot(view, "missing-listed-wads-tabbed-back");
}

TEST_F(MissingTest,
       ScrollingFarThroughTheListedWADsKeepsOnlyTheRowsNearTheViewAndShowsThemAgainOnTheWayBack) {
    // One open in a window, one found beside the map, the others nowhere.
    window({test::texture("x", 16, 16)}, "w1200.wad");
    DocumentModel& self = listingMany(2000);
    test::writeFile(temp / "maps" / "w1700.wad", std::string("WAD2"));
    MissingTexturesView view(self, open);
    ASSERT_TRUE(showLocated(view));
    ListedWADList& list = *view.listedList();
    QScrollArea& scroll = view.scrollArea();
    QScrollBar& bar = *scroll.verticalScrollBar();
    ASSERT_EQ(list.rows()[1200].state, ListedWADList::State::open);
    ASSERT_EQ(list.rows()[1700].state, ListedWADList::State::found);

    // Every row widget alive, those on their way out included.
    const auto live = [] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::ranges::count_if(
            widgets, [](const QWidget* widget) { return widget->objectName() == "ListedWAD"; });
    };
    const auto inView = [&](std::size_t row) {
        const QWidget* made = list.rowWidget(row);
        return made && made->isVisible() &&
               scroll.viewport()->rect().contains(
                   QRect(made->mapTo(scroll.viewport(), QPoint(0, 0)), made->size()));
    };
    // What a row shows and tells, and where it is in the list.
    const auto shown = [&](std::size_t row) {
        QWidget* made = list.rowWidget(row);
        const auto* button = made->findChild<QPushButton*>("open");
        return std::tuple(made->findChild<QLabel*>("name")->text(),
                          made->findChild<QLabel*>("status")->text(), button ? button->text() : QString(),
                          made->accessibleName(), made->accessibleDescription(), made->toolTip(),
                          QRect(made->mapTo(&list, QPoint(0, 0)), made->size()), made->grab().toImage());
    };
    using Shown = decltype(shown(0));

    // The wheel turned a notch at a time to the end; each row watched is seen in the view on the way.
    const std::size_t watched[] = {1200, 1500, 1700};
    std::map<std::size_t, std::pair<Shown, int>> seen;
    decltype(live()) most = 0;
    for (int notches = 0; bar.value() < bar.maximum() && notches < 2000; ++notches) {
        test::wheel(*scroll.viewport(), 1);
        QCoreApplication::processEvents();
        most = std::max(most, live());
        for (const std::size_t row : watched) {
            if (!seen.contains(row) && inView(row)) seen.emplace(row, std::pair(shown(row), bar.value()));
        }
    }
    ASSERT_EQ(bar.value(), bar.maximum());
    ASSERT_EQ(seen.size(), std::size(watched));
    // The first rows and the last, where the keys come into the list, and a few pages of rows around a view
    // of 400 points: a small part of the 2,000 rows.
    EXPECT_LT(most, 400);
    for (const std::size_t row : {150u, 1000u, 1500u})
        EXPECT_EQ(list.rowWidget(row), nullptr) << row;

    // The thumb dragged back to where each watched row was seen: made again, it shows and tells the same.
    for (const std::size_t row : watched) {
        test::dragThumb(bar, static_cast<double>(seen.at(row).second) / bar.maximum());
        QCoreApplication::processEvents();
        ASSERT_TRUE(list.rowWidget(row)) << row;
        EXPECT_TRUE(shown(row) == seen.at(row).first) << row;
        EXPECT_LT(live(), 400);
    }
    EXPECT_EQ(list.rowWidget(1950), nullptr);
    test::saveScreenshot(view, "missing-listed-wads-scrolled-back");
}
