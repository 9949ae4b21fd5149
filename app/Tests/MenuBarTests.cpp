/*
 * Checks the application menu bar against the focused window. It covers which File and Edit items
 * are enabled in each situation, that they follow model changes and window closes without a
 * refresh, that shortcuts of disabled items do nothing, the order and keys of the menus, and what
 * several File items do. MenuBarTest starts the application with start(), opens windows with
 * windowWith and brings them forward with activate. file() and commands() reach the items, and
 * panels queues the maps chosen for a new WAD and records error alerts.
 */
#include "MapFixtures.h"
#include "MenuFixtures.h"

#include "App/FileMenuItems.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>

using namespace texelforge;
using test::MenuBarTest;
using test::titles;
namespace fs = std::filesystem;

TEST_F(MenuBarTest, EachItemIsEnabledExactlyWhenTheFocusedWindowAllowsIt) {
    start();
    MainWindow& window = windowWith({test::opaque("palette", 768), test::opaque("colormap", 64),
                                     test::mipmapped("wall", 16), test::mipmapped("door", 16)});
    DocumentModel& model = window.model();
    // always holds the items enabled with no window; withWindow holds those enabled for a window
    // with textures and nothing selected.
    const QStringList always = {"New WAD For", "New from BSP"};
    const QStringList withWindow = always + QStringList{"New WAD Converted To", "Import Images",
                                                        "Export Contact Sheet", "Print", "Find"};
    const struct {
        const char* situation;
        std::function<void()> setUp;
        QStringList enabled;
        // The default title; only the one-map case overrides it.
        QString stopTitle = QStringLiteral("Stop Comparing with All Maps");
    } cases[] = {
        {"nothing selected", [&] { model.setSelection({}); }, withWindow},
        {"one texture selected",
         [&] { model.setSelection({idOf(window, "wall")}); },
         {"New WAD For", "New from BSP", "New WAD Converted To", "Import Images", "Export",
          "Export Contact Sheet", "Print", "Duplicate", "Find"}},
        {"only opaque lumps selected",
         [&] {
             // A selection of only opaque lumps allows Duplicate but not Export.
             model.setSelection({idOf(window, "palette"), idOf(window, "colormap")});
         },
         withWindow + QStringList{"Duplicate"}},
        {"a selected texture hidden by the search",
         [&] {
             // A selected texture hidden by the search does not count for Export; only Duplicate
             // is added.
             model.setSearchText(QStringLiteral("door"));
             model.setSelection({idOf(window, "wall")});
         },
         withWindow + QStringList{"Duplicate"}},
        {"an export running",
         [&] {
             model.setSearchText({});
             model.setSelection({idOf(window, "wall")});
             // While an export runs, Export, Export Contact Sheet, Print and Stop Comparing are
             // off, but Duplicate and Find stay on.
             model.setExportProgress(runningExport());
         },
         {"New WAD For", "New from BSP", "New WAD Converted To", "Import Images", "Duplicate", "Find"}},
        {"the export ended",
         [&] { model.setExportProgress(nullptr); },
         {"New WAD For", "New from BSP", "New WAD Converted To", "Import Images", "Export",
          "Export Contact Sheet", "Print", "Duplicate", "Find"}},
        {"one connected map",
         [&] {
             model.setSelection({});
             // One map retitles the item to "the Map"; any other number keeps the default title.
             model.setConnectedMaps(maps(1));
         },
         withWindow + QStringList{"Stop Comparing"}, QStringLiteral("Stop Comparing with the Map")},
        {"three connected maps", [&] { model.setConnectedMaps(maps(3)); },
         withWindow + QStringList{"Stop Comparing"}},
        {"no map", [&] { model.setConnectedMaps({}); }, withWindow},
        {"an empty WAD", [&] { windowWith({}); }, {"New WAD For", "New from BSP", "Import Images", "Find"}},
        {"no window",
         [&] {
             // Once every window is closed, only the items in always remain enabled.
             for (MainWindow* each : windows())
                 each->closeWithoutAsking();
         },
         always},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        c.setUp();
        // Without any refresh asked for: the items follow what they watch.
        QStringList expected = c.enabled;
        QStringList enabled = enabledFileAndEditItems();
        // Both lists are sorted because only the set of enabled items matters, not their menu
        // order.
        expected.sort();
        enabled.sort();
        EXPECT_EQ(enabled, expected);
        EXPECT_EQ(file().stopComparing()->text(), c.stopTitle);
    }
    // The application's items need no window.
    for (QAction* item : {commands().help().manual, commands().help().releaseNotes,
                          commands().help().licenses, commands().help().about, commands().edit().settings})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
}

