/*
 * Drives the lump inspector's name field with real key clicks and focus moves, then checks the
 * lump's stored name, the undo count, the field's text, status, colour and focus, the beeps and
 * the focus commands sent to the grid. Each test shows a small document, selects one texture and
 * types into the field. It then acts in one of several ways: Return, Escape, moving focus to
 * `elsewhere`, a rename through the model or undo stack, or an inspector rename command. The beep
 * hook installed in SetUp counts into `beeps` and is removed in TearDown before the base fixture
 * tears down.
 */
#include "InspectorFixtures.h"

#include "Style/Beep.h"
#include "Style/Theme.h"
#include "Views/MainWindow.h"
#include "Views/NameEditor.h"

#include "Document/OpenDocuments.h"

#include <QLabel>
#include <QLineEdit>

using namespace texelforge;
using test::mipmapped;

namespace {

struct NameEditorTests : test::InspectorTest {
    int beeps = 0;

    void SetUp() override {
        test::InspectorTest::SetUp();
        // The hook captures `this`, so TearDown must clear it; a beep after the fixture is gone
        // would otherwise write into a destroyed object.
        Beep::setHook([this] { ++beeps; });
    }
    void TearDown() override {
        Beep::setHook(nullptr);
        test::InspectorTest::TearDown();
    }

    // Looked up through the current inspector on every call, so tests can compare addresses to
    // notice the editor being replaced.
    NameEditor& editor() { return inspector().nameEditor(); }

    // Replaces the field's text by typing, as the user would.
    void type(const QString& text) {
        QLineEdit& field = editor().field();
        // Focus goes in first so that a later focus move to `elsewhere` counts as leaving the
        // field.
        field.setFocus(Qt::MouseFocusReason);
        field.selectAll();
        // keyClicks with an empty string sends nothing and would leave the selected old name in
        // place, so Backspace is what clears it.
        if (text.isEmpty())
            QTest::keyClick(&field, Qt::Key_Backspace);
        else
            QTest::keyClicks(&field, text);
    }

    // How many focus commands the browser got since the last look.
    int focusCommands() {
        int count = 0;
        // take() empties the queue, so each call counts only commands sent since the previous one;
        // a bool adds as 0 or 1.
        for (const auto& command : model_->gridCommands().take())
            count += command.as<GridCommand::Focus>() != nullptr;
        return count;
    }

    // Read from the container by id, because the test's own lump copies keep their original names.
    std::string nameOf(const radidu::Lump& lump) { return model_->container().lump(lump.id())->name(); }
};

} // namespace

