/*
 * Tests the browser grid's BrowserActions: the key table, type-select against a clock moved by
 * hand, the context menu's items and their enabling, the edit actions, grid commands sent through
 * the model, the preview following window activation and close, and drag data. The BrowserTest
 * fixture supplies the document model, the grid, a recording preview and a beep count. Most tests
 * show a set of lumps, set a selection through the model, call updateFromModel so the grid
 * matches, then act and compare names. The last test checks BrowserLayout's raw values, titles and
 * labels on their own.
 */
#include "BrowserFixtures.h"
#include "Transfer/ExportProgress.h"

#include "Browser/BrowserActions.h"
#include "Browser/BrowserLayout.h"
#include "Document/OpenDocuments.h"
#include "Transfer/LumpTransfer.h"
#include "Views/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <chrono>
#include <functional>

using namespace texelforge;
using radidu::Lump;
using test::key;
using test::mipmapped;
using test::names;

namespace {

struct BrowserActionsTest : test::BrowserTest {
    // The lumps of a small WAD, shown by name.
    DocumentModel& showTextures() {
        return show({mipmapped("wall", 16), mipmapped("sky1", 16), mipmapped("apple", 16),
                     mipmapped("skull", 16), mipmapped("brick", 16)});
    }

    // Each name has to be among the shown lumps, since named() looks it up. The grid is then
    // updated so that its own selection matches the model's before a key or menu acts on it.
    void selectNames(const std::vector<std::string>& selected) {
        DocumentModel::Selection ids;
        for (const auto& name : selected)
            ids.insert(named(name).id());
        documentModel->setSelection(ids);
        grid->updateFromModel();
    }

    // The menu's items: titles, "-" after a disabled one, "---" for a separator.
    static std::vector<std::string> items(const QMenu& menu) {
        std::vector<std::string> result;
        for (const QAction* action : menu.actions())
            result.push_back(action->isSeparator()
                                 ? "---"
                                 : action->text().toStdString() + (action->isEnabled() ? "" : "-"));
        return result;
    }

    // Gives null when no item has exactly this title, so the callers' trigger() relies on the
    // title being in the menu.
    static QAction* item(const QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions()) {
            if (action->text() == title) return action;
        }
        return nullptr;
    }
};

// A clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    // The lambda reads now through this, so moving now moves the clock the actions see; the
    // FakeClock has to outlive their use of it.
    BrowserActions::Clock clock() {
        return [this] { return now; };
    }
};

} // namespace

