/*
 * Drives the View and Texture menus through the MenuBarTest fixture. It checks item titles,
 * shortcuts, and enabled and checked states, and what triggering an item writes to AppSettings, to
 * a window's DocumentModel or to the preview panel. ViewMenuTest reaches both item sets through
 * commands() and removes the thumbnail size and browser layout settings after each test.
 * ScriptedPreview becomes the shared PreviewConnection while it exists. The Texture menu then
 * reads the state a test gives it, and its requests are recorded as strings in call order rather
 * than reaching a real panel.
 */
#include "MenuFixtures.h"
#include "UserInput.h"

#include "App/TextureMenuItems.h"
#include "App/ViewMenuItems.h"
#include "Browser/PreviewConnection.h"
#include "Grid/TextureGridView.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QLocale>
#include <QMenuBar>
#include <QTreeView>

#include <cmath>
#include <limits>

using namespace texelforge;
using test::MenuBarTest;
using test::titles;

namespace {

// Quake's fullbright colours are 224 to 255.
constexpr std::uint8_t glowing = 240;

struct ViewMenuTest : MenuBarTest {
    // Removes the two keys that the zoom and layout tests write before the base teardown runs, so
    // a stored size or list layout does not carry into the next test.
    void TearDown() override {
        for (const QString& key : {AppSettings::Keys::thumbnailSize, AppSettings::Keys::browserLayout})
            AppSettings::store().remove(key);
        MenuBarTest::TearDown();
    }

    ViewMenuItems& view() const { return commands().viewItems(); }
    TextureMenuItems& texture() const { return commands().textureItems(); }

    // Reads back the stored setting that the zoom items write, so a test can compare exact doubles
    // after each trigger.
    static double thumbnailSize() { return AppSettings::thumbnailSize(); }

    // Collects the texts of checked actions in menu order and skips unchecked items and
    // separators. An empty list therefore means no item is checked, as when the gamma lies between
    // two listed values.
    static QStringList checked(const QMenu& menu) {
        QStringList result;
        for (const QAction* action : menu.actions()) {
            if (action->isChecked()) result << action->text();
        }
        return result;
    }

    // The category items as shown, with their keys.
    QStringList categoryItems() const {
        QStringList result;
        for (const QAction* action : view().categoryMenu().actions()) {
            // Hidden items are dropped. This is how a category the current game lacks disappears
            // from the list while the other items keep their shortcuts.
            if (!action->isVisible()) continue;
            // A separator becomes "-". An item without a shortcut keeps a trailing space after its
            // text, as in "Used ".
            if (action->isSeparator())
                result << QStringLiteral("-");
            else
                result << action->text() + QLatin1Char(' ') + action->shortcut().toString();
        }
        return result;
    }
};

// A panel whose state the test sets, recording what the menu asks of it.
struct ScriptedPreview : PreviewConnection {
    // The state that state() and isPanelVisible() report, replaced wholesale by set().
    PreviewState shown;
    // Each request the menu makes, appended in call order, so a test can check both which calls
    // happened and their sequence.
    QStringList asked;

    // Registering in the constructor and clearing in the destructor ties the shared connection to
    // this object's scope, so it must outlive every trigger in the test.
    ScriptedPreview() { PreviewConnection::setShared(this); }
    ~ScriptedPreview() override { PreviewConnection::setShared(nullptr); }

    void set(PreviewState state) {
        shown = state;
        // Announcing the change after storing it lets the menu items re-read state() before the
        // test checks their enabled, checked and title values.
        PreviewConnection::stateChanged();
    }

    // Quick Look decides between show and close by this flag, not by the selection.
    bool isPanelVisible() const override { return shown.isShown; }
    void closePanel() override { asked << "close"; }
    void show(DocumentModel&) override { asked << "show"; }
    PreviewState state() const override { return shown; }
    void togglePlaying() override { asked << "play"; }
    void stepFrame(int by) override { asked << QStringLiteral("step %1").arg(by); }
    void showMipLevel(int level) override { asked << QStringLiteral("mip %1").arg(level); }
    void toggleAlpha() override { asked << "alpha"; }
    void toggleSeeThroughBackground() override { asked << "see-through"; }
};

} // namespace

