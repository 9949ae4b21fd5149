/*
 * Tests the shared preview controller inside a started application window. The controller follows
 * the active window's model while its panel is closed, and the texture menu's actions drive
 * playback, tiling and mip level. It also covers Ctrl+Y toggling, the panel dropping its
 * stay-on-top flag while a window's dialog is open, menu keys pressed in the panel acting on its
 * window, and the panel's own keys. Also tested: the accessible name of a scrolling sky, F2 making
 * the name field visible, the keyboard returning to the panel after a cancelled dialog, and the
 * controller being detached when the application ends.
 */
#include "MenuFixtures.h"
#include "UserInput.h"

#include "App/TextureMenuItems.h"
#include "Browser/PreviewConnection.h"
#include "Grid/TextureGridView.h"
#include "Preview/CanvasContent.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookPanel.h"
#include "Views/ImportPanel.h"
#include "Views/NameEditor.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QAccessible>
#include <QWindow>

#include <algorithm>
#include <set>

using namespace texelforge;
using test::mipmapped;

namespace {

struct QuickLookAppTest : test::MenuBarTest {
    // The base teardown runs first; then the saved panel geometry is removed so the next test's
    // panel starts without it.
    void TearDown() override {
        test::MenuBarTest::TearDown();
        AppSettings::store().remove(QuickLookController::panelGeometryKey);
    }

    static QuickLookController& preview() { return QuickLookController::shared(); }
    TextureMenuItems& texture() const { return commands().textureItems(); }

    // The window in front, its first texture clicked in the browser and previewed with Space.
    static void previewFirstTexture(MainWindow& window) {
        ASSERT_TRUE(test::showActive(window));
        auto* grid = window.findChild<TextureGridView*>();
        ASSERT_NE(grid, nullptr);
        // Lets the grid lay itself out so the first cell's rectangle is where the click lands.
        QCoreApplication::processEvents();
        test::click(*grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        // The click must leave exactly the first visible lump selected before Space previews it.
        ASSERT_EQ(window.model().selection(), std::set{window.model().visibleLumps().at(0).id()});
        test::press(Qt::Key_Space);
        ASSERT_TRUE(preview().isPanelVisible());
    }
};

} // namespace

TEST_F(QuickLookAppTest, TheApplicationsPanelFollowsItsWindowsAndTheTextureMenuDrivesIt) {
    start();
    // After start, the application's preview connection is this controller.
    ASSERT_EQ(&PreviewConnection::shared(), &preview());
    MainWindow& window = windowWith({mipmapped("wall", 16), mipmapped("+0fan", 16), mipmapped("+1fan", 16)});
    EXPECT_EQ(preview().model(), &window.model()) << "the active window is followed while the panel is closed";
    EXPECT_EQ(preview().openDocuments(), &app->openDocuments());
    window.model().setSelection({idOf(window, "+0fan")});

    auto* grid = window.findChild<TextureGridView*>();
    ASSERT_NE(grid, nullptr);
    // Space on the grid shows the panel for the selected "+0fan" and ties it to this window.
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(preview().isShown());
    EXPECT_TRUE(preview().isPanelVisible());
    EXPECT_EQ(preview().documentWindow(), &window);

    ASSERT_TRUE(texture().playback()->isEnabled());
    texture().playback()->trigger();
    EXPECT_TRUE(preview().isPlaying());
    EXPECT_EQ(texture().playback()->text(), QStringLiteral("Pause Animation"));
    texture().tile()->trigger();
    EXPECT_TRUE(preview().isTiled());
    EXPECT_TRUE(texture().tile()->isChecked());
    // The third entry of the Mip Level menu sets level 2.
    texture().mipLevelMenu().actions().at(2)->trigger();
    EXPECT_EQ(preview().mipLevel(), 2);

    // Ctrl+Y works in the panel too, where no menu bar is.
    QTest::keyClick(preview().panel()->focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    // Hiding by Ctrl+Y also stops playback, and the playback action is disabled while nothing is
    // shown.
    EXPECT_FALSE(preview().isShown());
    EXPECT_FALSE(preview().isPlaying());
    EXPECT_FALSE(texture().playback()->isEnabled());

    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(preview().isShown());
    // Closing the window hides the panel and drops its model, since no window is left to follow.
    window.closeWithoutAsking();
    EXPECT_FALSE(preview().isShown());
    EXPECT_FALSE(preview().isPanelVisible());
    EXPECT_EQ(preview().model(), nullptr);
}

TEST_F(QuickLookAppTest, ThePanelGivesWayToTheDialogsOfTheWindowsAndFloatsAgainAfter) {
    start();
    MainWindow& window = windowWith({mipmapped("wall", 16), mipmapped("door", 16)});
    ASSERT_NO_FATAL_FAILURE(previewFirstTexture(window));
    QuickLookPanel& panel = *preview().panel();
    // The panel floats while its native window carries the stay-on-top flag.
    const auto floats = [&panel] {
        return panel.windowHandle() && panel.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    EXPECT_TRUE(floats());

    // Replace Image… from the window: its file panel comes above the preview.
    ASSERT_TRUE(test::showActive(window));
    bool answered = false;
    // Starts true so the check after the wait can only pass through what the dialog handler saw.
    bool floatedUnderIt = true;
    test::whenDialogShows([&](QDialog& dialog) {
        EXPECT_NE(qobject_cast<ImportPanel*>(&dialog), nullptr);
        floatedUnderIt = floats();
        answered = true;
        test::saveScreenshot(dialog, QStringLiteral("replace-image-over-preview"));
        // The desktop gives the new panel the keyboard.
        EXPECT_TRUE(test::showActive(dialog));
        test::press(Qt::Key_Escape);
    });
    test::press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
    EXPECT_FALSE(floatedUnderIt);
    // The import panel must be gone or hidden before the preview is checked to float again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.findChild<ImportPanel*>() ||
                                             !window.findChild<ImportPanel*>()->isVisible(); }));
    EXPECT_TRUE(preview().isPanelVisible());
    EXPECT_TRUE(floats());
}