// Each case starts from a fresh five-lump document with the inspector hidden. A rename counts as
// done only when the inspector command serial has moved past its value from before the key and the
// inspector is shown.
TEST_F(BrowserActionsTest, TheKeyTableMapsKeysOntoRenamePreviewDeleteAndTypeSelect) {
    struct Case {
        const char* name;
        std::vector<std::string> selected;
        test::KeyPress press;
        bool consumed;
        std::vector<std::string> selectedAfter;
        std::size_t lumpsAfter;
        int beeps;
        bool renames;
        std::vector<std::string> preview;
    };
    // consumed is what handleKeyDown returns and lumpsAfter counts from five, so Delete with two
    // selected leaves three. Return renames only with exactly one lump selected and beeps
    // otherwise. Alt, Ctrl and Shift-Space combinations and non-ASCII letters are left unconsumed
    // for the list view.
    const std::vector<Case> cases = {
        {"Shift-A type-selects a",
         {},
         test::KeyPress{Qt::Key_A, Qt::ShiftModifier, "A"},
         true,
         {"apple"},
         5,
         0,
         false,
         {}},
        {"Alt-A is not the browser's",
         {},
         test::KeyPress{Qt::Key_A, Qt::AltModifier, "a"},
         false,
         {},
         5,
         0,
         false,
         {}},
        {"Ctrl-A is not the browser's",
         {},
         test::KeyPress{Qt::Key_A, Qt::ControlModifier, "\x01"},
         false,
         {},
         5,
         0,
         false,
         {}},
        {"Ctrl-Backspace deletes",
         {"sky1"},
         test::KeyPress{Qt::Key_Backspace, Qt::ControlModifier, "\b"},
         true,
         {},
         4,
         0,
         false,
         {}},
        {"Shift-Backspace does not",
         {"sky1"},
         test::KeyPress{Qt::Key_Backspace, Qt::ShiftModifier, "\b"},
         false,
         {"sky1"},
         5,
         0,
         false,
         {}},
        {"Alt-Delete does not",
         {"sky1"},
         test::KeyPress{Qt::Key_Delete, Qt::AltModifier, {}},
         false,
         {"sky1"},
         5,
         0,
         false,
         {}},
        {"Delete deletes",
         {"sky1", "wall"},
         test::KeyPress{Qt::Key_Delete, Qt::NoModifier, {}},
         true,
         {},
         3,
         0,
         false,
         {}},
        {"Return with two selected beeps",
         {"sky1", "wall"},
         test::KeyPress{Qt::Key_Return, Qt::NoModifier, "\r"},
         true,
         {"sky1", "wall"},
         5,
         1,
         false,
         {}},
        {"Return with one renames",
         {"wall"},
         test::KeyPress{Qt::Key_Return, Qt::NoModifier, "\r"},
         true,
         {"wall"},
         5,
         0,
         true,
         {}},
        {"keypad Enter renames",
         {"wall"},
         test::KeyPress{Qt::Key_Enter, Qt::KeypadModifier, "\r"},
         true,
         {"wall"},
         5,
         0,
         true,
         {}},
        {"Space toggles the preview",
         {"wall"},
         test::KeyPress{Qt::Key_Space, Qt::NoModifier, " "},
         true,
         {"wall"},
         5,
         0,
         false,
         {"show"}},
        {"Shift-Space is not the browser's",
         {},
         test::KeyPress{Qt::Key_Space, Qt::ShiftModifier, " "},
         false,
         {},
         5,
         0,
         false,
         {}},
        {"a letter outside ASCII",
         {},
         test::KeyPress{Qt::Key_E, Qt::NoModifier, QStringLiteral("é")},
         false,
         {},
         5,
         0,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showTextures();
        documentModel->setInspectorPresented(false);
        selectNames(c.selected);
        beeps = 0;
        preview.calls.clear();
        // Taken before the key, so only a command that this key sends can raise the serial.
        const auto renames = documentModel->inspectorCommands().latestSerial();

        EXPECT_EQ(grid->actions().handleKeyDown(c.press.event()), c.consumed);
        EXPECT_EQ(selectedNames(), c.selectedAfter);
        EXPECT_EQ(documentModel->container().lumps.size(), c.lumpsAfter);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(documentModel->inspectorCommands().latestSerial() > renames, c.renames);
        EXPECT_EQ(documentModel->isInspectorPresented(), c.renames);
        EXPECT_EQ(preview.calls, c.preview);
    }
}

// Unlike the table above, these keys go through QTest to the grid widget and pass its event
// handling. Letters type-select, while Right and Ctrl-A are left to the list view.
TEST_F(BrowserActionsTest, KeysReachTheActionsThroughTheGridAndTheRestGoesToTheListView) {
    showTextures();
    grid->setFocus();
    QTest::keyClicks(grid.get(), "sk");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"skull"});
    // The list view's own keys still work: the arrow moves on to the next tile.
    grid->updateFromModel();
    // Right moves from skull to sky1, the next tile in the order shown.
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"sky1"});
    // Ctrl-Backspace then deletes sky1, the lump the list view's arrow selected, which shows that
    // the list view's selection reaches the model.
    QTest::keyClick(grid.get(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(names(documentModel->container().lumps),
              (std::vector<std::string>{"wall", "apple", "skull", "brick"}));
    // Ctrl-A selects everything the grid shows.
    settle();
    QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(documentModel->selection().size(), 4u);
}

TEST_F(BrowserActionsTest, TypeSelectCollectsWithinASecondAndFallsBackToTheNextName) {
    show({mipmapped("water", 16), mipmapped("sky1", 16), mipmapped("skull", 16), mipmapped("Sky2", 16),
          mipmapped("slime", 16), mipmapped("nukage", 16), mipmapped("zebra", 16)});
    FakeClock time;
    grid->actions().setClockForTesting(time.clock());
    // Each key moves the clock 300 ms on, so keys typed in a row stay within one second of each
    // other and add to the buffer.
    const auto type = [&](const char* text) {
        EXPECT_TRUE(
            grid->actions().handleKeyDown(key(Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(text))));
        time.now += std::chrono::milliseconds(300);
    };
    // The names are shown in the order nukage, skull, sky1, Sky2, slime, water, zebra, so s alone
    // stops on skull.
    type("s");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"skull"});
    type("k");
    type("y");
    EXPECT_EQ(grid->actions().typeSelectBuffer(), "sky");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"sky1"});
    type("2");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"Sky2"}) << "names compare lower-cased";

    // 300 ms already passed after the 2, plus 1100 ms, makes 1.4 s since the last key, so the
    // buffer starts again at w.
    time.now += std::chrono::milliseconds(1100);
    type("w");
    EXPECT_EQ(grid->actions().typeSelectBuffer(), "w");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"water"});

    // No name starts with "m": the first one not less than it, in display order.
    time.now += std::chrono::seconds(2);
    // No name starts with m, so the search takes the first name, in display order, that is not
    // less than m.
    type("m");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"nukage"});
    // Every name is less than "zz": nothing changes.
    time.now += std::chrono::seconds(2);
    // z selects zebra; zz follows within 300 ms, and since no name is at or past zz, the selection
    // stays on zebra.
    type("z");
    type("z");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"zebra"});

    // The search follows the order shown, not the names' order.
    documentModel->setSortAscending(false);
    grid->updateFromModel();
    time.now += std::chrono::seconds(2);
    type("s");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"slime"});
}