// View menu

namespace {

// Every item of the menu bar and its submenus that answers the key.
QStringList itemsWithKey(const QMenuBar& bar, const QKeySequence& key) {
    // Walks the menu tree depth-first with an explicit stack, so items inside nested submenus such
    // as Gamma or Sort By are searched as well. A result of exactly one text shows that no other
    // item shares the key.
    QStringList found;
    std::vector<const QMenu*> menus;
    for (const QAction* top : bar.actions())
        if (top->menu()) menus.push_back(top->menu());
    while (!menus.empty()) {
        const QMenu* menu = menus.back();
        menus.pop_back();
        for (const QAction* item : menu->actions()) {
            if (item->menu()) menus.push_back(item->menu());
            if (item->shortcuts().contains(key)) found << item->text();
        }
    }
    return found;
}

} // namespace

TEST_F(ViewMenuTest, TheSidebarItemComesFirstAndF9HidesAndShowsTheSidebar) {
    start();
    MainWindow& window = windowWith({test::mipmapped("wall", 16), test::mipmapped("door", 16)});
    ASSERT_TRUE(test::showActive(window));
    QWidget& sidebar = window.column(MainWindow::sidebarColumn);
    // Only one item in the whole bar, including submenus, may answer F9.
    EXPECT_EQ(itemsWithKey(*window.menuBar(), QKeySequence(Qt::Key_F9)), QStringList{"Hide Sidebar"});

    // Chosen from the View menu opened from the keyboard, where it is the first item.
    QMenu* menu = test::openMenu(QLatin1Char('V'));
    ASSERT_NE(menu, nullptr);
    QAction* item = test::menuItem(*menu, QStringLiteral("Hide Sidebar"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(menu->actions().front(), item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut().toString(), QStringLiteral("F9"));
    // Opening the menu from the keyboard highlights its first item, so Return triggers Hide
    // Sidebar.
    EXPECT_EQ(menu->activeAction(), item);
    test::press(Qt::Key_Return);
    // Both the model flag and the sidebar column's visibility are checked, since one could change
    // without the other.
    EXPECT_FALSE(window.model().isSidebarPresented());
    EXPECT_FALSE(sidebar.isVisible());
    menu = test::openMenu(QLatin1Char('V'));
    ASSERT_NE(menu, nullptr);
    // The item's title flips to Show Sidebar once the sidebar is hidden.
    EXPECT_NE(test::menuItem(*menu, QStringLiteral("Show Sidebar")), nullptr);
    test::closeMenus();

    // F9 brings it back; from the sidebar itself, it hides it and the keyboard goes to the browser.
    test::press(Qt::Key_F9);
    EXPECT_TRUE(sidebar.isVisible());
    auto* list = sidebar.findChild<QTreeView*>(QStringLiteral("sidebarList"));
    ASSERT_NE(list, nullptr);
    // Clicking the list gives it focus. The next F9 then hides the widget holding the focus, and
    // the test expects the focus to move to the texture grid rather than stay on a hidden widget.
    test::click(*list->viewport());
    ASSERT_EQ(QApplication::focusWidget(), list);
    test::press(Qt::Key_F9);
    EXPECT_FALSE(sidebar.isVisible());
    EXPECT_NE(qobject_cast<TextureGridView*>(QApplication::focusWidget()), nullptr);
    test::press(Qt::Key_F9);
    EXPECT_TRUE(window.model().isSidebarPresented());
}

TEST_F(ViewMenuTest, F2RenamesTheSelectedTextureAsReturnDoes) {
    start();
    MainWindow& window = windowWith({test::mipmapped("wall", 16), test::mipmapped("door", 16)});
    ASSERT_TRUE(test::showActive(window));
    EXPECT_EQ(itemsWithKey(*window.menuBar(), QKeySequence(Qt::Key_F2)), QStringList{"Rename"});
    auto* grid = window.findChild<TextureGridView*>();
    ASSERT_NE(grid, nullptr);
    // Processing events lets the grid lay out its items before visualRect gives a point to click.
    QCoreApplication::processEvents();
    const QModelIndex first = grid->model()->index(0, 0);
    test::click(*grid->viewport(), grid->visualRect(first).center());
    ASSERT_EQ(window.model().selection().size(), 1u);
    ASSERT_EQ(QApplication::focusWidget(), grid);

    QMenu* menu = test::openMenu(QLatin1Char('T'));
    ASSERT_NE(menu, nullptr);
    QAction* rename = test::menuItem(*menu, QStringLiteral("Rename"));
    ASSERT_NE(rename, nullptr);
    EXPECT_TRUE(rename->isEnabled());
    EXPECT_EQ(rename->shortcut().toString(QKeySequence::NativeText), QStringLiteral("F2"));
    test::closeMenus();

    // With the inspector hidden first, F2 has to present it. The name field only gets focus after
    // later events, so qWaitFor polls until it does.
    window.model().setInspectorPresented(false);
    test::press(Qt::Key_F2);
    EXPECT_TRUE(window.model().isInspectorPresented());
    EXPECT_TRUE(QTest::qWaitFor([] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "nameField";
    }));
}

TEST_F(ViewMenuTest, ZoomStepsWithoutRoundingWithinTheLimitsAndNeedsNoWindow) {
    start();
    // Closes the only window and flushes the deferred deletion, so the zoom items run with no
    // window at all.
    windows().front()->closeWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, 96.0);
    // Each step multiplies by 1.25 without rounding: 96, 120, 150, 187.5, 234.375. The next step
    // would give about 293, so it is clamped to 256, and Zoom In is then disabled.
    for (const double expected : {120.0, 150.0, 187.5, 234.375, 256.0}) {
        ASSERT_TRUE(view().zoomIn()->isEnabled()) << expected;
        view().zoomIn()->trigger();
        EXPECT_DOUBLE_EQ(thumbnailSize(), expected);
    }
    EXPECT_FALSE(view().zoomIn()->isEnabled());
    EXPECT_TRUE(view().zoomOut()->isEnabled());

    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, 61.44);
    // Zooming out divides by 1.25, so 61.44 becomes 49.152. The next step would give about 39.3,
    // so it is clamped to the lower limit of 48.
    for (const double expected : {49.152, 48.0}) {
        ASSERT_TRUE(view().zoomOut()->isEnabled()) << expected;
        view().zoomOut()->trigger();
        EXPECT_DOUBLE_EQ(thumbnailSize(), expected);
    }
    EXPECT_FALSE(view().zoomOut()->isEnabled());

    // A size out of range comes back with the next step; one that is no number takes neither.
    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, 1000.0);
    EXPECT_FALSE(view().zoomIn()->isEnabled());
    // 1000 lies above 256, so Zoom In is off, and Zoom Out lands on the upper limit instead of
    // 800.
    view().zoomOut()->trigger();
    EXPECT_DOUBLE_EQ(thumbnailSize(), 256.0);
    for (const double notFinite :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(notFinite);
        AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, notFinite);
        EXPECT_FALSE(view().zoomIn()->isEnabled());
        EXPECT_FALSE(view().zoomOut()->isEnabled());
        // Actual Size stays enabled for a NaN or infinite size and restores exactly 96, whatever
        // was stored.
        ASSERT_TRUE(view().actualSize()->isEnabled());
        view().actualSize()->trigger();
        EXPECT_EQ(thumbnailSize(), 96.0);
    }
}

