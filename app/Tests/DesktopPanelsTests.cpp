/*
 * Drives each panel that DesktopPanels presents, alert or file dialog, by finding it once shown,
 * checking its modality, texts and filters, then answering it by button, key, accept or reject.
 * Each test then checks the answer its callback received. The alerts and the open and save panels
 * are parented to the window made in SetUp and are found as its children; the maps panel gets no
 * window and is looked for among the top-level widgets. Panels answer only through callbacks, so
 * each test stores the answer in an optional and reads it after acting.
 */
#include "ModelFixtures.h"
#include "UserInput.h"

#include "App/DesktopPanels.h"
#include "Document/OpenDocuments.h"
#include "Views/MainWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace texelforge;

namespace {

// Each test gets a fresh window, OpenDocuments and DesktopPanels; the window belongs to the
// unique_ptr.
struct DesktopPanelsTest : test::ModelTest {
    OpenDocuments openDocuments;
    DesktopPanels panels;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        window = std::make_unique<MainWindow>(document({}), std::nullopt, openDocuments);
        // The unique_ptr deletes the window, so Qt must not also delete it when it closes.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The alerts quote this name, as in “Untitled” below.
        window->setUntitledName(QStringLiteral("Untitled"));
        window->show();
    }

    // Polls for up to 5000 ms until a child of the window of type Dialog is visible. On timeout it
    // records a failure and returns whatever it found last, which may be null or a hidden dialog,
    // so callers assert on the result before using it.
    template <typename Dialog> Dialog* shown() {
        Dialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                dialog = window->findChild<Dialog*>();
                return dialog && dialog->isVisible();
            },
            5000));
        return dialog;
    }
};

// Sorted so the comparison does not depend on the order the platform's button layout gives the
// buttons.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

TEST_F(DesktopPanelsTest, TheUnsavedChangesAlertIsWindowModalWithItsThreeAnswers) {
    std::optional<Panels::UnsavedChangesAnswer> answer;
    panels.askToSaveChanges(*window, window->displayName(), [&](auto given) { answer = given; });
    auto* box = shown<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(),
              QStringLiteral("Do you want to save the changes made to the document “Untitled”?"));
    EXPECT_EQ(buttonTexts(*box),
              (QStringList{QStringLiteral("&Don’t Save"), QStringLiteral("Cancel"), QStringLiteral("Save")}));
    // Save is the default button, so Return saves in this alert.
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Save"));
    test::saveScreenshot(*box, QStringLiteral("unsaved-changes-alert"));

    // Found by its text; the & marks D as the mnemonic that Alt+D uses below.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("&Don’t Save")) button->click();
    }
    EXPECT_EQ(answer, Panels::UnsavedChangesAnswer::dontSave);

    // Alt+D, wherever the focus is in the alert.
    answer.reset();
    panels.askToSaveChanges(*window, window->displayName(), [&](auto given) { answer = given; });
    box = shown<QMessageBox>();
    ASSERT_NE(box, nullptr);
    // Key presses go to the active window, so the alert must be active before Alt+D is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    test::press(QKeySequence(Qt::ALT | Qt::Key_D));
    // Polled, since the key press may reach the callback only on a later turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, Panels::UnsavedChangesAnswer::dontSave);

    // answer still holds dontSave from the Alt+D case, so the check below proves Escape overwrote
    // it with cancel.
    panels.askToSaveChanges(*window, window->displayName(), [&](auto given) { answer = given; });
    box = shown<QMessageBox>();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(answer, Panels::UnsavedChangesAnswer::cancel);
}