TEST_F(QuickLookAppTest, InThePanelTheMenusKeysActOnItsWindowAndThePanelKeepsItsOwnKeys) {
    start();
    MainWindow& window = windowOn(test::textures(3));
    auto* grid = window.findChild<TextureGridView*>();
    ASSERT_NE(grid, nullptr);
    // Each case below runs on what the earlier ones left, so their order matters: duplicate makes
    // 4 lumps, save writes those 4 to disk, undo takes the count back to 3 and marks the window
    // modified.
    const auto lumpCount = [&] { return window.model().container().lumps.size(); };
    const auto firstId = [&] { return window.model().visibleLumps().at(0).id(); };
    const auto secondId = [&] { return window.model().visibleLumps().at(1).id(); };
    // Taken before any case, so the zoom case can show that the thumbnails kept their size.
    const double thumbnails = AppSettings::thumbnailSize();
    const std::size_t windowCount = windows().size();
    bool asked = false;
    // Resets `asked` and installs a one-time answer that checks the import panel's purpose and
    // cancels it with Escape.
    const auto answerImportPanel = [&](ImportPanel::Purpose purpose) {
        asked = false;
        test::whenDialogShows([&asked, purpose](QDialog& dialog) {
            auto* panel = qobject_cast<ImportPanel*>(&dialog);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->purpose(), purpose);
            asked = true;
            EXPECT_TRUE(test::showActive(dialog));
            test::press(Qt::Key_Escape);
        });
    };
    const auto focusIsNameField = [&] {
        auto* editor = window.findChild<NameEditor*>();
        return editor && QApplication::focusWidget() == &editor->field() && window.isActiveWindow();
    };
    struct Case {
        const char* what;
        QKeySequence keys;
        std::function<bool()> done;
        std::function<void()> before = {};
        std::function<void()> after = {};
    };
    const Case cases[] = {
        {"Right browses", QKeySequence(Qt::Key_Right),
         [&] { return window.model().selection() == std::set{secondId()}; }},
        {"Ctrl++ zooms the preview, not the thumbnails", QKeySequence(Qt::CTRL | Qt::Key_Plus),
         [&] { return preview().zoom().has_value() && AppSettings::thumbnailSize() == thumbnails; }},
        {"Ctrl+D duplicates", QKeySequence(Qt::CTRL | Qt::Key_D), [&] { return lumpCount() == 4; }},
        {"Ctrl+S saves", QKeySequence(Qt::CTRL | Qt::Key_S),
         [&] {
             // The file on disk is read back, so the save is checked against what was written, not
             // against the model.
             return !window.isWindowModified() &&
                    radidu::FormatRegistry::standard().read(test::readFile(*window.fileURL())).lumps.size() ==
                        4;
         }},
        {"Ctrl+Z undoes", QKeySequence(Qt::CTRL | Qt::Key_Z),
         [&] { return lumpCount() == 3 && window.isWindowModified(); }},
        {"Ctrl+F goes to the search field", QKeySequence(Qt::CTRL | Qt::Key_F),
         [&] { return QApplication::focusWidget() == &window.searchField() && window.isActiveWindow(); }},
        {"F2 renames",
         QKeySequence(Qt::Key_F2),
         focusIsNameField,
         {},
         [&] {
             test::type(QStringLiteral("renamed"));
             test::press(Qt::Key_Return);
             EXPECT_TRUE(std::ranges::any_of(window.model().container().lumps,
                                             [](const auto& lump) { return lump.name() == "renamed"; }));
         }},
        {"Ctrl+Alt+R replaces the image", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [&] { return asked; },
         [&] { answerImportPanel(ImportPanel::Purpose::replace); }},
        {"Ctrl+Shift+I imports images", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), [&] { return asked; },
         [&] { answerImportPanel(ImportPanel::Purpose::import); }},
        {"Ctrl+W closes the panel, not the window", QKeySequence(Qt::CTRL | Qt::Key_W),
         [&] {
             return !preview().isPanelVisible() && windows().size() == windowCount && window.isVisible();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first texture clicked in the browser, its preview in front with the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(test::showActive(window));
        QCoreApplication::processEvents();
        test::click(*grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        ASSERT_EQ(window.model().selection(), std::set{firstId()});
        // The panel may still be showing from the previous case; otherwise Space brings it up.
        if (!preview().isPanelVisible()) test::press(Qt::Key_Space);
        ASSERT_TRUE(preview().isPanelVisible());
        ASSERT_TRUE(test::showActive(*preview().panel()));
        // The key target must be inside the panel so the pressed keys start there and not in the
        // window.
        ASSERT_TRUE(preview().panel()->isAncestorOf(test::keyTarget()));

        if (c.before) c.before();
        test::press(c.keys);
        // Non-fatal, so one case that fails does not stop the rest.
        EXPECT_TRUE(QTest::qWaitFor(c.done, 5000));
        if (c.after) c.after();
    }
    test::saveScreenshot(window, QStringLiteral("window-after-keys-from-preview"));
}

TEST_F(QuickLookAppTest, TheScrollingSkyIsNamedToAccessibility) {
    start();
    MainWindow& window = windowWith({mipmapped("sky1", 32), mipmapped("wall", 16)});
    ASSERT_NO_FATAL_FAILURE(previewFirstTexture(window));
    ASSERT_TRUE(preview().lump());
    ASSERT_EQ(preview().lump()->name(), "sky1");
    ASSERT_TRUE(test::showActive(*preview().panel()));
    auto* content = preview().panel()->findChild<CanvasContent*>();
    ASSERT_NE(content, nullptr);
    const auto spokenName = [content] {
        return QAccessible::queryAccessibleInterface(content)->text(QAccessible::Name);
    };

    // P plays and pauses the sky in the panel: only its scrolling layers are the scrolling sky, the still
    // sky is the texture's preview.
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        // P is pressed only when the state differs, so each pass starts from the state it wants.
        if (preview().isPlaying() != playing) test::press(Qt::Key_P);
        const auto shown = playing ? CanvasContent::Kind::sky : CanvasContent::Kind::still;
        ASSERT_TRUE(QTest::qWaitFor([&] { return content->kind() == shown; }, 5000));
        // Playing, the content is named as the scrolling sky; paused, as the preview of the
        // texture's name.
        EXPECT_EQ(spokenName(), playing ? QStringLiteral("Scrolling sky") : QStringLiteral("Preview of sky1"));
        if (playing) test::saveScreenshot(*preview().panel(), QStringLiteral("preview-scrolling-sky"));
    }
}