TEST_F(BrowserActionsTest, TheContextMenuFollowsTheSelection) {
    // Quake's fullbright colours are 224 to 255.
    const std::uint8_t glowing = 240;
    struct Case {
        const char* name;
        std::vector<std::string> selected;
        bool exporting;
        std::vector<std::string> items;
    };
    // Every menu ends with Copy and Delete after a separator, and both stay enabled even with
    // nothing selected.
    const std::vector<std::string> tail = {"---", "Copy", "Delete"};
    const auto with = [&](std::vector<std::string> items) {
        items.insert(items.end(), tail.begin(), tail.end());
        return items;
    };
    // Rename needs exactly one lump selected. Replace Image needs a single texture, so the palette
    // lump alone keeps it disabled. Export and the contact sheet turn off while an export runs.
    // The fullbright item appears only when selected textures have such pixels, and its title
    // gives their count.
    const std::vector<Case> cases = {
        {"one opaque lump",
         {"palette"},
         false,
         with({"Quick Look", "Rename", "Duplicate", "---", "Replace Image…-", "Export…-"})},
        {"three textures",
         {"a", "b", "c"},
         false,
         with({"Quick Look", "Rename-", "Duplicate", "---", "Replace Image…-", "Export…",
               "Export Contact Sheet…"})},
        {"three textures while an export runs",
         {"a", "b", "c"},
         true,
         with({"Quick Look", "Rename-", "Duplicate", "---", "Replace Image…-", "Export…-",
               "Export Contact Sheet…-"})},
        {"five, two of them with fullbright pixels",
         {"a", "b", "c", "glow1", "glow2"},
         false,
         with({"Quick Look", "Rename-", "Duplicate", "---", "Replace Image…-", "Export…",
               "Export Contact Sheet…", "Remove Fullbright Pixels from 2 Textures"})},
        {"one texture",
         {"a"},
         false,
         with({"Quick Look", "Rename", "Duplicate", "---", "Replace Image…", "Export…"})},
        {"nothing",
         {},
         false,
         with({"Quick Look", "Rename-", "Duplicate", "---", "Replace Image…-", "Export…-"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show({mipmapped("a", 16), mipmapped("b", 16), mipmapped("c", 16),
              mipmapped("glow1", 16, {1, glowing}), mipmapped("glow2", 16, {glowing}),
              test::opaque("palette", 768)});
        selectNames(c.selected);
        // The background work is finished first, so that anything the model works out there, such
        // as which textures have fullbright pixels, is in place before the menu is built.
        test::finishBackgroundWork();
        if (c.exporting) documentModel->setExportProgress(ExportProgress::make("Exporting"));
        std::unique_ptr<QMenu> menu(grid->actions().contextMenu());
        EXPECT_EQ(items(*menu), c.items);
        // No menu item may carry a shortcut of its own.
        for (const QAction* action : menu->actions())
            EXPECT_TRUE(action->shortcut().isEmpty());
    }

    // Its items act on the model.
    show({mipmapped("a", 16), mipmapped("b", 16), test::opaque("palette", 768)});
    selectNames({"a", "b"});
    std::unique_ptr<QMenu> menu(grid->actions().contextMenu());
    item(*menu, "Export Contact Sheet…")->trigger();
    ASSERT_TRUE(documentModel->contactSheetRequest());
    EXPECT_EQ(documentModel->contactSheetRequest()->textures,
              texelforgekit::ContactSheetOptions::Textures::selected);
    EXPECT_FALSE(documentModel->contactSheetRequest()->printing);
    // Duplicate appends a copy of each selected lump, named with _1, after all the existing lumps.
    item(*menu, "Duplicate")->trigger();
    EXPECT_EQ(names(documentModel->container().lumps),
              (std::vector<std::string>{"a", "b", "palette", "a_1", "b_1"}));

    selectNames({"a"});
    preview.calls.clear();
    // A new menu is built, because the items act on the selection as it stood when the menu was
    // made.
    menu.reset(grid->actions().contextMenu());
    item(*menu, "Replace Image…")->trigger();
    EXPECT_EQ(documentModel->replaceImageRequest(), named("a").id());
    item(*menu, "Quick Look")->trigger();
    EXPECT_EQ(preview.calls, std::vector<std::string>{"show"});
    item(*menu, "Copy")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(LumpTransfer::pasteboardType()));
    // Delete removes only a, the current selection, and the duplicates stay.
    item(*menu, "Delete")->trigger();
    EXPECT_EQ(names(documentModel->container().lumps),
              (std::vector<std::string>{"b", "palette", "a_1", "b_1"}));
}

// The second argument to validate says whether anything is selected. Paste is off both ways
// because the clipboard holds only plain text, and select-all needs no selection.
TEST_F(BrowserActionsTest, EditActionsNeedASelectionAndPasteSomethingToPaste) {
    showTextures();
    struct Case {
        EditAction action;
        bool withSelection;
        bool withoutSelection;
    };
    QApplication::clipboard()->setText(QStringLiteral("just text"));
    for (const auto& c : {Case{EditAction::copy, true, false}, Case{EditAction::cut, true, false},
                          Case{EditAction::remove, true, false}, Case{EditAction::duplicate, true, false},
                          Case{EditAction::paste, false, false}, Case{EditAction::selectAll, true, true}}) {
        EXPECT_EQ(grid->actions().validate(c.action, true), c.withSelection);
        EXPECT_EQ(grid->actions().validate(c.action, false), c.withoutSelection);
    }
    selectNames({"wall"});
    ASSERT_TRUE(grid->validateEditAction(EditAction::cut));
    // The cut leaves a lump on the clipboard, which is what enables the paste that follows; the
    // pasted wall is appended at the end.
    grid->performEditAction(EditAction::cut);
    EXPECT_EQ(names(documentModel->container().lumps),
              (std::vector<std::string>{"sky1", "apple", "skull", "brick"}));
    EXPECT_TRUE(grid->validateEditAction(EditAction::paste));
    grid->performEditAction(EditAction::paste);
    EXPECT_EQ(names(documentModel->container().lumps),
              (std::vector<std::string>{"sky1", "apple", "skull", "brick", "wall"}));
}

TEST_F(BrowserActionsTest, CommandsRevealFocusAndExportWithTheBrowsersWindow) {
    std::vector<Lump> lumps;
    for (int i = 0; i < 200; ++i)
        lumps.push_back(mipmapped("t" + std::to_string(1000 + i), 16));
    show(lumps);
    grid->setObjectName(QStringLiteral("browserWindow"));

    std::vector<std::pair<std::size_t, QWidget*>> exported;
    std::vector<std::pair<bool, QWidget*>> sheets;
    // The runners only record what they are handed, including the window. Because they are static,
    // they are cleared at the end so that later tests get the defaults back.
    BrowserActions::setExportRunner([&](const std::vector<radidu::UUID>& ids, DocumentModel&,
                                        QWidget* window) { exported.emplace_back(ids.size(), window); });
    BrowserActions::setContactSheetRunner([&](const texelforgekit::ContactSheetOptions&, DocumentModel&,
                                              QWidget* window,
                                              bool printing) { sheets.emplace_back(printing, window); });

    const Lump& last = lumps.back();
    // The four commands wait in the model and are all handled by the one updateFromModel below.
    documentModel->gridCommands().send(GridCommand::reveal(last.id()));
    documentModel->gridCommands().send(GridCommand::exportTextures({last.id(), lumps[0].id()}));
    documentModel->gridCommands().send(GridCommand::printContactSheet({}));
    documentModel->gridCommands().send(GridCommand::focus());
    grid->updateFromModel();
    // Revealed without being selected.
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(grid->lumpsModel().index(199, 0))));
    EXPECT_TRUE(documentModel->selection().empty());
    // The export got both ids, with the grid as its window.
    EXPECT_EQ(exported, (std::vector<std::pair<std::size_t, QWidget*>>{{2, grid.get()}}));
    EXPECT_TRUE(grid->hasFocus());
    // The contact sheet waits for the update to end.
    EXPECT_TRUE(sheets.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(sheets, (std::vector<std::pair<bool, QWidget*>>{{true, grid.get()}}));

    // Without its browser by then, it runs without a window.
    documentModel->gridCommands().send(GridCommand::exportContactSheet({}));
    grid->updateFromModel();
    // Destroying the grid before the queued sheet runs leaves that sheet with no window; printing
    // false tells this export apart from the print above.
    grid.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheets.back(), (std::pair<bool, QWidget*>{false, nullptr}));

    BrowserActions::setExportRunner({});
    BrowserActions::setContactSheetRunner({});
}

