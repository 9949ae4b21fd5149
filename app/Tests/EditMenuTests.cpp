#include "AppFixtures.h"
#include "WADFixtures.h"

#include "App/AppCommands.h"
#include "Grid/TextureGridView.h"
#include "Transfer/LumpTransfer.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

using namespace texelforge;
using test::AppTest;

namespace {

struct EditMenuTest : AppTest {
    MainWindow* window = nullptr;
    TextureGridView* grid = nullptr;

    void openWAD(int textures) {
        const auto file = temp / "textures.wad";
        test::writeWAD(file, test::textures(textures));
        start({path(file)});
        window = windows().front();
        waitUntilStarted(*window);
        activate(*window);
        grid = window->findChild<TextureGridView*>();
        ASSERT_TRUE(grid);
        grid->updateFromModel();
    }

    bool enabled(QAction* action) {
        app->commands().refresh();
        return action->isEnabled();
    }
};

} // namespace

TEST_F(EditMenuTest, EditItemsActOnTheFocusWidget) {
    openWAD(3);
    const auto& edit = app->commands().edit();
    EXPECT_EQ(edit.copy->shortcut(), QKeySequence::keyBindings(QKeySequence::Copy).front());
    EXPECT_EQ(edit.selectAll->shortcut(), QKeySequence::keyBindings(QKeySequence::SelectAll).front());

    // In the grid: the browser's own edit actions, by their keys and from the menu.
    grid->setFocus();
    EXPECT_FALSE(enabled(edit.copy));
    EXPECT_TRUE(enabled(edit.selectAll));
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->model().selection().size(), 3u);
    EXPECT_TRUE(enabled(edit.copy));
    EXPECT_TRUE(enabled(edit.remove));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(LumpTransfer::pasteboardType()));
    EXPECT_TRUE(enabled(edit.paste));

    // In the search field: the field's own.
    QLineEdit& field = window->searchField();
    field.setFocus();
    QTest::keyClicks(&field, "tex");
    EXPECT_FALSE(enabled(edit.copy)) << "no text selected";
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field.selectedText(), QStringLiteral("tex"));
    EXPECT_EQ(window->model().selection().size(), 3u);
    ASSERT_TRUE(enabled(edit.copy));
    edit.copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("tex"));
    edit.remove->trigger();
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(window->model().container().lumps.size(), 3u);

    // Back in the grid, Delete removes the selected textures.
    grid->setFocus();
    ASSERT_TRUE(enabled(edit.remove));
    edit.remove->trigger();
    EXPECT_TRUE(window->model().container().lumps.empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(enabled(edit.copy));
}
