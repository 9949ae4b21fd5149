/*
 * Tests MainWindow over a DocumentModel built from test lumps: the title and subtitle, the
 * splitter columns and their width limits, the inspector and sidebar flags, and the toolbar search
 * field. It also covers registration with OpenDocuments on first show, handed initial content, a
 * setting the model follows, and the file check when the application becomes active. Windows are
 * made through the fixture and shown with showAndStart, which waits for isStarted; before the
 * first show there is no registration, no validation and no undo stack. Each test owns its window,
 * so WA_DeleteOnClose is turned off.
 */
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "TestSupport.h"
#include "UserInput.h"

#include "Document/OpenDocuments.h"
#include "Support/AppSettings.h"
#include "Views/MainWindow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

using namespace texelforge;
using test::mipmapped;
using test::opaque;

namespace {

// One OpenDocuments is shared by every window a test makes, so tests can check what got
// registered.
struct MainWindowTest : test::ModelTest {
    OpenDocuments openDocuments;

    // Builds a window over a document of the given lumps; the optional file path supplies the
    // window title.
    std::unique_ptr<MainWindow> window(std::vector<radidu::Lump> lumps = {},
                                       std::optional<std::filesystem::path> file = std::nullopt) {
        auto made = std::make_unique<MainWindow>(document(std::move(lumps)), std::move(file), openDocuments);
        // Deleted by the test, not by its close.
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        return made;
    }

    static void showAndStart(MainWindow& window) {
        window.show();
        // Starting completes through the event loop after show, so this polls for up to ten
        // seconds; a timeout is recorded as a failure but the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isStarted(); }, 10000));
    }
};

} // namespace

// subtitle writes "No" for zero textures, uses singular and plural forms, and leaves out other
// lumps when there are none. The window title is the file name, Qt's [*] modified placeholder, an
// em dash, and that subtitle.
TEST_F(MainWindowTest, TheSubtitleCountsTexturesAndOtherLumps) {
    struct Case {
        std::int64_t textures;
        std::int64_t others;
        const char* expected;
    };
    for (const auto& c : std::vector<Case>{{0, 0, "No textures"},
                                           {12, 0, "12 textures"},
                                           {3, 2, "3 textures, 2 other lumps"},
                                           {0, 4, "No textures, 4 other lumps"}})
        EXPECT_EQ(MainWindow::subtitle(c.textures, c.others), QString::fromUtf8(c.expected));

    auto shown = window({mipmapped("wall", 16), opaque("palette", 768)}, temp / "walls.wad");
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("walls.wad[*] — 1 texture, 1 other lump"));
    // Replacing the container with an empty one under an undo name updates the title at once, so
    // the title follows model changes.
    shown->model().replaceContainer(radidu::TextureContainer({}, "wad2", "quake"), shown->model().container(),
                                    QStringLiteral("Delete"));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("walls.wad[*] — No textures"));
}

TEST_F(MainWindowTest, TheWindowDrawsInTheDesktopsDarkPaletteToo) {
    auto shown = window({mipmapped("wall", 64), mipmapped("floor", 64), mipmapped("*water", 64)}, temp / "dark.wad");
    // The dark palette is set after the window is built, and the sidebar's window colour must come
    // out dark (lightness below 128 of 255). The light palette is restored at the end, since the
    // application palette is shared with later tests.
    QApplication::setPalette(test::darkPalette());
    showAndStart(*shown);
    shown->model().setSelection({shown->model().container().lumps.front().id()});
    // Gives the selection time to be drawn before the screenshot.
    QTest::qWait(200);
    EXPECT_LT(shown->splitter().widget(MainWindow::sidebarColumn)->palette().color(QPalette::Window).lightness(), 128);
    test::saveScreenshot(*shown, QStringLiteral("main-window-dark"));
    QApplication::setPalette(test::lightPalette());
}