TEST_F(BrowserActionsTest, ThePreviewFollowsOnlyTheBrowsersOwnWindow) {
    showTextures();
    grid->setObjectName(QStringLiteral("grid"));
    preview.calls.clear();
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    // Activating an unrelated widget leaves the preview alone. The grid's own activation is
    // recorded with the grid's object name.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&other, &activate);
    EXPECT_TRUE(preview.calls.empty());
    QApplication::sendEvent(grid.get(), &activate);
    EXPECT_EQ(preview.calls, std::vector<std::string>{"key grid"});

    // A double-click on a texture selects it alone and shows it.
    preview.calls.clear();
    grid->actions().open(named("skull").id());
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"skull"});
    EXPECT_EQ(preview.calls, std::vector<std::string>{"show"});

    // In a document window: its activation, and its close once the close is accepted.
    OpenDocuments registry;
    MainWindow window(document({mipmapped("wall", 16)}), std::nullopt, registry);
    window.setObjectName(QStringLiteral("window"));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    preview.calls.clear();
    QApplication::sendEvent(&window, &activate);
    // A close request that returns false refuses the close, so the preview sees no close.
    window.setCloseRequest([](MainWindow&) { return false; });
    window.close();
    EXPECT_EQ(preview.calls, std::vector<std::string>{"key window"}) << "a refused close is no close";
    window.closeWithoutAsking();
    EXPECT_EQ(preview.calls, (std::vector<std::string>{"key window", "close window"}));
}

