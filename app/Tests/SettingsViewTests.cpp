/*
 * Tests the settings window, the manual window and the menus through the application fixture
 * AppTest, which supplies app, windows(), start() and makeApp(). Tests trigger the same QActions
 * the menus hold, then find the resulting windows through appWindows() and inspect them. The
 * game-picker tests tie the General tab to the defaultGame setting in both directions and show
 * that a new choice reaches only documents made afterwards. Others check that each window is
 * reused rather than duplicated, tab sizes, closing by keyboard and the Help menu's items, saving
 * screenshots along the way.
 */
#include "AppFixtures.h"
#include "UserInput.h"

#include "App/AppCommands.h"
#include "App/AppWindows.h"
#include "Manual/ManualBrowser.h"
#include "Manual/ManualFindBar.h"
#include "Manual/ManualPageView.h"
#include "Manual/ManualWindow.h"
#include "Settings/GeneralSettingsView.h"
#include "Settings/ImportSettingsView.h"
#include "Settings/MapSettingsView.h"
#include "Settings/SettingsView.h"
#include "Settings/UpdateSettingsView.h"
#include "Updates/UpdateController.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>

using namespace texelforge;
using test::AppTest;

namespace {

QStringList items(const QComboBox& box) {
    QStringList texts;
    for (int index = 0; index < box.count(); ++index)
        texts << box.itemText(index);
    return texts;
}

QStringList titles(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

TEST_F(AppTest, WithNothingStoredTheGeneralTabShowsQuakeAndListsTheGamesByTheirOwnNames) {
    // With the key removed the picker must fall back to Quake.
    AppSettings::store().remove(AppSettings::Keys::defaultGame);
    GeneralSettingsView view;
    // The picker lists each game by its display name, in this order.
    EXPECT_EQ(items(view.gamePicker()),
              (QStringList{QStringLiteral("Quake (id1)"), QStringLiteral("Hexen II"),
                           QStringLiteral("Half-Life")}));
    EXPECT_EQ(view.gamePicker().currentText(), QStringLiteral("Quake (id1)"));
    // Nothing is written by looking.
    EXPECT_FALSE(AppSettings::store().contains(AppSettings::Keys::defaultGame));

    // Two-way: the tab follows the setting written elsewhere.
    AppSettings::store().setValue(AppSettings::Keys::defaultGame, QStringLiteral("hexen2"));
    EXPECT_EQ(view.gamePicker().currentText(), QStringLiteral("Hexen II"));
}

TEST_F(AppTest, ChoosingAGameChangesOnlyTheWADsMadeAfterwards) {
    start();
    ASSERT_EQ(windows().size(), 1u);
    MainWindow& open = *windows().front();
    // The window opened by start uses the default game, Quake.
    ASSERT_EQ(open.model().profile().id(), "quake");

    app->commands().edit().settings->trigger();
    SettingsView* settings = app->appWindows().settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    auto* general = qobject_cast<GeneralSettingsView*>(settings->tabs().widget(0));
    ASSERT_NE(general, nullptr);
    // Chosen by display text; the setting then holds the profile id "halflife", not the text.
    general->gamePicker().setCurrentIndex(general->gamePicker().findText(QStringLiteral("Half-Life")));
    EXPECT_EQ(AppSettings::store().value(AppSettings::Keys::defaultGame), QStringLiteral("halflife"));
    // The open document keeps the game it was made with.
    EXPECT_EQ(open.model().profile().id(), "quake");

    app->commands().file().newDocument->trigger();
    ASSERT_EQ(windows().size(), 2u);
    // Only the document made after the choice uses Half-Life.
    EXPECT_EQ(windows().back()->model().profile().id(), "halflife");
    EXPECT_EQ(open.model().profile().id(), "quake");
}

TEST_F(AppTest, TheSettingsWindowIsOneNonModalWindow480WideOnEveryTab) {
    makeApp();
    QAction* settingsItem = app->commands().edit().settings;
    // Ctrl+Comma opens the settings.
    EXPECT_EQ(settingsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settingsItem->trigger();
    SettingsView* settings = app->appWindows().settingsWindow();
    ASSERT_NE(settings, nullptr);
    // Triggering again must give back the same window, not a second one.
    settingsItem->trigger();
    EXPECT_EQ(app->appWindows().settingsWindow(), settings);
    EXPECT_FALSE(settings->isModal());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));

    QTabWidget& tabs = settings->tabs();
    QStringList names;
    for (int index = 0; index < tabs.count(); ++index) {
        names << tabs.tabText(index);
        EXPECT_FALSE(tabs.tabIcon(index).isNull());
        tabs.setCurrentIndex(index);
        // Processing events lets the layout settle after the tab switch before sizes are read.
        QCoreApplication::processEvents();
        // Both the tab widget and the window must be exactly tabWidth wide on every tab.
        EXPECT_EQ(tabs.width(), SettingsView::tabWidth);
        EXPECT_EQ(settings->width(), SettingsView::tabWidth);
        // The whole tab is shown: nothing squeezed below what it asks for.
        EXPECT_GE(tabs.currentWidget()->height(), tabs.currentWidget()->minimumSizeHint().height());
        test::saveScreenshot(*settings, QStringLiteral("settings-") + tabs.tabText(index).toLower());
    }
    // The tabs in this order; the casts below check each tab's widget type by index.
    EXPECT_EQ(names, (QStringList{QStringLiteral("General"), QStringLiteral("Import"), QStringLiteral("Maps"),
                                  QStringLiteral("Updates")}));
    EXPECT_NE(qobject_cast<ImportSettingsView*>(tabs.widget(1)), nullptr);
    EXPECT_NE(qobject_cast<MapSettingsView*>(tabs.widget(2)), nullptr);
    EXPECT_NE(qobject_cast<UpdateSettingsView*>(tabs.widget(3)), nullptr);

    settings->close();
    // Closing leads to a deferred delete; running the posted DeferredDelete events destroys the
    // window now, so the app must then hand out null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->appWindows().settingsWindow(), nullptr);
}

TEST_F(AppTest, TheHelpItemsShowTheirPageInTheOneManualWindow) {
    makeApp();
    // appWindows hands out the very same manual and updates objects the app holds.
    EXPECT_EQ(&app->appWindows().manual(), &app->manual());
    EXPECT_EQ(&app->appWindows().updates(), &app->updates());
    // Before any Help item runs there is no manual view and no manual window.
    EXPECT_FALSE(app->updates().canCheckForUpdates());
    EXPECT_FALSE(app->manual().hasView());
    EXPECT_EQ(app->appWindows().manualWindow(), nullptr);

    const AppCommands::Help& help = app->commands().help();
    // Ctrl+? is one of the manual item's shortcuts.
    EXPECT_TRUE(help.manual->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Question)));
    struct Case {
        QAction* item;
        ManualPage page;
    };
    ManualWindow* window = nullptr;
    for (const Case& c :
         {Case{help.licenses, ManualPage::licenses}, Case{help.releaseNotes, ManualPage::releaseNotes},
          Case{help.manual, ManualPage::manual}}) {
        EXPECT_TRUE(c.item->isEnabled());
        c.item->trigger();
        ASSERT_NE(app->appWindows().manualWindow(), nullptr);
        // The first item opens the window; each later item must reuse it and only switch its page
        // and title.
        if (!window) window = app->appWindows().manualWindow();
        EXPECT_EQ(app->appWindows().manualWindow(), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(app->manual().page(), c.page);
        EXPECT_EQ(window->windowTitle(), c.page.title());
    }
}