TEST_F(QuickLookAppTest, F2InThePanelGivesTheKeyboardToANameFieldThatIsWholeInView) {
    start();
    MainWindow& window = windowOn(test::textures(3));
    auto* grid = window.findChild<TextureGridView*>();
    ASSERT_NE(grid, nullptr);
    test::click(*grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    test::press(Qt::Key_Space);
    ASSERT_TRUE(preview().isPanelVisible());
    QuickLookPanel& panel = *preview().panel();
    ASSERT_TRUE(test::showActive(panel));
    // The panel where a person dragged it, over half of the inspector's name field.
    auto* editor = window.findChild<NameEditor*>();
    ASSERT_NE(editor, nullptr);
    const auto fieldOnScreen = [&] {
        return QRect(editor->field().mapToGlobal(QPoint()), editor->field().size());
    };
    // The panel's left edge at the field's centre, vertically centred on the field, so it covers
    // part of it.
    panel.move(fieldOnScreen().center().x(), fieldOnScreen().center().y() - panel.height() / 2);
    ASSERT_TRUE(panel.frameGeometry().intersects(fieldOnScreen()));

    test::press(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::focusWidget() == &editor->field() && window.isActiveWindow(); }));
    // After F2 the panel is hidden or no longer over the field.
    EXPECT_FALSE(panel.isVisible() && panel.frameGeometry().intersects(fieldOnScreen()))
        << "the name field is under the panel";
    // The preview still counts as shown while its panel makes way.
    EXPECT_TRUE(preview().isShown());
    test::saveScreenshot(window, QStringLiteral("rename-from-preview"));

    // Renamed, the keyboard back in the browser: the preview is there again, with the new name. (Where it
    // shows it takes the keys only on this test platform, which activates every window it shows.)
    test::type(QStringLiteral("renamed"));
    test::press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }));
    ASSERT_TRUE(preview().lump());
    EXPECT_EQ(preview().lump()->name(), "renamed");
}