TEST_F(BrowserActionsTest, DraggedTexturesCarryTheirRecordsAndFiles) {
    showTextures();
    // The records come back in the order they were given, followed by the files as a URI list; the
    // grid also keeps the model's profile as the game being dragged.
    std::unique_ptr<QMimeData> data(grid->actions().dragData({named("wall"), named("sky1")}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), (QStringList{LumpTransfer::pasteboardType(), QStringLiteral("text/uri-list")}));
    const auto received = LumpTransfer::lumps(data.get());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].lump.name(), "wall");
    EXPECT_EQ(received[1].lump.name(), "sky1");
    EXPECT_EQ(grid->draggedGame(), documentModel->profilePointer());
}

TEST(BrowserLayoutTests, RawValuesTitlesAndLabels) {
    EXPECT_EQ(BrowserLayout::fromRawValue(QStringLiteral("grid")), BrowserLayout::grid);
    EXPECT_EQ(BrowserLayout::fromRawValue(QStringLiteral("list")), BrowserLayout::list);
    // Raw values match exactly: List with a capital letter gives nothing.
    EXPECT_FALSE(BrowserLayout::fromRawValue(QStringLiteral("List")));
    EXPECT_FALSE(BrowserLayout::fromRawValue(QString()));
    EXPECT_EQ(BrowserLayout(BrowserLayout::grid).title(), QStringLiteral("as Grid"));
    EXPECT_EQ(BrowserLayout(BrowserLayout::list).title(), QStringLiteral("as List"));
    EXPECT_EQ(BrowserLayout(BrowserLayout::grid).label(), QStringLiteral("Grid"));
    EXPECT_EQ(BrowserLayout(BrowserLayout::list).label(), QStringLiteral("List"));
}