TEST_F(MenuBarTest, TheItemsFollowTheFocusedWindowAndItsCloseTurnsThemOffAtOnce) {
    start();
    MainWindow& textures = windowWith({test::mipmapped("wall", 16)});
    textures.model().setSelection({idOf(textures, "wall")});
    textures.model().setConnectedMaps(maps(1));
    // The empty window, opened last, is the one the items follow, so Duplicate and Stop Comparing
    // are off.
    MainWindow& empty = windowWith({});
    EXPECT_FALSE(commands().edit().duplicate->isEnabled());
    EXPECT_FALSE(file().stopComparing()->isEnabled());

    activate(textures);
    EXPECT_TRUE(commands().edit().duplicate->isEnabled());
    EXPECT_TRUE(file().stopComparing()->isEnabled());
    EXPECT_TRUE(file().exportSelection()->isEnabled());

    // Right after the close, before deferred deletion, the closed window's items are already off.
    textures.closeWithoutAsking();
    for (QAction* item : {commands().edit().duplicate, commands().edit().find, file().exportSelection(),
                          file().importImages(), file().stopComparing()})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // Flushes deferred deletions so the closed window is really gone before the next activation.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    activate(empty);
    EXPECT_TRUE(commands().edit().find->isEnabled());
    // In the empty window Find is on and Duplicate is off.
    EXPECT_FALSE(commands().edit().duplicate->isEnabled());
}

TEST_F(MenuBarTest, ADisabledItemsShortcutDoesNothing) {
    start();
    MainWindow& window = windowWith({test::mipmapped("wall", 16)});
    DocumentModel& model = window.model();
    model.setSelection({});
    // Any grid command the window sends raises latestSerial, so an unchanged value means Export
    // sent nothing.
    const auto sent = model.gridCommands().latestSerial();

    // With nothing selected, Ctrl+D (Duplicate) and Ctrl+Shift+E (Export) are disabled, and their
    // keys change nothing.
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.container().lumps.size(), 1u);
    EXPECT_EQ(model.gridCommands().latestSerial(), sent);

    model.setSelection({idOf(window, "wall")});
    // With wall selected, the same keys duplicate it into a second lump and send a grid command.
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(model.container().lumps.size(), 2u);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(model.gridCommands().latestSerial(), sent);
}

