/*
 * Checks FocusedDocument, a value naming a document model. Two values are equal when they refer to
 * the same live model, and a value made from a model that has since been destroyed equals the
 * empty one. current() follows the active MainWindow. activeWindow() still returns that window
 * while a dialog parented to it is active, and a dialog with no parent gives the empty value.
 */
#include "ModelFixtures.h"

#include "App/FocusedDocument.h"
#include "Document/OpenDocuments.h"
#include "Views/MainWindow.h"

#include <QDialog>
#include <QTest>

using namespace texelforge;

namespace {
struct FocusedDocumentTest : test::ModelTest {};
} // namespace

TEST_F(FocusedDocumentTest, ValuesAreEqualForTheSameLiveModelOrForNone) {
    auto one = model({test::mipmapped("wall", 16)});
    auto same = model({test::mipmapped("wall", 16)});
    auto released = model({});
    // Taken before the model is released, so the checks below see a value that outlives its model.
    FocusedDocument stale{released.get()};
    released.reset();

    EXPECT_EQ(FocusedDocument{one.get()}, FocusedDocument{one.get()});
    EXPECT_NE(FocusedDocument{one.get()}, FocusedDocument{same.get()}) << "identity, not content";
    EXPECT_EQ(stale, FocusedDocument{});
    EXPECT_NE(FocusedDocument{one.get()}, FocusedDocument{});
    EXPECT_NE(FocusedDocument{one.get()}, stale);
}

TEST_F(FocusedDocumentTest, TheActiveWindowOrItsDialogPublishesTheModel) {
    OpenDocuments openDocuments;
    MainWindow window(document({}), std::nullopt, openDocuments);
    // The window lives on the stack, so it must not delete itself when closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(FocusedDocument::current(), FocusedDocument{&window.model()});

    QDialog dialog(&window);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(FocusedDocument::activeWindow(), &window);

    QDialog loose;
    loose.show();
    loose.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&loose));
    EXPECT_EQ(FocusedDocument::current(), FocusedDocument{});
}