TEST_F(ViewMenuTest, TheListLayoutTurnsTheZoomOffAndTheLayoutItemsWriteTheSetting) {
    start();
    MainWindow& window = *windows().front();
    activate(window);
    // Items 4 and 5 of the View menu are the layout pair, after Hide Sidebar, Hide Inspector and
    // their separators.
    EXPECT_EQ(titles(*window.menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"))).mid(4, 2),
              (QStringList{"as Grid", "as List"}));
    EXPECT_TRUE(view().layouts()[0]->isChecked());

    // Ctrl+Alt+2 picks the list layout. The two layout items act as a pair, so checking one
    // unchecks the other.
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(AppSettings::browserLayout(), "list");
    EXPECT_TRUE(view().layouts()[1]->isChecked());
    EXPECT_FALSE(view().layouts()[0]->isChecked());
    // In the list layout every zoom item is off, Actual Size included.
    for (QAction* zoom : {view().zoomIn(), view().zoomOut(), view().actualSize()})
        EXPECT_FALSE(zoom->isEnabled()) << zoom->text().toStdString();

    view().layouts()[0]->trigger();
    EXPECT_EQ(AppSettings::browserLayout(), "grid");
    EXPECT_TRUE(view().actualSize()->isEnabled());
}

TEST_F(ViewMenuTest, WithoutAWindowTheWindowsSubmenusAreOffAndTheInspectorItemSaysShow) {
    start();
    MainWindow& window = *windows().front();
    activate(window);
    EXPECT_EQ(view().inspector()->text(), "Hide Inspector");
    view().inspector()->trigger();
    EXPECT_FALSE(window.model().isInspectorPresented());
    EXPECT_EQ(view().inspector()->text(), "Show Inspector");
    EXPECT_EQ(view().inspector()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    // The closed window's inspector is left presented. After closing, the item still reads Show
    // Inspector and is disabled, so the title does not follow that window.
    window.model().setInspectorPresented(true);

    window.closeWithoutAsking();
    EXPECT_EQ(view().inspector()->text(), "Show Inspector");
    EXPECT_FALSE(view().inspector()->isEnabled());
    for (QMenu* submenu :
         {&view().gammaMenu(), &view().gameMenu(), &view().sortMenu(), &view().categoryMenu()})
        EXPECT_FALSE(submenu->menuAction()->isEnabled()) << submenu->title().toStdString();
    EXPECT_FALSE(view().groupAnimations()->isEnabled());
    // The layout items and Actual Size write AppSettings only, and they stay enabled with no
    // window open.
    for (QAction* always : {view().layouts()[0], view().layouts()[1], view().actualSize()})
        EXPECT_TRUE(always->isEnabled()) << always->text().toStdString();
    // The seven categories of every game, and the sort a window starts with.
    EXPECT_EQ(view().contentItems().size(), 7u);
    EXPECT_EQ(checked(view().sortMenu()), (QStringList{"Name", "Ascending"}));
}

TEST_F(ViewMenuTest, TheGammaItemsAreTitledInTheLocaleAndCheckedOnlyOnTheExactGamma) {
    start();
    MainWindow& window = *windows().front();
    activate(window);
    QMenu& gamma = view().gammaMenu();
    // The locale is set on the gamma menu itself: it changes the decimal separator of the numbered
    // items, while the first item keeps its fixed title.
    gamma.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(titles(gamma), (QStringList{"1.00 (Real Colors)", "0.90", "0.80", "0.70", "0.60", "0.50"}));
    gamma.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(titles(gamma), (QStringList{"1.00 (Real Colors)", "0,90", "0,80", "0,70", "0,60", "0,50"}));
    gamma.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    EXPECT_EQ(checked(gamma), QStringList{"1.00 (Real Colors)"});
    window.model().setViewGamma(0.9);
    EXPECT_EQ(checked(gamma), QStringList{"0.90"});
    // 0.85 matches no item exactly, so nothing is checked; values are not rounded to the nearest
    // item.
    window.model().setViewGamma(0.85);
    EXPECT_TRUE(checked(gamma).isEmpty());
    // The sixth item is 0.50, and triggering it writes that value to the model.
    gamma.actions()[5]->trigger();
    EXPECT_EQ(window.model().viewGamma(), 0.5);
    EXPECT_EQ(checked(gamma), QStringList{"0.50"});
}

TEST_F(ViewMenuTest, TheGameSubmenuIsOnlyForAFormatOfSeveralGames) {
    start();
    // Half-Life's format serves one game, so the Game submenu is disabled but still lists that
    // game.
    windowOn(test::textures(1, "wad3", "halflife"), "halflife.wad");
    EXPECT_FALSE(view().gameMenu().menuAction()->isEnabled());
    EXPECT_EQ(titles(view().gameMenu()), QStringList{"Half-Life"});

    MainWindow& quake = windowOn(test::textures(1, "wad2", "quake"), "quake.wad");
    EXPECT_TRUE(view().gameMenu().menuAction()->isEnabled());
    EXPECT_EQ(titles(view().gameMenu()), (QStringList{"Quake (id1)", "Hexen II"}));
    EXPECT_EQ(checked(view().gameMenu()), QStringList{"Quake (id1)"});
    // The second item is Hexen II, and triggering it switches the Quake window's profile id.
    view().gameMenu().actions()[1]->trigger();
    EXPECT_EQ(quake.model().profile().id(), "hexen2");
}

TEST_F(ViewMenuTest, TheSortPickersWriteTheModelAndGroupAnimationsKeepsItsValueWhileOff) {
    start();
    MainWindow& window = *windows().front();
    activate(window);
    DocumentModel& model = window.model();
    QMenu& sort = view().sortMenu();
    EXPECT_EQ(titles(sort), (QStringList{"File Order", "Name", "Dimensions", "Surface", "Colors", "Size", "-",
                                         "Ascending", "Descending"}));

    // Group Animations writes both the app setting and the model.
    view().groupAnimations()->trigger();
    EXPECT_TRUE(AppSettings::groupAnimations());
    EXPECT_TRUE(model.groupsAnimations());

    // The fourth item, Surface, maps to GridSortOrder::kind. Grouping is disabled under that order
    // but keeps its checked state and stored value.
    sort.actions()[3]->trigger();
    EXPECT_EQ(model.sortOrder(), GridSortOrder::kind);
    EXPECT_FALSE(view().groupAnimations()->isEnabled());
    EXPECT_TRUE(view().groupAnimations()->isChecked());
    EXPECT_TRUE(AppSettings::groupAnimations());

    // The ninth item is Descending: there are six orders, then the separator, then the two
    // direction items.
    sort.actions()[8]->trigger();
    EXPECT_FALSE(model.sortAscending());
    EXPECT_EQ(checked(sort), (QStringList{"Surface", "Descending"}));

    // The model's own changes show too.
    model.setSortOrder(GridSortOrder::name);
    model.setSortAscending(true);
    EXPECT_EQ(checked(sort), (QStringList{"Name", "Ascending"}));
    EXPECT_TRUE(view().groupAnimations()->isEnabled());
    view().groupAnimations()->trigger();
    EXPECT_FALSE(AppSettings::groupAnimations());
}

TEST_F(ViewMenuTest, TheCategoryKeysKeepTheirDigitsWhenAGameLacksACategory) {
    start();
    MainWindow& quake = windowOn(test::textures(1, "wad2", "quake"), "quake.wad");
    DocumentModel& model = quake.model();
    // Quake has no Random Tiles item, so Ctrl+7 is missing from the list while Other Lumps keeps
    // Ctrl+8.
    EXPECT_EQ(categoryItems(),
              (QStringList{"All Textures Ctrl+1", "Solid Ctrl+2", "Liquids Ctrl+3", "Sky Ctrl+4",
                           "Animated Ctrl+5", "Transparent Ctrl+6", "Other Lumps Ctrl+8", "-",
                           "Needs Attention ", "-", "Used ", "Unused ", "Missing "}));
    model.setCategory(SidebarCategory::solid);
    // Ctrl+7 reaches no item for Quake, so the category stays solid.
    QTest::keyClick(&quake, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(model.category(), SidebarCategory::solid);
    QTest::keyClick(&quake, Qt::Key_8, Qt::ControlModifier);
    EXPECT_EQ(model.category(), SidebarCategory::other);

    // The map categories wait for maps.
    const QList<QAction*> items = view().categoryMenu().actions();
    // The third item from the end is Used, ahead of Unused and Missing.
    QAction* used = items[items.size() - 3];
    EXPECT_FALSE(used->isEnabled());
    // Connecting one map enables the map-based categories.
    model.setConnectedMaps(maps(1));
    EXPECT_TRUE(used->isEnabled());
    used->trigger();
    EXPECT_EQ(model.category(), SidebarCategory::usedByMaps);
    view().needsAttention()->trigger();
    EXPECT_EQ(model.category(), SidebarCategory::needsAttention);

    // Half-Life tiles randomly.
    MainWindow& halfLife = windowOn(test::textures(1, "wad3", "halflife"), "halflife.wad");
    EXPECT_EQ(categoryItems().mid(0, 9), (QStringList{"All Textures Ctrl+1", "Solid Ctrl+2", "Liquids Ctrl+3",
                                                      "Sky Ctrl+4", "Animated Ctrl+5", "Transparent Ctrl+6",
                                                      "Random Tiles Ctrl+7", "Other Lumps Ctrl+8", "-"}));
    QTest::keyClick(&halfLife, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(halfLife.model().category(), SidebarCategory::randomTiles);
}

// Texture menu

TEST_F(ViewMenuTest, WithoutThePanelOnlyQuickLookWorksAndOnlyWithASelection) {
    ScriptedPreview panel;
    start();
    MainWindow& window = windowWith({test::mipmapped("wall", 16)});
    // The preview items that need an open panel; Quick Look and the mip levels are checked
    // separately.
    const std::vector<QAction*> previewItems = {
        texture().playback(), texture().previousFrame(),    texture().nextFrame(),    texture().tile(),
        texture().offset(),   texture().fullbrightPixels(), texture().lightPreview(), texture().background()};
    window.model().setSelection({});
    EXPECT_FALSE(texture().quickLook()->isEnabled());
    for (QAction* item : previewItems)
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // Four mip-level items are listed even with the panel closed, and all of them are disabled.
    EXPECT_EQ(titles(texture().mipLevelMenu()), (QStringList{"Mip 0", "Mip 1", "Mip 2", "Mip 3"}));
    for (QAction* level : texture().mipLevelMenu().actions())
        EXPECT_FALSE(level->isEnabled());

    window.model().setSelection({idOf(window, "wall")});
    EXPECT_TRUE(texture().quickLook()->isEnabled());
    // With the panel closed, Ctrl+Y asks for it to be shown for the selection.
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(panel.asked, QStringList{"show"});

    // Open, the panel closes even with nothing selected.
    window.model().setSelection({});
    // Once the panel reports itself shown, Ctrl+Y asks for it to close, even with an empty
    // selection.
    panel.set({.isShown = true});
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(panel.asked, (QStringList{"show", "close"}));
}

TEST_F(ViewMenuTest, ThePreviewItemsFollowWhatTheShownTextureAllows) {
    ScriptedPreview panel;
    start();
    using Sequence = PreviewState::Sequence;
    // Each case gives a preview state and whether Play Animation and the two frame-step items
    // should be enabled. Per the table, liquids, skies and timed animations of two or more frames
    // can play. Random tiles step but do not play, and a single frame allows neither.
    const struct {
        const char* shown;
        PreviewState state;
        bool play;
        bool frames;
    } cases[] = {
        {"closed on a liquid", {.isLiquid = true}, false, false},
        {"a liquid of no animation", {.isShown = true, .showsTexture = true, .isLiquid = true}, true, false},
        {"a sky", {.isShown = true, .showsTexture = true, .isSky = true}, true, false},
        {"random tiles of three frames",
         {.isShown = true, .showsTexture = true, .sequence = Sequence::random, .playableFrames = 3},
         false,
         true},
        {"a timed animation of two frames",
         {.isShown = true, .showsTexture = true, .sequence = Sequence::timed, .playableFrames = 2},
         true,
         true},
        {"a timed animation of one frame",
         {.isShown = true, .showsTexture = true, .sequence = Sequence::timed, .playableFrames = 1},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        panel.set(c.state);
        EXPECT_EQ(texture().playback()->isEnabled(), c.play);
        EXPECT_EQ(texture().previousFrame()->isEnabled(), c.frames);
        EXPECT_EQ(texture().nextFrame()->isEnabled(), c.frames);
    }

    // A playing state retitles the playback item, and levelCount 4 with mipLevel 2 checks Mip 2
    // and enables all four levels.
    panel.set({.isShown = true, .isPlaying = true, .showsTexture = true, .levelCount = 4, .mipLevel = 2});
    EXPECT_EQ(texture().playback()->text(), "Pause Animation");
    EXPECT_EQ(checked(texture().mipLevelMenu()), QStringList{"Mip 2"});
    for (QAction* level : texture().mipLevelMenu().actions())
        EXPECT_TRUE(level->isEnabled());
    // The fourth level item asks for "mip 3". The following state, which shows no texture,
    // disables every level.
    texture().mipLevelMenu().actions()[3]->trigger();
    panel.set({.isShown = true, .showsTexture = false});
    for (QAction* level : texture().mipLevelMenu().actions())
        EXPECT_FALSE(level->isEnabled());

    // Tile and Offset hide their stored switch while they are not possible.
    panel.set({.isShown = true,
               .showsTexture = true,
               .isTiled = true,
               .canTile = false,
               .isOffset = true,
               .canOffset = true});
    // Tile is stored as on but is not possible here, so it shows unchecked and disabled. Offset,
    // being possible, keeps its stored check.
    EXPECT_FALSE(texture().tile()->isChecked());
    EXPECT_FALSE(texture().tile()->isEnabled());
    EXPECT_TRUE(texture().offset()->isChecked());

    // Background: the liquid's alpha, else the see-through background.
    panel.set({.isShown = true, .showsTexture = true, .isLiquid = true});
    ASSERT_TRUE(texture().background()->isEnabled());
    texture().background()->trigger();
    panel.set({.isShown = true, .showsTexture = true, .canShowSeeThroughBackground = true});
    ASSERT_TRUE(texture().background()->isEnabled());
    texture().background()->trigger();
    // The requests arrive in trigger order: the mip level, then alpha for the liquid, then the
    // see-through background.
    EXPECT_EQ(panel.asked, (QStringList{"mip 3", "alpha", "see-through"}));
}

TEST_F(ViewMenuTest, RenameShowsAHiddenInspectorAndAsksItToEditTheName) {
    start();
    MainWindow& window = windowWith({test::mipmapped("wall", 16), test::mipmapped("door", 16)});
    DocumentModel& model = window.model();
    // Rename needs exactly one selected texture.
    model.setSelection({idOf(window, "wall"), idOf(window, "door")});
    EXPECT_FALSE(texture().rename()->isEnabled());
    model.setSelection({idOf(window, "wall")});
    ASSERT_TRUE(texture().rename()->isEnabled());

    model.setInspectorPresented(false);
    // The inspector's command serial grows by one per request. This shows that Rename sent one
    // rename command after presenting the hidden inspector.
    const auto sent = model.inspectorCommands().latestSerial();
    texture().rename()->trigger();
    EXPECT_TRUE(model.isInspectorPresented());
    ASSERT_EQ(model.inspectorCommands().latestSerial(), sent + 1);
    EXPECT_EQ(model.inspectorCommands().sent().back().command, InspectorCommand::rename);
}

TEST_F(ViewMenuTest, ReplaceImageAsksForTheOneSelectedTexture) {
    start();
    // An opaque 768-byte lump can be renamed but cannot have its image replaced.
    MainWindow& window = windowWith({test::opaque("palette", 768), test::mipmapped("wall", 16)});
    DocumentModel& model = window.model();
    model.setSelection({idOf(window, "palette")});
    EXPECT_FALSE(texture().replaceImage()->isEnabled());
    EXPECT_TRUE(texture().rename()->isEnabled());
    model.setSelection({idOf(window, "wall")});
    ASSERT_TRUE(texture().replaceImage()->isEnabled());
    EXPECT_EQ(texture().replaceImage()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    texture().replaceImage()->trigger();
    // Triggering only records the selected texture's id as a request on the model.
    EXPECT_EQ(model.replaceImageRequest(), idOf(window, "wall"));
}

TEST_F(ViewMenuTest, TheRepairsAndFullbrightRemovalAreEnabledByWhatTheyWouldChange) {
    const radidu::Lump plain = test::mipmapped("plain", 16);
    const radidu::Lump stored = test::mipmapped("typed", 16);
    // Rebuilt from the stored lump's id, name and payload, with an explicit type byte added. This
    // makes it the one texture the model counts as mistyped.
    const radidu::Lump typed(stored.id(), stored.name(), stored.payload(), std::nullopt, std::uint8_t{0x43});
    start();
    MainWindow& window = windowOn(
        radidu::TextureContainer({plain, typed, test::mipmapped("glow", 16, {1, glowing})}, "wad2", "quake"));
    DocumentModel& model = window.model();
    ASSERT_EQ(model.mistypedTextureCount(), 1);
    const struct {
        const char* selected;
        QStringList ids;
        bool repairSelected;
        bool removeFullbrights;
    } cases[] = {
        {"nothing", {}, false, false},
        {"a plain texture", {"plain"}, false, false},
        {"the mistyped texture", {"typed"}, true, false},
        {"the glowing texture", {"glow"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        DocumentModel::Selection selection;
        for (const QString& name : c.ids)
            selection.insert(idOf(window, name.toStdString()));
        model.setSelection(selection);
        // Lets pending background work finish before the enabled states are read.
        test::finishBackgroundWork();
        // Repair All depends on the document, not the selection: it stays on while any texture is
        // mistyped and turns off once the repair leaves none.
        EXPECT_TRUE(texture().repairAllTextureTypes()->isEnabled());
        EXPECT_EQ(texture().repairSelectedTextureTypes()->isEnabled(), c.repairSelected);
        EXPECT_EQ(texture().removeFullbrightPixels()->isEnabled(), c.removeFullbrights);
    }
    texture().repairAllTextureTypes()->trigger();
    EXPECT_EQ(model.mistypedTextureCount(), 0);
    EXPECT_FALSE(texture().repairAllTextureTypes()->isEnabled());
}

TEST_F(ViewMenuTest, TheViewAndTextureMenusSitBetweenEditAndHelpInTheirOrder) {
    start();
    MainWindow& window = *windows().front();
    activate(window);
    QStringList menus;
    for (const QAction* menu : window.menuBar()->actions())
        menus << menu->text();
    // The ampersands mark the mnemonics that opening a menu by its letter, such as V for View,
    // relies on.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Texture", "&Help"}));
    EXPECT_EQ(titles(*window.menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"))),
              (QStringList{"Hide Sidebar", "-", "Hide Inspector", "-", "as Grid", "as List", "-", "Zoom In", "Zoom Out",
                           "Actual Size", "Gamma", "Game", "Sort By", "Group Animations", "Category", "-"}));
    EXPECT_EQ(titles(*window.menuBar()->findChild<QMenu*>(QStringLiteral("textureMenu"))),
              (QStringList{"Quick Look", "Play Animation", "Previous Frame", "Next Frame", "Mip Level",
                           "Tile", "Offset", "Fullbright Pixels", "Light Preview", "Background", "Rename",
                           "Replace Image…", "Export Selected…", "-", "Remove Fullbright Pixels",
                           "Repair Selected Texture Types", "Repair All Texture Types"}));
    // Zoom In answers both Ctrl++ and Ctrl+=, the second reachable without Shift.
    const QList<QKeySequence> zoomIn = view().zoomIn()->shortcuts();
    EXPECT_EQ(zoomIn, (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl++")),
                                           QKeySequence(QStringLiteral("Ctrl+="))}));
    EXPECT_EQ(view().zoomOut()->shortcut(), QKeySequence(QStringLiteral("Ctrl+-")));
    EXPECT_EQ(view().actualSize()->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    EXPECT_EQ(view().layouts()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+1")));
    EXPECT_EQ(texture().quickLook()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    for (const char* name : {"viewMenu", "textureMenu"}) {
        auto* menu = window.menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
        // The menus are never shown here, so adjustSize gives each one its full size before the
        // screenshot.
        menu->adjustSize();
        test::saveScreenshot(*menu, QString::fromLatin1(name));
    }
}