TEST_F(MenuBarTest, TheFileAndEditMenusHoldTheirItemsInOrderWithTheirKeys) {
    start();
    MainWindow& window = *windows().front();
    const QMenuBar* bar = window.menuBar();
    auto* fileMenu = bar->findChild<QMenu*>(QStringLiteral("fileMenu"));
    auto* editMenu = bar->findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_NE(editMenu, nullptr);
    EXPECT_EQ(titles(*fileMenu), (QStringList{"&New",
                                              "&Open…",
                                              "Open &Recent",
                                              "-",
                                              "New WAD For",
                                              "New from BSP…",
                                              "New WAD with Used Textures",
                                              "New WAD Converted To",
                                              "-",
                                              "&Close",
                                              "&Save",
                                              "Save &As…",
                                              "Re&vert to Saved",
                                              "-",
                                              "Import Images…",
                                              "Export…",
                                              "Export Contact Sheet…",
                                              "-",
                                              "Compare with Maps…",
                                              "Open Listed WADs",
                                              "Stop Comparing with All Maps",
                                              "-",
                                              "Print…",
                                              "-",
                                              "&Quit"}));
    // The New WAD For submenu lists three games, in this order.
    EXPECT_EQ(titles(file().newWADFor()), (QStringList{"Quake", "Hexen II", "Half-Life"}));
    EXPECT_EQ(titles(*editMenu), (QStringList{"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "&Delete",
                                              "Select &All", "D&uplicate", "-", "&Find", "-", "Se&ttings…"}));

    const struct {
        QAction* item;
        const char* keys;
    } keys[] = {
        {file().importImages(), "Ctrl+Shift+I"},
        {file().exportSelection(), "Ctrl+Shift+E"},
        {file().print(), "Ctrl+P"},
        {commands().edit().find, "Ctrl+F"},
        {commands().edit().duplicate, "Ctrl+D"},
    };
    for (const auto& [item, sequence] : keys)
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(sequence))) << sequence;
    // These items have no shortcut at all.
    for (QAction* none : {file().newFromBSP(), file().exportContactSheet(), file().stopComparing()})
        EXPECT_TRUE(none->shortcut().isEmpty()) << none->text().toStdString();
    test::saveScreenshot(window, QStringLiteral("menu-bar-window"));
}

TEST_F(MenuBarTest, NewWADForMakesAnEmptyWindowOfThatGameWhateverTheDefault) {
    // The default game is set before start, so the first window opens with it.
    AppSettings::store().setValue(AppSettings::Keys::defaultGame, QStringLiteral("hexen2"));
    start();
    const QList<QAction*> games = file().newWADFor().actions();
    ASSERT_EQ(games.size(), 3);
    // Each game item carries its profile id as data; index 2 is halflife.
    EXPECT_EQ(games[2]->data().toString(), "halflife");
    games[2]->trigger();
    ASSERT_EQ(windows().size(), 2u);
    MainWindow& made = *windows().back();
    waitUntilStarted(made);
    // The new window has no file, no lumps, and the halflife profile with its wad3 format.
    EXPECT_EQ(made.fileURL(), std::nullopt);
    EXPECT_TRUE(made.model().container().lumps.empty());
    EXPECT_EQ(made.model().profile().id(), "halflife");
    EXPECT_EQ(made.model().format().id(), "wad3");
    EXPECT_EQ(windows().front()->model().profile().id(), "hexen2") << "the first window follows the default";
}

TEST_F(MenuBarTest, NewWADConvertedToListsTheFocusedWindowsOtherGames) {
    start();
    windowWith({test::mipmapped("wall", 16)});
    // For the first window, Hexen II is the only game offered.
    EXPECT_EQ(titles(file().newWADConvertedTo()), QStringList{"Hexen II"});
    file().newWADFor().actions()[2]->trigger();
    MainWindow& halfLife = *windows().back();
    waitUntilStarted(halfLife);
    // A texture is added because a window with no lumps disables this submenu whatever its game.
    halfLife.model().insert({test::mipmapped("wall", 16)}, QStringLiteral("Add"));
    activate(halfLife);
    EXPECT_EQ(halfLife.model().profile().id(), "halflife");
    // For the Half-Life window nothing is offered, and the submenu's own action is disabled.
    EXPECT_TRUE(titles(file().newWADConvertedTo()).isEmpty());
    EXPECT_FALSE(file().newWADConvertedTo().menuAction()->isEnabled());
}

TEST_F(MenuBarTest, PrintAndExportContactSheetDifferOnlyInPrinting) {
    start();
    MainWindow& window = windowWith({test::mipmapped("wall", 16)});
    std::vector<ContactSheetRequest> requests;
    // Print is triggered twice to show that each trigger makes a new request with its own id.
    for (QAction* item : {file().exportContactSheet(), file().print(), file().print()}) {
        item->trigger();
        ASSERT_TRUE(window.model().contactSheetRequest());
        requests.push_back(*window.model().contactSheetRequest());
    }
    EXPECT_FALSE(requests[0].printing);
    EXPECT_TRUE(requests[1].printing);
    for (const auto& request : requests)
        EXPECT_EQ(request.textures, std::nullopt);
    EXPECT_NE(requests[0].id, requests[1].id);
    EXPECT_NE(requests[1].id, requests[2].id) << "each choice is a new request";
}

