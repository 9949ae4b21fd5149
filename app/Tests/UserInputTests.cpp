// The helpers that drive windows as a person does, checked on the platform the tests run on: each one must
// reach the widget a person's input reaches there, or every test built on it proves nothing.

#include "TestSupport.h"
#include "UserInput.h"

#include "Platform/Text.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// A window with a File menu of two items and two text fields.
struct Window {
    // The two fields are given no parent here; they join the window once the layout installs them
    // on the central widget.
    QMainWindow window;
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QMenu* file = nullptr;
    QAction* open = nullptr;
    QAction* close = nullptr;
    // Counts triggers of Open, so tests can tell whether a keystroke chose it.
    int opened = 0;

    Window() {
        auto* central = new QWidget;
        auto* column = new QVBoxLayout(central);
        column->addWidget(first);
        column->addWidget(second);
        window.setCentralWidget(central);
        // The "&" marks F and O as mnemonics, which the keyboard tests press.
        file = window.menuBar()->addMenu(QStringLiteral("&File"));
        open = file->addAction(QStringLiteral("&Open"));
        close = file->addAction(QStringLiteral("&Close"));
        // Disabled so the menu test can see a shown item's enabled state read back as false.
        close->setEnabled(false);
        QObject::connect(open, &QAction::triggered, [this] { ++opened; });
    }
};

} // namespace

TEST(UserInputTest, AClickGivesTheFocusAndKeysGoWhereItIs) {
    Window made;
    ASSERT_TRUE(test::showActive(made.window));
    EXPECT_EQ(QApplication::activeWindow(), &made.window);

    test::click(*made.second);
    EXPECT_EQ(QApplication::focusWidget(), made.second);
    test::type(QStringLiteral("walls"));
    EXPECT_EQ(made.second->text(), "walls");
    // Select All followed by Backspace empties the field, and the other field is untouched.
    test::press(QKeySequence::SelectAll);
    test::press(Qt::Key_Backspace);
    EXPECT_TRUE(made.second->text().isEmpty());
    EXPECT_TRUE(made.first->text().isEmpty());

    // Tab moves the focus on, as it does for a person.
    test::click(*made.first);
    // Tab goes from the first field to the second, the order they were added in.
    test::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), made.second);
}

TEST(UserInputTest, AMenuOpensFromTheKeyboardWithTheStateOfItsItemsAndClosesWithEscape) {
    Window made;
    ASSERT_TRUE(test::showActive(made.window));
    // The focus starts in the first field so the test can check that typing goes back there once
    // the menu closes.
    test::click(*made.first);

    QMenu* shown = test::openMenu(QLatin1Char('F'));
    ASSERT_EQ(shown, made.file);
    ASSERT_TRUE(test::menuItem(*shown, QStringLiteral("Open")));
    EXPECT_TRUE(test::menuItem(*shown, QStringLiteral("Open"))->isEnabled());
    EXPECT_FALSE(test::menuItem(*shown, QStringLiteral("Close"))->isEnabled());
    // A text the menu lacks gives null rather than some other item.
    EXPECT_EQ(test::menuItem(*shown, QStringLiteral("Quit")), nullptr);

    // An item's mnemonic chooses it and closes the menu.
    test::press(Qt::Key_O);
    EXPECT_EQ(made.opened, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    ASSERT_TRUE(test::openMenu(QLatin1Char('F')));
    test::closeMenus();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(made.opened, 1);
    // The keyboard is back where it was.
    test::type(QStringLiteral("x"));
    EXPECT_EQ(made.first->text(), "x");
}

TEST(UserInputTest, AFileDialogOpensATypedFolderAndTakesATypedFileThroughItsOwnAccept) {
    test::TempFolder temp;
    // ExistingFile mode accepts only a file that exists, so the test writes one into a subfolder.
    fs::create_directory(temp / "pictures");
    test::writeFile(temp / "pictures" / "brick.png", std::string("png"));
    Window made;
    ASSERT_TRUE(test::showActive(made.window));

    QFileDialog dialog(&made.window);
    // The non-native dialog is made of widgets, so typeIntoFileDialog can find its file-name
    // field.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(Text::fromPath(temp.path()));
    QString folderAfterTyping;
    // The answer runs from the timer inside exec's event loop, once the dialog is visible.
    test::whenDialogShows([&](QDialog& shown) {
        auto& panel = dynamic_cast<QFileDialog&>(shown);
        test::typeIntoFileDialog(panel, QStringLiteral("pictures"));
        // Records the folder after the first Return, which should have opened "pictures" rather
        // than accepting it.
        folderAfterTyping = panel.directory().absolutePath();
        test::typeIntoFileDialog(panel, QStringLiteral("brick.png"));
    });
    // Never waits for ever where the helpers fail.
    QTimer::singleShot(10000, &dialog, &QDialog::reject);
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(folderAfterTyping, Text::fromPath(temp / "pictures"));
    EXPECT_EQ(dialog.selectedFiles(), QStringList{Text::fromPath(temp / "pictures" / "brick.png")});
}

TEST(UserInputTest, ADialogsButtonIsFoundByItsTextAndPressed) {
    Window made;
    ASSERT_TRUE(test::showActive(made.window));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Replace?"), QStringLiteral("Replace it?"),
                    QMessageBox::NoButton, &made.window);
    // Given with "&", which dialogButton strips, so the plain text "Replace" still finds it.
    QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    bool found = false;
    test::whenDialogShows([&](QDialog& shown) {
        QAbstractButton* button = test::dialogButton(shown, QStringLiteral("Replace"));
        found = button == replace;
        if (button) test::click(*button);
    });
    QTimer::singleShot(10000, &box, &QDialog::reject);
    // Its result is not checked; clickedButton shows whether the found button was the one pressed.
    box.exec();
    EXPECT_TRUE(found);
    EXPECT_EQ(box.clickedButton(), replace);
}