TEST_F(NameEditorTests, TypingReturnEscapeAndLeavingTheFieldRenameOrRestoreAsTheyShould) {
    enum class Then { nothing, returnKey, escape, leave };
    struct Case {
        const char* title;
        const char* typed;
        Then then;
        const char* name;  // the texture's name afterwards
        const char* field; // the field's text afterwards
        int undoSteps;
        NameEditor::Status status;
        QColor color;           // invalid: the secondary colour
        const char* statusText; // null: not checked
        bool focusInField;
        int beeps;
        int focusCommands;
    };
    // A default QColor is invalid, and the table uses that to mean the status line's placeholder
    // colour.
    const QColor secondary;
    // "abcdefghijklmnop" is 16 characters against the 15 the counter allows. "BRICK" and "brick"
    // clash with "Brick" only when case is ignored. While typing, a clash is a warning-coloured
    // problem; on Return it becomes a refusal with a beep and error colour. Leaving with an empty
    // name or a clash restores "wall" without an undo step.
    const std::vector<Case> cases = {
        {"one character too long", "abcdefghijklmnop", Then::nothing, "wall", "abcdefghijklmnop", 0,
         NameEditor::Status::problem, Theme::warningText(QApplication::palette()), nullptr, true, 0, 0},
        {"a duplicate in other case, typed", "BRICK", Then::nothing, "wall", "BRICK", 0,
         NameEditor::Status::problem, Theme::warningText(QApplication::palette()),
         "Another lump already has this name.", true, 0, 0},
        {"a duplicate in other case, returned", "BRICK", Then::returnKey, "wall", "BRICK", 0,
         NameEditor::Status::refusal, Theme::errorText(QApplication::palette()),
         "Another lump already has this name.", true, 1, 0},
        {"return unchanged", "wall", Then::returnKey, "wall", "wall", 0, NameEditor::Status::counter,
         secondary, "4 of 15 characters", true, 0, 1},
        {"return with a new name", "stone", Then::returnKey, "stone", "stone", 1, NameEditor::Status::counter,
         secondary, "5 of 15 characters", true, 0, 1},
        {"escape", "stone", Then::escape, "wall", "wall", 0, NameEditor::Status::counter, secondary,
         "4 of 15 characters", true, 0, 1},
        {"leaving with a valid name", "stone", Then::leave, "stone", "stone", 1, NameEditor::Status::counter,
         secondary, nullptr, false, 0, 1},
        {"leaving with an invalid name", "", Then::leave, "wall", "wall", 0, NameEditor::Status::counter,
         secondary, nullptr, false, 0, 0},
        {"leaving with a duplicate", "brick", Then::leave, "wall", "wall", 0, NameEditor::Status::counter,
         secondary, nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Every case starts over with a new document and selection; the cases expecting no undo
        // steps, which follow cases that renamed, depend on that.
        const auto wall = mipmapped("wall", 16), brick = mipmapped("Brick", 16);
        show({wall, brick});
        select({wall});
        beeps = 0;
        // Discards any focus commands produced by showing and selecting, so only this case's are
        // counted.
        focusCommands();
        // Kept so that the check after the action can tell whether the editor was replaced.
        NameEditor* shown = &editor();
        type(QString::fromUtf8(c.typed));
        switch (c.then) {
        case Then::nothing:
            break;
        case Then::returnKey:
            QTest::keyClick(&shown->field(), Qt::Key_Return);
            break;
        case Then::escape:
            QTest::keyClick(&shown->field(), Qt::Key_Escape);
            break;
        case Then::leave:
            elsewhere->setFocus(Qt::MouseFocusReason);
            break;
        }
        EXPECT_EQ(nameOf(wall), c.name);
        EXPECT_EQ(undo->count(), c.undoSteps);
        // An ASSERT ends the whole test, not just this case, since `shown` would no longer belong
        // to the view.
        ASSERT_EQ(view->lumpInspector(), &inspector());
        EXPECT_EQ(&editor(), shown);
        EXPECT_EQ(shown->field().text(), QString::fromUtf8(c.field));
        EXPECT_EQ(shown->status(), c.status);
        EXPECT_EQ(shown->statusColor(), c.color.isValid()
                                            ? c.color
                                            : shown->statusLine().palette().color(QPalette::PlaceholderText));
        if (c.statusText) {
            EXPECT_EQ(shown->statusLine().text(), QString::fromUtf8(c.statusText));
        }
        EXPECT_EQ(shown->field().hasFocus(), c.focusInField);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(focusCommands(), c.focusCommands);
    }
}

TEST_F(NameEditorTests, TheLiveCheckComesBackWithTheNextEditAndTheCounterWithTheLastCharacterGone) {
    const auto wall = mipmapped("wall", 16), brick = mipmapped("Brick", 16);
    show({wall, brick});
    select({wall});
    type(QStringLiteral("BRICK"));
    QTest::keyClick(&editor().field(), Qt::Key_Return);
    ASSERT_EQ(editor().status(), NameEditor::Status::refusal);
    EXPECT_TRUE(editor().refusal());
    // The refused "BRICK" is still in the field, so this makes "BRICKS", six characters, and
    // clears the refusal.
    QTest::keyClick(&editor().field(), Qt::Key_S);
    EXPECT_FALSE(editor().refusal());
    EXPECT_EQ(editor().status(), NameEditor::Status::counter);
    EXPECT_EQ(editor().statusLine().text(), "6 of 15 characters");

    // Sixteen characters give the too-long problem; one Backspace brings it to exactly 15, which
    // is allowed again.
    type(QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(editor().status(), NameEditor::Status::problem);
    EXPECT_EQ(editor().statusLine().text(),
              NameEditor::message(RenameError::invalid({radidu::NameProblem::tooLong(16, 15)})));
    QTest::keyClick(&editor().field(), Qt::Key_Backspace);
    EXPECT_EQ(editor().status(), NameEditor::Status::counter);
    EXPECT_EQ(editor().statusLine().text(), "15 of 15 characters");

    type(QStringLiteral("abc"));
    EXPECT_EQ(editor().statusLine().text(), "3 of 15 characters");
}

TEST_F(NameEditorTests, ARenameElsewhereShowsInTheFieldUnlessTheUserIsTyping) {
    const auto wall = mipmapped("wall", 16);
    auto& model = show({wall});
    select({wall});
    model.rename(wall.id(), "stone");
    EXPECT_EQ(editor().field().text(), "stone");
    undo->undo();
    EXPECT_EQ(editor().field().text(), "wall");

    // Once the user has typed, the redone rename to "stone" must not overwrite the field.
    type(QStringLiteral("brick"));
    undo->redo();
    EXPECT_EQ(nameOf(wall), "stone");
    EXPECT_EQ(editor().field().text(), "brick");
    // The typed name is checked against the lump's new name.
    QTest::keyClick(&editor().field(), Qt::Key_Return);
    EXPECT_EQ(nameOf(wall), "brick");
}

// A refused name beeps once and keeps focus; leaving afterwards restores the old name with no
// second beep and no undo step.
TEST_F(NameEditorTests, ARefusedNameKeepsTheFocusAndLeavingThenRestoresTheNameQuietly) {
    const auto wall = mipmapped("wall", 16);
    show({wall});
    select({wall});
    type(QStringLiteral("bad name!"));
    QTest::keyClick(&editor().field(), Qt::Key_Return);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(editor().field().hasFocus());
    EXPECT_EQ(editor().statusColor(), Theme::errorText(QApplication::palette()));
    elsewhere->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(editor().field().text(), "wall");
    EXPECT_FALSE(editor().refusal());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(undo->count(), 0);
}

TEST_F(NameEditorTests, ARenameThatFiltersTheTextureAwayEndsTheInspectorSafely) {
    const auto wall = mipmapped("wall", 16), floor = mipmapped("floor", 16);
    auto& model = show({wall, floor});
    // "wa" matches only "wall", so renaming it to "stone" hides it from the filtered list.
    model.setSearchText(QStringLiteral("wa"));
    select({wall});
    NameEditor* shown = &editor();
    type(QStringLiteral("stone"));
    QTest::keyClick(&shown->field(), Qt::Key_Return);
    EXPECT_EQ(nameOf(wall), "stone");
    EXPECT_EQ(view->state(), InspectorView::State::none);
    EXPECT_EQ(undo->count(), 1);
    // Runs pending deferred deletions now, so objects scheduled with deleteLater during the rename
    // are destroyed while this test still runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(NameEditorTests, ARenameCommandPutsTheFocusIntoTheField) {
    const auto wall = mipmapped("wall", 16);
    auto& model = show({wall});
    select({wall});
    ASSERT_FALSE(editor().field().hasFocus());
    model.inspectorCommands().send(InspectorCommand::rename);
    EXPECT_TRUE(editor().field().hasFocus());
    EXPECT_FALSE(editor().wantsFocus());
    EXPECT_EQ(editor().field().selectedText(), "wall");
    // The command is consumed once it has been handled, leaving the queue empty.
    EXPECT_TRUE(model.inspectorCommands().take().empty());

    // Sent while no single texture shows, the command waits for the next name field.
    elsewhere->setFocus(Qt::MouseFocusReason);
    select({});
    model.inspectorCommands().send(InspectorCommand::rename);
    select({wall});
    // Polled because focus may arrive only after later turns of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().field().hasFocus(); }, 2000));
}

TEST_F(NameEditorTests, FocusAttemptsStopAfterTwentyWhenTheFieldCannotTakeIt) {
    const auto wall = mipmapped("wall", 16);
    auto& model = show({wall});
    select({wall});
    // A disabled field cannot take focus, so every focus attempt fails.
    editor().field().setEnabled(false);
    model.inspectorCommands().send(InspectorCommand::rename);
    EXPECT_TRUE(editor().wantsFocus());
    EXPECT_TRUE(editor().focusAttemptPending());
    // 19 waits after the first attempt, however late a busy machine runs them; then nothing more is tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().focusAttemptPending(); }, 30000));
    // Re-enabling after the attempts have stopped must not restart them.
    editor().field().setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor().focusAttemptPending());
    EXPECT_FALSE(editor().field().hasFocus());
}

TEST_F(NameEditorTests, RenameWithTheInspectorHiddenShowsItAndFocusesTheField) {
    OpenDocuments openDocuments;
    const auto wall = mipmapped("wall", 16);
    MainWindow window(document({wall}), std::nullopt, openDocuments);
    // The window lives on the stack, so it must not delete itself when closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.activateWindow();
    // The field can only report focus once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto& model = window.model();
    model.setSelection({wall.id()});
    model.setInspectorPresented(false);
    ASSERT_TRUE(window.column(MainWindow::inspectorColumn).isHidden());

    // What the Rename command does: the column first, then the command.
    model.setInspectorPresented(true);
    model.inspectorCommands().send(InspectorCommand::rename);
    // The inspector column is an InspectorView here.
    auto& column = static_cast<InspectorView&>(window.column(MainWindow::inspectorColumn));
    ASSERT_TRUE(column.isVisible());
    ASSERT_NE(column.lumpInspector(), nullptr);
    QLineEdit& field = column.lumpInspector()->nameEditor().field();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 2000));
    EXPECT_EQ(field.selectedText(), "wall");
    // Lets the layout settle before the screenshot.
    QCoreApplication::processEvents();
    test::saveScreenshot(window, QStringLiteral("inspector-rename"));
}