TEST_F(MenuBarTest, FindFocusesTheWindowsSearchField) {
    start();
    MainWindow& window = windowWith({});
    // Focus starts on the splitter so that its move to the search field can be seen; qWaitFor
    // allows the focus change to arrive later.
    window.splitter().setFocus();
    commands().edit().find->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.searchField().hasFocus(); }, 5000));
}

TEST_F(MenuBarTest, StopComparingLeavesNoMapAndTurnsItselfOff) {
    start();
    MainWindow& window = windowWith({test::mipmapped("wall", 16)});
    window.model().setConnectedMaps(maps(3));
    ASSERT_TRUE(file().stopComparing()->isEnabled());
    // Stopping with three maps connected removes all of them, which in turn disables the item.
    file().stopComparing()->trigger();
    EXPECT_TRUE(window.model().connectedMaps().empty());
    EXPECT_FALSE(file().stopComparing()->isEnabled());
}

TEST_F(MenuBarTest, NewFromBSPMakesOneWindowOfTheMapsTexturesOrShowsTheNote) {
    start();
    const auto first = test::writeBytes(temp / "maps" / "first.bsp", test::bsp29({{"brick"}, {"+0lava"}}));
    const auto second = test::writeBytes(temp / "maps" / "second.bsp", test::bsp29({{"stone", 32}}));
    // refers.bsp has a texture with no pixel data, and broken.bsp is three bytes that are not a
    // BSP.
    const auto referring =
        test::writeBytes(temp / "maps" / "refers.bsp", test::bsp29({{"ghost", 16, std::nullopt}}));
    const auto broken = test::writeBytes(temp / "maps" / "broken.bsp", {1, 2, 3});

    // Cancelled: nothing.
    panels.mapsForNewWAD.push_back({});
    file().newFromBSP()->trigger();
    test::finishBackgroundWork();
    EXPECT_EQ(windows().size(), 1u);

    // Two maps give one new, unsaved window holding every texture in map order.
    panels.mapsForNewWAD.push_back({first, second});
    file().newFromBSP()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows().size() == 2; }, 10000));
    MainWindow& made = *windows().back();
    waitUntilStarted(made);
    EXPECT_EQ(made.fileURL(), std::nullopt);
    EXPECT_EQ(test::names(made.model().container().lumps),
              (std::vector<std::string>{"brick", "+0lava", "stone"}));
    EXPECT_TRUE(panels.errors.empty());

    // Neither map gives a texture, so no window is made; one parentless alert has one paragraph
    // per map, separated by a blank line, broken.bsp first.
    panels.mapsForNewWAD.push_back({referring, broken});
    file().newFromBSP()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels.errors.empty(); }, 10000));
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(panels.errors[0].parent, nullptr);
    EXPECT_EQ(panels.errors[0].text, QStringLiteral("No textures were added"));
    const QStringList paragraphs = panels.errors[0].informativeText.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_TRUE(paragraphs[0].contains(QStringLiteral("broken.bsp"))) << paragraphs[0].toStdString();
    EXPECT_TRUE(paragraphs[1].contains(QStringLiteral("refers.bsp"))) << paragraphs[1].toStdString();
}

TEST_F(MenuBarTest, CheckForUpdatesStaysOffWithoutAnUpdater) {
    start();
    // Without an updater the check item stays disabled; the manual answers to both Ctrl+? and F1.
    EXPECT_FALSE(app->updates().canCheckForUpdates());
    EXPECT_FALSE(commands().help().checkForUpdates->isEnabled());
    const QList<QKeySequence> manualKeys = commands().help().manual->shortcuts();
    EXPECT_TRUE(manualKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Question)));
    EXPECT_TRUE(manualKeys.contains(QKeySequence(Qt::Key_F1)));
}