TEST_F(MainWindowTest, TheWindowKeepsItsSizesAndColumnWidths) {
    auto shown = window();
    // A fresh window opens at defaultSize; once started, the sidebar and inspector columns take
    // their ideal widths.
    EXPECT_EQ(shown->size(), MainWindow::defaultSize);
    showAndStart(*shown);
    const auto sizes = shown->splitter().sizes();
    EXPECT_EQ(sizes[MainWindow::sidebarColumn], MainWindow::sidebarWidths.ideal);
    EXPECT_EQ(sizes[MainWindow::inspectorColumn], MainWindow::inspectorWidths.ideal);
    test::saveScreenshot(*shown, QStringLiteral("main-window"));

    // Shrinking far below the minimum still leaves the central widget at least minimumContentSize.
    shown->resize(100, 100);
    EXPECT_GE(shown->centralWidget()->width(), MainWindow::minimumContentSize.width());
    EXPECT_GE(shown->centralWidget()->height(), MainWindow::minimumContentSize.height());

    // Dragging the column edges stops at their widest.
    shown->resize(1600, 800);
    // Lets the resize reach the splitter, so the drags start from the new layout.
    QCoreApplication::processEvents();
    // Dragging the detail column's handle right widens the sidebar, and dragging the inspector's
    // handle left widens the inspector. Both stop at their maximum widths, and the columns'
    // minimum widths come from the same width sets.
    test::dragHandle(shown->splitter(), MainWindow::detailColumn, 600);
    test::dragHandle(shown->splitter(), MainWindow::inspectorColumn, -600);
    const auto dragged = shown->splitter().sizes();
    EXPECT_EQ(dragged[MainWindow::sidebarColumn], MainWindow::sidebarWidths.maximum);
    EXPECT_EQ(dragged[MainWindow::inspectorColumn], MainWindow::inspectorWidths.maximum);
    EXPECT_EQ(shown->column(MainWindow::sidebarColumn).minimumWidth(), MainWindow::sidebarWidths.minimum);
    EXPECT_EQ(shown->column(MainWindow::inspectorColumn).minimumWidth(), MainWindow::inspectorWidths.minimum);
}

// setInspectorPresented shows and hides the column, and showing it again restores the ideal width.
TEST_F(MainWindowTest, TheInspectorFollowsItsFlagAndClosingItByDragWritesFalse) {
    auto shown = window();
    showAndStart(*shown);
    QWidget& inspector = shown->column(MainWindow::inspectorColumn);
    EXPECT_TRUE(inspector.isVisible());

    shown->model().setInspectorPresented(false);
    EXPECT_FALSE(inspector.isVisible());
    shown->model().setInspectorPresented(true);
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(shown->splitter().sizes()[MainWindow::inspectorColumn], MainWindow::inspectorWidths.ideal);

    // Dragged shut past its minimum width.
    test::dragHandle(shown->splitter(), MainWindow::inspectorColumn, 400);
    // Dragging the inspector below its minimum collapses it and writes false back to the model, so
    // the flag and the column stay in step.
    EXPECT_FALSE(shown->model().isInspectorPresented());
    EXPECT_FALSE(inspector.isVisible());
}

TEST_F(MainWindowTest, TheSidebarFollowsItsFlagAndNoDragShutsIt) {
    auto shown = window({mipmapped("wall", 16)});
    showAndStart(*shown);
    QWidget& sidebar = shown->column(MainWindow::sidebarColumn);
    EXPECT_TRUE(shown->model().isSidebarPresented());
    EXPECT_TRUE(sidebar.isVisible());

    // Dragged far past its minimum width, it stops there.
    test::dragHandle(shown->splitter(), MainWindow::detailColumn, -400);
    EXPECT_TRUE(sidebar.isVisible());
    EXPECT_EQ(shown->splitter().sizes()[MainWindow::sidebarColumn], MainWindow::sidebarWidths.minimum);
    // Unlike the inspector, the sidebar cannot be dragged shut: it stops at its minimum width and
    // its flag stays true.
    EXPECT_TRUE(shown->model().isSidebarPresented());

    // Turning the flag off hides the column; turning it on restores the ideal width.
    shown->model().setSidebarPresented(false);
    EXPECT_FALSE(sidebar.isVisible());
    test::saveScreenshot(*shown, QStringLiteral("main-window-without-sidebar"));
    shown->model().setSidebarPresented(true);
    EXPECT_TRUE(sidebar.isVisible());
    EXPECT_EQ(shown->splitter().sizes()[MainWindow::sidebarColumn], MainWindow::sidebarWidths.ideal);
}

TEST_F(MainWindowTest, TheSearchFieldIsBoundBothWaysAndFindFocusesIt) {
    auto shown = window({mipmapped("wall", 16), mipmapped("floor", 16)});
    showAndStart(*shown);
    shown->activateWindow();
    // The focus checks need an active window, so the test waits for activation before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    QLineEdit& field = shown->searchField();
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(field.parentWidget(), &shown->toolbar());

    // Typing updates the model's search text and filters the visible lumps, so "wa" leaves only
    // "wall". Setting the model's text writes it back into the field, so the binding runs both
    // ways.
    QTest::keyClicks(&field, QStringLiteral("wa"));
    EXPECT_EQ(shown->model().searchText(), QStringLiteral("wa"));
    EXPECT_EQ(shown->model().visibleLumps().size(), 1u);
    shown->model().setSearchText(QStringLiteral("floor"));
    EXPECT_EQ(field.text(), QStringLiteral("floor"));

    shown->splitter().setFocus();
    ASSERT_FALSE(field.hasFocus());
    // The find command focuses the field and selects all of its text.
    shown->model().windowCommands().send(WindowCommand::find);
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(field.selectedText(), QStringLiteral("floor"));
    // Several at once, or with the field focused already, leave it focused.
    for (int i = 0; i < 10; ++i)
        shown->model().windowCommands().send(WindowCommand::find);
    EXPECT_TRUE(field.hasFocus());
    // None of the eleven sends are left waiting to be taken.
    EXPECT_EQ(shown->model().windowCommands().take().size(), 0u);
}