TEST_F(QuickLookAppTest, ADialogOpenedFromThePanelAndCancelledGivesThePanelTheKeysAgain) {
    start();
    MainWindow& window = windowOn(test::textures(3));
    auto* grid = window.findChild<TextureGridView*>();
    ASSERT_NE(grid, nullptr);
    struct Case {
        const char* what;
        QKeySequence keys;
        // Opened from the panel, not from the window.
        bool fromPanel;
    };
    const Case cases[] = {
        {"Replace Image…", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), true},
        {"Import Images…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), true},
        {"Replace Image… from the window", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(test::showActive(window));
        test::click(*grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        if (!preview().isPanelVisible()) test::press(Qt::Key_Space);
        ASSERT_TRUE(preview().isPanelVisible());
        QuickLookPanel& panel = *preview().panel();
        // The cast gives both arms of the condition one type, QWidget&.
        ASSERT_TRUE(test::showActive(c.fromPanel ? static_cast<QWidget&>(panel) : window));

        bool asked = false;
        test::whenDialogShows([&asked](QDialog& dialog) {
            asked = true;
            EXPECT_TRUE(test::showActive(dialog));
            test::press(Qt::Key_Escape);
        });
        test::press(c.keys);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 5000));
        // The dialog must be closed, and the short wait and event pass let activation settle
        // before the active window is checked.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
        QTest::qWait(20);
        QCoreApplication::processEvents();
        // A dialog opened from the window returns the keyboard to the window, so only the panel
        // not being active is checked.
        if (!c.fromPanel) {
            // The window's own dialog: the panel takes nothing (the desktop gives the window its keys).
            EXPECT_NE(QApplication::activeWindow(), &panel);
            continue;
        }
        EXPECT_EQ(QApplication::activeWindow(), &panel);
        ASSERT_TRUE(panel.isAncestorOf(test::keyTarget()));
        // A key of the panel's acts there.
        const bool tiled = preview().isTiled();
        // T toggles tiling only when the panel has the keys.
        test::press(Qt::Key_T);
        EXPECT_NE(preview().isTiled(), tiled);
    }
}

TEST_F(QuickLookAppTest, TheApplicationsEndUninstallsItsPanel) {
    start();
    windowWith({mipmapped("wall", 16)});
    // Destroying the application detaches the controller: it is no longer the shared connection
    // and holds no model and no open documents.
    app.reset();
    EXPECT_NE(&PreviewConnection::shared(), &preview());
    EXPECT_EQ(preview().model(), nullptr);
    EXPECT_EQ(preview().openDocuments(), nullptr);
}