TEST_F(DesktopPanelsTest, TheChangedFileAlertSavesOnlyWhenToldAndReturnCancels) {
    using Answer = Panels::ChangedFileAnswer;
    std::optional<Answer> answer;
    // Clears the answer before each alert, so a value left by the previous alert cannot pass a
    // later check.
    const auto ask = [&] {
        answer.reset();
        panels.askAboutChangedFile(*window, QStringLiteral("textures.wad"), [&](Answer given) { answer = given; });
        return shown<QMessageBox>();
    };
    auto* box = ask();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("“textures.wad” was changed by another application."));
    EXPECT_EQ(buttonTexts(*box), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Revert to the File on Disk"),
                                              QStringLiteral("Save Anyway")}));
    test::saveScreenshot(*box, QStringLiteral("changed-file-alert"));
    // Return pressed without reading loses nothing.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(answer, Answer::cancel);

    // Each remaining button, clicked on a fresh alert, must give its own answer; the button text
    // is printed on failure.
    for (const auto& [button, expected] : {std::pair{QStringLiteral("Save Anyway"), Answer::saveAnyway},
                                           std::pair{QStringLiteral("Revert to the File on Disk"), Answer::revert}}) {
        box = ask();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* shownButton : box->buttons()) {
            if (shownButton->text() == button) shownButton->click();
        }
        EXPECT_EQ(answer, expected) << button.toStdString();
    }
}

TEST_F(DesktopPanelsTest, TheOpenPanelTakesSeveralWADsAndCancelOpensNothing) {
    // ExistingFiles mode takes only files that exist, so one is written before the panel opens.
    const auto file = temp / "a.wad";
    test::writeFile(file, std::string("WAD2"));
    std::optional<std::vector<std::filesystem::path>> chosen;
    panels.chooseFilesToOpen(window.get(), [&](auto files) { chosen = files; });
    auto* dialog = shown<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("WAD files (*.wad)"), QStringLiteral("All files (*)")}));
    dialog->setDirectory(QString::fromStdString(temp.path().string()));
    dialog->selectFile(QStringLiteral("a.wad"));
    // QFileDialog declares its accept override protected; calling it through QDialog reaches that
    // override by virtual dispatch, so the file dialog's own accept runs.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::vector{file});

    // chosen still holds the earlier vector here; only the callback, called with an empty list on
    // reject, can empty it.
    panels.chooseFilesToOpen(window.get(), [&](auto files) { chosen = files; });
    dialog = shown<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_TRUE(chosen->empty());
}

TEST_F(DesktopPanelsTest, TheSavePanelStartsAtTheSuggestionAndAddsTheExtension) {
    // The outer optional says whether the callback ran, the inner one whether a file was chosen.
    std::optional<std::optional<std::filesystem::path>> chosen;
    // The panel starts in the suggestion's folder, as the directory check below shows.
    panels.chooseSaveFile(*window, temp / "Untitled.wad", [&](auto file) { chosen = file; });
    auto* dialog = shown<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(temp.path().string()));
    // Typed without an extension; the panel appends .wad, giving walls.wad.
    dialog->selectFile(QStringLiteral("walls"));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(chosen && *chosen);
    EXPECT_EQ(**chosen, temp / "walls.wad");
}

TEST_F(DesktopPanelsTest, TheNewFromBSPPanelIsApplicationModalForSeveralCompiledMaps) {
    for (const char* name : {"a.bsp", "b.bsp"})
        test::writeFile(temp / name, std::string("BSP"));
    std::optional<std::vector<std::filesystem::path>> chosen;
    // No window is passed, so the panel has no parent and is searched among the top-level widgets
    // instead of with shown().
    panels.chooseMapsForNewWAD([&](auto files) { chosen = files; });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                    dialog = found;
            }
            return dialog != nullptr;
        },
        5000));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose maps whose textures make up the new WAD."));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Create"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Compiled Maps (*.bsp)")});
    dialog->setDirectory(QString::fromStdString(temp.path().string()));
    // Quoted names select several files at once in the file dialog; the callback keeps this order,
    // b before a.
    dialog->selectFile(QStringLiteral("\"b.bsp\" \"a.bsp\""));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (std::vector{temp / "b.bsp", temp / "a.bsp"}));
}