TEST_F(AppTest, EscapeAndCtrlWCloseTheSettingsAndManualWindowsAndLeaveTheDocumentWindow) {
    start();
    MainWindow& document = *windows().front();
    ASSERT_TRUE(test::showActive(document));
    const auto openSettings = [&] {
        // Each round starts with the document window active, so Ctrl+Comma opens the settings from
        // there.
        EXPECT_TRUE(test::showActive(document));
        test::press(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        SettingsView* settings = app->appWindows().settingsWindow();
        EXPECT_NE(settings, nullptr);
        if (settings) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(settings));
        }
        // A QPointer turns null if the window is deleted, so the wait below accepts either
        // deletion or hiding.
        return QPointer<SettingsView>(settings);
    };
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        QPointer<SettingsView> settings = openSettings();
        ASSERT_TRUE(settings);
        test::press(keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !settings || !settings->isVisible(); }));
        // Closing the settings window must leave the document window open.
        EXPECT_TRUE(document.isVisible());
    }

    // In the manual, Escape closes the find bar first, then the window.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        ASSERT_TRUE(test::showActive(document));
        test::press(QKeySequence(Qt::CTRL | Qt::Key_Question));
        ManualWindow* manual = app->appWindows().manualWindow();
        ASSERT_NE(manual, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(manual));
        // The click puts focus into the page view before Ctrl+F.
        test::click(*app->manual().view().viewport());
        test::press(QKeySequence(Qt::CTRL | Qt::Key_F));
        ASSERT_TRUE(manual->findBar().isVisible());
        test::press(Qt::Key_Escape);
        EXPECT_FALSE(manual->findBar().isVisible());
        EXPECT_TRUE(manual->isVisible());
        // With the find bar already closed, the key under test now closes the window itself.
        test::press(keys);
        EXPECT_FALSE(manual->isVisible());
        EXPECT_TRUE(document.isVisible());
    }
}

TEST_F(AppTest, TheMenusOfAWindowEndWithHelpAndAboutNamesTheVersion) {
    start();
    ASSERT_EQ(windows().size(), 1u);
    QMenuBar* bar = windows().front()->menuBar();
    auto* help = bar->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    // Help must be the last menu in the bar.
    EXPECT_EQ(bar->actions().back(), help->menuAction());
    // "&&" is an escaped ampersand in menu text, shown as a single "&".
    EXPECT_EQ(titles(*help),
              (QStringList{QStringLiteral("Texelforge Manual"), QStringLiteral("Release Notes"),
                           QStringLiteral("Licenses && Acknowledgements"), QStringLiteral("-"),
                           QStringLiteral("Check for &Updates…"), QStringLiteral("&About Texelforge")}));
    auto* edit = bar->findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_NE(edit, nullptr);
    // The settings item ends the Edit menu.
    EXPECT_EQ(edit->actions().back(), app->commands().edit().settings);

    app->commands().help().about->trigger();
    QMessageBox* about = app->appWindows().aboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->text().contains(QCoreApplication::applicationVersion()));
    // The about box's informative text uses the plain ampersand, not the menu's escaped form.
    EXPECT_TRUE(about->informativeText().contains(QStringLiteral("Licenses & Acknowledgements")));
    test::saveScreenshot(*about, QStringLiteral("about"));
}
