/*
 * Tests that the Edit menu's Cut, Copy, Paste, Delete and Select All items act on whichever widget
 * has focus: the texture grid's selection or the search field's text. The fixture opens a
 * generated WAD in a window and finds its texture grid. It reads the items' enabled states from
 * Edit opened with Alt+E and leaves that menu open. The test then presses each item's letter, and
 * the results show which widget the item acted on.
 */
#include "AppFixtures.h"
#include "UserInput.h"
#include "WADFixtures.h"

#include "App/AppCommands.h"
#include "Grid/TextureGridView.h"
#include "Transfer/LumpTransfer.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

#include <map>

using namespace texelforge;
using test::AppTest;

namespace {

struct EditMenuTest : AppTest {
    MainWindow* window = nullptr;
    TextureGridView* grid = nullptr;

    // Writes a WAD of `textures` generated textures to the temp folder, starts the program on it,
    // and keeps its first window and that window's grid. The grid is refreshed from the model
    // before any test clicks on an item's rectangle.
    void openWAD(int textures) {
        const auto file = temp / "textures.wad";
        test::writeWAD(file, test::textures(textures));
        start({path(file)});
        window = windows().front();
        waitUntilStarted(*window);
        ASSERT_TRUE(test::showActive(*window));
        grid = window->findChild<TextureGridView*>();
        ASSERT_TRUE(grid);
        grid->updateFromModel();
    }

    using States = std::map<QString, bool>;

    // Opens Edit with Alt+E, as from the keyboard, and tells which of its five edit items it shows enabled;
    // the menu stays open.
    States shownStates() {
        // Closes any menu left open by an earlier call, so that Alt+E opens Edit afresh.
        test::closeMenus();
        QMenu* menu = test::openMenu(QLatin1Char('E'));
        States states;
        // A missing menu or item is recorded as a failure and left out of the map, so any
        // comparison with a full expected map fails as well.
        if (!menu) {
            ADD_FAILURE() << "Edit did not open";
            return states;
        }
        for (const char* title : {"Cut", "Copy", "Paste", "Delete", "Select All"}) {
            QAction* item = test::menuItem(*menu, QString::fromLatin1(title));
            if (item)
                states[QString::fromLatin1(title)] = item->isEnabled();
            else
                ADD_FAILURE() << "no item " << title;
        }
        return states;
    }
};

} // namespace

TEST_F(EditMenuTest, EditItemsActOnTheFocusWidgetAndTheMenuFromTheKeyboardSaysSo) {
    openWAD(3);
    const auto& edit = app->commands().edit();
    EXPECT_EQ(edit.copy->shortcut(), QKeySequence::keyBindings(QKeySequence::Copy).front());
    EXPECT_EQ(edit.selectAll->shortcut(), QKeySequence::keyBindings(QKeySequence::SelectAll).front());
    // Cleared so that Paste starts disabled and the later format check sees only what this test
    // copied.
    QApplication::clipboard()->clear();

    // A texture clicked, then Edit opened with Alt+E: the browser's own edit actions.
    test::click(*grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_EQ(window->model().selection().size(), 1u);
    EXPECT_EQ(shownStates(), (States{{"Cut", true},
                                     {"Copy", true},
                                     {"Paste", false},
                                     {"Delete", true},
                                     {"Select All", true}}));
    // Edit is still open, so A picks Select All, and the grid's selection grows from 1 texture to
    // all 3.
    test::press(Qt::Key_A);
    EXPECT_EQ(window->model().selection().size(), 3u);
    test::press(QKeySequence::Copy);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(LumpTransfer::pasteboardType()));
    EXPECT_TRUE(shownStates()["Paste"]);
    test::closeMenus();

    // In the search field: the field's own.
    test::click(window->searchField());
    test::type(QStringLiteral("tex"));
    // The field holds "tex" with nothing selected, so only Select All is enabled.
    EXPECT_EQ(shownStates(), (States{{"Cut", false},
                                     {"Copy", false},
                                     {"Paste", false},
                                     {"Delete", false},
                                     {"Select All", true}}));
    // Here Select All acts on the field: its text becomes selected while the grid keeps its 3
    // selected textures.
    test::press(Qt::Key_A);
    EXPECT_EQ(window->searchField().selectedText(), QStringLiteral("tex"));
    EXPECT_EQ(window->model().selection().size(), 3u);
    ASSERT_TRUE(shownStates()["Copy"]);
    test::press(Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("tex"));
    ASSERT_TRUE(shownStates()["Delete"]);
    // D deletes the field's selected text, not textures: the document still holds 3 lumps.
    test::press(Qt::Key_D);
    EXPECT_TRUE(window->searchField().text().isEmpty());
    EXPECT_EQ(window->model().container().lumps.size(), 3u);

    // Back in the grid, Delete from the menu removes the selected textures.
    test::click(*grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    test::press(QKeySequence::SelectAll);
    ASSERT_TRUE(shownStates()["Delete"]);
    test::press(Qt::Key_D);
    EXPECT_TRUE(window->model().container().lumps.empty());
    // Handles pending events before Copy is read again, now with no textures left to select.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shownStates()["Copy"]);
    test::closeMenus();
}