TEST_F(MainWindowTest, FirstShowRegistersAndValidatesOnceAndAClosedWindowUnregisters) {
    // Turns on debug output for the performance category so validation events can be counted in
    // the log; the rules are reset after reading.
    QLoggingCategory::setFilterRules(QStringLiteral("org.texelforge.Texelforge.Performance.debug=true"));
    test::LogCapture capture("org.texelforge.Texelforge.Performance");
    const auto file = temp / "walls.wad";
    auto shown = window({mipmapped("wall", 16)}, file);
    // Before the first show the window is not registered, has no undo stack, and its model is not
    // validated.
    EXPECT_TRUE(openDocuments.models().empty());
    EXPECT_EQ(shown->undoStack(), nullptr);
    EXPECT_FALSE(shown->model().isValidated());

    showAndStart(*shown);
    EXPECT_TRUE(shown->model().isValidated());
    EXPECT_EQ(shown->model().undoManager(), shown->undoStack());
    EXPECT_EQ(shown->model().fileURL(), file);
    // Hiding and showing again must neither register the model twice nor validate again, so the
    // log holds exactly one validate_begin event.
    shown->hide();
    showAndStart(*shown);
    EXPECT_EQ(openDocuments.models(), std::vector{&shown->model()});
    const auto messages = capture.messages();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(std::count_if(
                  messages.begin(), messages.end(),
                  [](const auto& m) { return m.second.startsWith(QStringLiteral("event validate_begin")); }),
              1);

    // Closing returns true and removes the model from OpenDocuments.
    EXPECT_TRUE(shown->close());
    EXPECT_TRUE(openDocuments.models().empty());
}

// A document made with initial lumps and an undo name adds them when its window first starts, as
// one undoable step that marks the window modified. Showing the window again does not add them
// twice, and undoing removes both lumps and clears the modified mark.
TEST_F(MainWindowTest, HandedContentIsAddedOnceAsOneStep) {
    const auto& registry = radidu::GameProfileRegistry::standard();
    auto handed =
        std::make_shared<WADDocument>(WADDocument::InitialContent{WADDocument::InitialContent::Lumps{
                                          {mipmapped("one", 16), mipmapped("two", 16)},
                                          registry.profile("quake"),
                                          QStringLiteral("Paste")}},
                                      registry.profile("quake"), temp.path());
    MainWindow shown(handed, std::nullopt, openDocuments);
    shown.setAttribute(Qt::WA_DeleteOnClose, false);
    showAndStart(shown);
    EXPECT_EQ(shown.model().container().lumps.size(), 2u);
    EXPECT_EQ(shown.undoStack()->count(), 1);
    EXPECT_TRUE(shown.isWindowModified());
    EXPECT_TRUE(shown.hasUnsavedChanges());
    shown.hide();
    shown.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.model().container().lumps.size(), 2u);
    shown.undoStack()->undo();
    EXPECT_TRUE(shown.model().container().lumps.empty());
    EXPECT_FALSE(shown.isWindowModified());
}

// The model reads groupAnimations from the shared settings store and follows later changes while
// the window is open; the value is left true at the end.
TEST_F(MainWindowTest, GroupAnimationsFollowsTheSetting) {
    auto& store = AppSettings::store();
    store.setValue(AppSettings::Keys::groupAnimations, true);
    auto shown = window();
    showAndStart(*shown);
    EXPECT_TRUE(shown->model().groupsAnimations());
    store.setValue(AppSettings::Keys::groupAnimations, false);
    EXPECT_FALSE(shown->model().groupsAnimations());
    store.setValue(AppSettings::Keys::groupAnimations, true);
    EXPECT_TRUE(shown->model().groupsAnimations());
}

// Writes a real wad2 file for the window to point at, then waits for the check started on first
// show to finish. Emitting application-active then makes the model start a new check at once, and
// fileChecked fires once when it is done.
TEST_F(MainWindowTest, BecomingActiveChecksTheFile) {
    const auto file = temp / "walls.wad";
    radidu::FormatRegistry::standard().write(
        radidu::TextureContainer({mipmapped("wall", 16)}, "wad2", "quake"), file);
    auto shown = window({mipmapped("wall", 16)}, file);
    showAndStart(*shown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->model().isCheckingFile(); }, 10000));
    QSignalSpy checked(&shown->model(), &DocumentModel::fileChecked);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(shown->model().isCheckingFile());
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked.count() == 1; }, 10000));
}
