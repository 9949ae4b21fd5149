/*
 * Tests the sheet that shows a document's import session, through reading, review, converting and
 * the end of an import or replacement as one undo step. The fixture plays the document window: it
 * makes a DocumentModel with an undo stack, shows a plain window and lets a WindowPresenter put
 * each new session into an ImportSheet, which it records in sheet. Tests start through the model,
 * wait for the sheet and for reading to end, then drive it with keys and clicks. close removes the
 * window before the model and settles background work in between.
 */
#include "Document/DocumentModel.h"
#include "Import/ImportItemDelegate.h"
#include "Import/ImportItemList.h"
#include "Import/ImportItemListModel.h"
#include "Import/ImportPreviewBox.h"
#include "Import/ImportSession.h"
#include "Import/ImportSheet.h"
#include "Import/ItemDetail.h"
#include "ImportFixtures.h"
#include "ModelFixtures.h"
#include "Style/Theme.h"
#include "TestSupport.h"
#include "Views/ContentUnavailableView.h"
#include "Views/SymbolView.h"
#include "Views/WindowPresenter.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace texelforge;
using radidu::SizeMode;
using test::ModelTest;
using test::names;

namespace {

// model(), temp and names come from ModelTest.
struct ImportSheetTests : ModelTest {
    QUndoStack undo;
    std::unique_ptr<DocumentModel> made;
    // Stands for the document window: its presenter shows the model's import sessions in the sheet.
    std::unique_ptr<QWidget> window;
    // A QPointer turns null when the sheet is deleted, so tests can tell a sheet that is gone from
    // one that is only hidden.
    QPointer<ImportSheet> sheet;
    // Every sheet presented, so that a test can tell a sheet shown again from the first one.
    int sheetsMade = 0;

    void TearDown() override {
        close();
        ModelTest::TearDown();
    }

    void close() {
        // The window and its sheet before the model they show.
        window.reset();
        // Lets reads and conversions that were still running hand back their results before the
        // model they report to goes.
        test::settle();
        made.reset();
    }

    DocumentModel& open(std::vector<radidu::Lump> lumps = {}, const std::string& game = "quake") {
        // Any earlier document goes first, so open can be called again within a test for a fresh
        // start.
        close();
        made = model(std::move(lumps), game);
        made->setUndoManager(&undo);
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        auto* presenter = new WindowPresenter(*made, *window);
        // Runs on each change of session; a new sheet is recorded only when the presenter's dialog
        // is an ImportSheet other than the one already held.
        QObject::connect(made.get(), &DocumentModel::importSessionChanged, window.get(), [this, presenter] {
            auto* shown = qobject_cast<ImportSheet*>(presenter->dialog());
            // A closed sheet stays in reach until it is deleted.
            if (!shown || shown == sheet) return;
            // Counts each new sheet, so a sheet shown again can be told from the first.
            ++sheetsMade;
            sheet = shown;
        });
        return *made;
    }

    // Like the session tests' picture, but with width and height before alpha.
    ImportSource picture(const std::string& file, int width = 16, int height = 16, int alpha = 255) {
        return ImportSource::file(
            test::writePicture(temp / file, test::picture(width, height, QColor(120, 80, 40), alpha)));
    }

    // A file with a picture's name and "not a picture" as its content.
    ImportSource unreadable(const std::string& file) {
        test::writeFile(temp / file, std::string("not a picture"));
        return ImportSource::file(temp / file);
    }

    // Starts the import and waits for its sheet.
    void import(std::vector<ImportSource> sources) {
        // beginImport returns before the sheet exists; the sheet appears once the model signals
        // its new session and the slot in open records it.
        made->beginImport(std::move(sources));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isNull(); }, 20000));
    }

    void waitForReview() {
        // Reading is over once the shown sheet's session stops loading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet && !sheet->session()->isLoading(); }, 20000));
    }

    // The document as the user sees it: its textures and its undo steps.
    std::pair<std::vector<std::string>, int> document() const {
        // Compared as a whole pair in the Escape test, so both the textures and the undo count
        // must stay as they were.
        return {names(made->container().lumps), undo.count()};
    }

    // The widget that holds the keyboard in each phase: the list once it is shown, Cancel before
    // that.
    static QWidget* focusTarget(ImportSheet& shown) {
        if (shown.itemList().isVisible()) return &shown.itemList();
        return &shown.cancelButton();
    }
};

} // namespace

TEST_F(ImportSheetTests, ReadingOneSourceIsBusyAndFiveCountTheOnesDone) {
    open();
    import({picture("one.png")});
    // A single source shows a busy bar: a maximum of 0 gives it no value.
    EXPECT_EQ(sheet->middle(), ImportSheet::Middle::loading);
    EXPECT_EQ(sheet->loadingLabel().text(), QStringLiteral("Reading images…"));
    EXPECT_EQ(sheet->loadingBar().maximum(), 0);
    // The title counts only the items read so far, so it shows 0 while reading.
    EXPECT_EQ(sheet->titleLabel().text(), QStringLiteral("Import 0 Images"));
    EXPECT_FALSE(sheet->importButton().isEnabled());
    EXPECT_TRUE(sheet->cancelButton().isEnabled());
    test::saveScreenshot(*sheet, QStringLiteral("import-sheet-reading-one"));
    waitForReview();

    open();

    import({picture("a.png"), picture("b.png"), unreadable("c.png"), picture("d.png"), picture("e.png")});
    // One read at a time, so loadedCount passes through 2 and the slot below can catch it there.
    sheet->session()->setParallelWidth(1);
    QString atTwo;
    int barAtTwo = -1, totalAtTwo = -1;
    QObject::connect(sheet->session().get(), &ImportSession::loadingChanged, sheet, [&] {
        // Records only the first moment two are done.
        if (sheet->session()->loadedCount() != 2 || !atTwo.isEmpty()) return;
        atTwo = sheet->loadingLabel().text();
        barAtTwo = sheet->loadingBar().value();
        totalAtTwo = sheet->loadingBar().maximum();
        test::saveScreenshot(*sheet, QStringLiteral("import-sheet-reading-five"));
    });
    waitForReview();
    EXPECT_EQ(atTwo, QStringLiteral("Reading images… 2 of 5"));
    EXPECT_EQ(barAtTwo, 2);
    EXPECT_EQ(totalAtTwo, 5);
    // Four of the five sources could be read.
    EXPECT_EQ(sheet->titleLabel().text(), QStringLiteral("Import 4 Images"));
    EXPECT_FALSE(sheet->failedLabel().isHidden());
    EXPECT_EQ(sheet->failedLabel().text(), QStringLiteral("Could not read: c.png"));
    EXPECT_EQ(sheet->failedLabel().palette().color(QPalette::WindowText),
              Theme::warningText(sheet->failedLabel().palette()));
    EXPECT_TRUE(sheet->tooLargeLabel().isHidden());
}

TEST_F(ImportSheetTests, PicturesTooLargeToImportAreNamedApartFromTheUnreadable) {
    open();
    // 20000 × 20000 is declared, beyond the 16384 bound found in the session tests.
    test::writeFile(temp / "huge.png", test::declaredOnlyPNG(20000, 20000).toStdString());
    import({picture("a.png"), ImportSource::file(temp / "huge.png"), unreadable("c.png")});
    waitForReview();
    // With one item the title is singular.
    EXPECT_EQ(sheet->titleLabel().text(), QStringLiteral("Import 1 Image"));
    EXPECT_FALSE(sheet->failedLabel().isHidden());
    EXPECT_EQ(sheet->failedLabel().text(), QStringLiteral("Could not read: c.png"));
    EXPECT_FALSE(sheet->tooLargeLabel().isHidden());
    EXPECT_EQ(sheet->tooLargeLabel().text(), QStringLiteral("Too large to import: huge.png"));
    EXPECT_EQ(sheet->tooLargeLabel().palette().color(QPalette::WindowText),
              Theme::warningText(sheet->tooLargeLabel().palette()));
    test::saveScreenshot(*sheet, QStringLiteral("import-sheet-too-large"));

    // Only too large: no line of the unreadable.
    open();
    import({picture("b.png"), ImportSource::file(temp / "huge.png")});
    waitForReview();
    EXPECT_TRUE(sheet->failedLabel().isHidden());
    EXPECT_EQ(sheet->tooLargeLabel().text(), QStringLiteral("Too large to import: huge.png"));
}

TEST_F(ImportSheetTests, ThreePicturesAreReviewedAndImportedAsOneStep) {
    open();
    import({picture("brick.png", 64, 64), picture("glass.png", 32, 32, 100), picture("stone.png", 48, 16)});
    waitForReview();
    ImportSheet& shown = *sheet;
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
    // The sheet opens at its minimum width and its ideal height.
    EXPECT_EQ(shown.size(), QSize(ImportSheet::minimumSheetWidth, ImportSheet::idealSheetHeight));
    EXPECT_EQ(shown.minimumSize(), QSize(860, 560));
    EXPECT_EQ(shown.maximumWidth(), 1000);
    EXPECT_EQ(shown.middle(), ImportSheet::Middle::items);
    EXPECT_EQ(shown.titleLabel().text(), QStringLiteral("Import 3 Images"));
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Import 3 Images"));
    // The Quake description names the game's palette.
    EXPECT_EQ(
        shown.descriptionLabel().text(),
        QStringLiteral("Images are converted to the Quake (id1) palette and get their mip levels. Settings "
                       "apply to the selected image."));
    EXPECT_TRUE(shown.skippedLabel().isHidden());
    EXPECT_TRUE(shown.failedLabel().isHidden());
    EXPECT_FALSE(shown.itemList().isHidden());
    EXPECT_EQ(shown.itemList().model()->rowCount(), 3);
    EXPECT_EQ(shown.itemList().currentIndex().row(), 0);
    ASSERT_NE(shown.detail(), nullptr);
    EXPECT_EQ(shown.detail()->itemID(), shown.session()->items()[0].id);
    EXPECT_FALSE(shown.sameSettingsToggle().isHidden());
    EXPECT_TRUE(shown.sameSettingsToggle().isChecked());
    EXPECT_TRUE(shown.convertingSpinner().isHidden());
    EXPECT_EQ(shown.importButton().text(), QStringLiteral("Import 3 Textures"));
    EXPECT_TRUE(shown.importButton().isEnabled());
    // The import button is the default, so Return imports.
    EXPECT_TRUE(shown.importButton().isDefault());
    // The keyboard is with the pictures, not with Cancel, where it sat while reading.
    EXPECT_EQ(shown.focusWidget(), &shown.itemList());
    // Space on the list neither imports nor closes the sheet, so the session stays the model's.
    QTest::keyClick(shown.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(made->importSession(), shown.session());

    // Choosing the see-through picture shows it.
    shown.itemList().setCurrentIndex(shown.itemList().model()->index(1, 0));
    EXPECT_EQ(shown.session()->selectedID(), shown.session()->items()[1].id);
    EXPECT_EQ(shown.detail()->itemID(), shown.session()->items()[1].id);
    // Waits for the preview and for the source box to stop its spinner before taking the
    // screenshot.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown.session()->items()[1].preview && !shown.detail()->sourceBox().showsSpinner(); },
        20000));
    test::saveScreenshot(shown, QStringLiteral("import-sheet-review"));

    QString atOne;
    // Records the label at the first progress signal with one picture converted, while the spinner
    // shows and the button is off.
    QObject::connect(shown.session().get(), &ImportSession::convertingChanged, &shown, [&] {
        if (!shown.session()->isConverting() || shown.session()->convertedCount() != 1 || !atOne.isEmpty())
            return;
        atOne = shown.convertingLabel().text();
        EXPECT_FALSE(shown.convertingSpinner().isHidden());
        EXPECT_FALSE(shown.importButton().isEnabled());
        test::saveScreenshot(shown, QStringLiteral("import-sheet-converting"));
    });
    // One at a time, so the count passes through 1.
    shown.session()->setParallelWidth(1);
    QTest::mouseClick(&shown.importButton(), Qt::LeftButton);
    // The model drops its session once the import is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !made->importSession(); }, 20000));
    test::settle();
    EXPECT_EQ(atOne, QStringLiteral("Converting 1 of 3…"));
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    // The textures are added in order, with the see-through name.
    EXPECT_EQ(names(made->container().lumps), (std::vector<std::string>{"brick", "{glass", "stone"}));
    // A single undo step, named like the button.
    EXPECT_EQ(undo.undoText(), QStringLiteral("Import 3 Textures"));
}

TEST_F(ImportSheetTests, WhenNothingCanBeReadTheSheetSaysSoAndCannotImport) {
    open();
    import({unreadable("first.png"), unreadable("second.jpg")});
    waitForReview();
    // With nothing readable the middle shows an empty state that lists the unreadable files.
    EXPECT_EQ(sheet->middle(), ImportSheet::Middle::empty);
    ASSERT_NE(sheet->emptyState(), nullptr);
    EXPECT_EQ(sheet->emptyState()->title(), QStringLiteral("No Readable Images"));
    EXPECT_EQ(sheet->emptyState()->description(), QStringLiteral("first.png, second.jpg"));
    EXPECT_EQ(sheet->emptyState()->symbol().name(), QStringLiteral("photo.badge.exclamationmark"));
    EXPECT_EQ(sheet->failedLabel().text(), QStringLiteral("Could not read: first.png, second.jpg"));
    EXPECT_FALSE(sheet->importButton().isEnabled());
    // The button still counts items, here 0.
    EXPECT_EQ(sheet->importButton().text(), QStringLiteral("Import 0 Textures"));
    EXPECT_TRUE(sheet->sameSettingsToggle().isHidden());
    test::saveScreenshot(*sheet, QStringLiteral("import-sheet-unreadable"));
}

TEST_F(ImportSheetTests, FilesOfAFolderThatArentPicturesAreCounted) {
    open();
    test::writePicture(temp / "Walls" / "brick.png");
    test::writeFile(temp / "Walls" / "notes.txt", std::string("notes"));
    test::writeFile(temp / "Walls" / "readme.txt", std::string("read me"));
    import({ImportSource::file(temp / "Walls")});
    waitForReview();
    EXPECT_FALSE(sheet->skippedLabel().isHidden());
    // The two text files are counted as skipped; the message uses a curly apostrophe.
    EXPECT_EQ(sheet->skippedLabel().text(), QStringLiteral("Skipped 2 files that aren’t images."));
    // folderRole holds the name of the folder the picture came from.
    EXPECT_EQ(sheet->itemList().model()->index(0, 0).data(ImportItemListModel::folderRole).toString(),
              QStringLiteral("Walls"));
}

TEST_F(ImportSheetTests, AReplacementShowsOnePictureWithoutListOrToggleAndReplacesTheImage) {
    // The document holds one texture, wall, which the picture replaces.
    const radidu::Lump wall = test::mipmapped("wall", 32);
    open({wall});
    // beginReplace instead of beginImport, so the sheet is waited for here rather than through
    // import.
    made->beginReplace(wall.id(), picture("photo.png", 64, 64));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isNull(); }, 20000));
    waitForReview();
    ImportSheet& shown = *sheet;
    EXPECT_EQ(shown.titleLabel().text(), QStringLiteral("Replace Image"));
    EXPECT_EQ(shown.importButton().text(), QStringLiteral("Replace"));
    EXPECT_TRUE(shown.itemList().isHidden());
    EXPECT_TRUE(shown.sameSettingsToggle().isHidden());
    ASSERT_NE(shown.detail(), nullptr);
    // With no list to hold it, the keyboard starts on the detail's size picker.
    EXPECT_EQ(shown.focusWidget(), &shown.detail()->sizePicker());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.session()->items()[0].preview.has_value(); }, 20000));
    test::saveScreenshot(shown, QStringLiteral("import-sheet-replace"));

    bool spinnerOnly = false;
    // While converting, a replacement shows only the spinner, with no count.
    QObject::connect(shown.session().get(), &ImportSession::convertingChanged, &shown, [&] {
        if (shown.session()->isConverting())
            spinnerOnly = !shown.convertingSpinner().isHidden() && shown.convertingLabel().isHidden();
    });
    QTest::mouseClick(&shown.importButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !made->importSession(); }, 20000));
    test::settle();
    EXPECT_TRUE(spinnerOnly);
    ASSERT_EQ(made->container().lumps.size(), 1u);
    EXPECT_EQ(made->container().lumps[0].name(), "wall");
    // The name is kept while the image comes from the 64 × 64 photo.
    EXPECT_EQ(made->container().lumps[0].mipTexture()->mips.front().width(), 64);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Replace Image"));
}

TEST_F(ImportSheetTests, OnlyAnImportOfSeveralPicturesCanLoseOne) {
    open();
    import({picture("only.png")});
    waitForReview();
    ImportItemList& list = sheet->itemList();
    // The row's context menu; the caller owns it.
    std::unique_ptr<QMenu> menu(list.makeMenu(list.model()->index(0, 0), nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Remove from Import"));
    // With one item its only action is disabled and Delete does nothing; the shared-settings
    // toggle is hidden as well.
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(sheet->session()->items().size(), 1u);
    EXPECT_TRUE(sheet->sameSettingsToggle().isHidden());

    open();

    import({picture("a.png"), picture("b.png"), picture("c.png")});
    waitForReview();
    ImportItemList& three = sheet->itemList();
    // The model tester warns on any inconsistency in how the model reports removed rows.
    QAbstractItemModelTester tester(three.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    three.setCurrentIndex(three.model()->index(1, 0));
    QTest::keyClick(&three, Qt::Key_Delete);
    EXPECT_EQ(test::itemNames(*sheet->session()), (std::vector<std::string>{"a", "c"}));
    // The selection moves to the picture now in the removed one's place, in the list and in the pane.
    EXPECT_EQ(three.currentIndex().row(), 1);
    EXPECT_EQ(sheet->detail()->itemID(), sheet->session()->items()[1].id);

    std::unique_ptr<QMenu> first(three.makeMenu(three.model()->index(0, 0), nullptr));
    ASSERT_TRUE(first->actions().front()->isEnabled());
    // The menu's action removes the row it was made for (row 0, "a"), not the current one.
    first->actions().front()->trigger();
    EXPECT_EQ(test::itemNames(*sheet->session()), (std::vector<std::string>{"c"}));
    // Backspace on the last remaining item does nothing.
    QTest::keyClick(&three, Qt::Key_Backspace);
    EXPECT_EQ(test::itemNames(*sheet->session()), (std::vector<std::string>{"c"}));
    // Down to one item: the title is singular and the toggle is hidden again.
    EXPECT_EQ(sheet->titleLabel().text(), QStringLiteral("Import 1 Image"));
    EXPECT_TRUE(sheet->sameSettingsToggle().isHidden());
}

TEST_F(ImportSheetTests, TheListAndTheSessionShareTheSelection) {
    open();
    import({picture("a.png"), picture("b.png")});
    waitForReview();
    ImportItemList& list = sheet->itemList();
    // Clearing the list clears the session's selection and removes the detail pane, while the list
    // stays shown.
    list.clearSelection();
    EXPECT_FALSE(sheet->session()->selectedID().has_value());
    EXPECT_EQ(sheet->detail(), nullptr);
    EXPECT_FALSE(list.isHidden());
    test::saveScreenshot(*sheet, QStringLiteral("import-sheet-no-selection"));

    // A selection made in the session shows in the list and in the pane.
    sheet->session()->setSelectedID(sheet->session()->items()[1].id);
    EXPECT_EQ(list.selectionModel()->selectedRows().value(0).row(), 1);
    ASSERT_NE(sheet->detail(), nullptr);
    EXPECT_EQ(sheet->detail()->itemID(), sheet->session()->items()[1].id);
}

TEST_F(ImportSheetTests, EscapeCancelsInEveryPhaseAndTheDocumentStaysAsItWas) {
    enum class Phase { loading, review, converting };
    // Each phase starts with a fresh document holding one texture, and the undo count that goes
    // with it.
    for (const Phase phase : {Phase::loading, Phase::review, Phase::converting}) {
        open({test::mipmapped("wall", 16)});
        const auto before = document();
        import({picture("a.png"), picture("b.png", 64, 64), picture("c.png", 32, 32)});
        // Kept here, so it can still be checked after the model drops it.
        const std::shared_ptr<ImportSession> session = sheet->session();
        if (phase != Phase::loading) waitForReview();
        if (phase == Phase::converting) {
            // One at a time, so conversion is still running when Escape arrives.
            session->setParallelWidth(1);
            QTest::mouseClick(&sheet->importButton(), Qt::LeftButton);
            ASSERT_TRUE(session->isConverting());
        }
        // Escape cancels in every phase: the model drops the session, and the sheet hides with a
        // rejected result.
        QTest::keyClick(focusTarget(*sheet), Qt::Key_Escape);
        EXPECT_TRUE(session->isCancelled()) << static_cast<int>(phase);
        EXPECT_EQ(made->importSession(), nullptr) << static_cast<int>(phase);
        EXPECT_FALSE(sheet->isVisible()) << static_cast<int>(phase);
        EXPECT_EQ(sheet->result(), QDialog::Rejected) << static_cast<int>(phase);
        test::settle();
        // After settle, no late result has added a texture or an undo step.
        EXPECT_EQ(document(), before) << static_cast<int>(phase);
    }
}

TEST_F(ImportSheetTests, ReturnImportsOnlyWhileTheButtonIsEnabled) {
    open();
    import({picture("big.png", 100, 100)});
    waitForReview();
    ImportSheet& shown = *sheet;
    QComboBox& sizes = shown.detail()->sizePicker();
    // keepSize on 100 × 100, which is not a multiple of 16, gives no output size ("—") and turns
    // the button off.
    sizes.setCurrentIndex(sizes.findData(static_cast<int>(SizeMode::keepSize)));
    const QModelIndex row = shown.itemList().model()->index(0, 0);
    EXPECT_EQ(row.data(ImportItemListModel::sizeLineRole).toString(), QStringLiteral("100 × 100 → —"));
    EXPECT_FALSE(shown.importButton().isEnabled());
    shown.itemList().setFocus();
    // Return while the button is off neither converts nor closes.
    QTest::keyClick(&shown.itemList(), Qt::Key_Return);
    test::settle();
    EXPECT_FALSE(shown.session()->isConverting());
    EXPECT_EQ(made->importSession(), shown.session());
    EXPECT_TRUE(made->container().lumps.empty());

    sizes.setCurrentIndex(sizes.findData(static_cast<int>(SizeMode::scaleToNearest)));
    // Scaling takes 100 to its nearest multiple of 16, 96.
    EXPECT_EQ(row.data(ImportItemListModel::sizeLineRole).toString(), QStringLiteral("100 × 100 → 96 × 96"));
    EXPECT_TRUE(shown.importButton().isEnabled());
    // Return in the name field imports once the button is on.
    QTest::keyClick(&shown.detail()->nameField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !made->importSession(); }, 20000));
    test::settle();
    EXPECT_EQ(names(made->container().lumps), (std::vector<std::string>{"big"}));
}

TEST_F(ImportSheetTests, TheSizeLineNamesBothSizesAndWarnsOfAlpha) {
    struct Case {
        int width;
        int height;
        int alpha;
        SizeMode mode;
        const char* line;
    };
    // Worked: 100 scales to 96, and keepSize on 100 gives "—". Any alpha below 255, even 254 or 0,
    // adds the "Has alpha ·" prefix.
    const Case cases[] = {
        {64, 32, 255, SizeMode::scaleToNearest, "64 × 32 → 64 × 32"},
        {100, 100, 255, SizeMode::scaleToNearest, "100 × 100 → 96 × 96"},
        {100, 100, 255, SizeMode::keepSize, "100 × 100 → —"},
        {32, 32, 254, SizeMode::scaleToNearest, "Has alpha · 32 × 32 → 32 × 32"},
        {100, 100, 0, SizeMode::keepSize, "Has alpha · 100 × 100 → —"},
    };
    for (const Case& c : cases) {
        auto session = test::session();
        ASSERT_TRUE(test::waitFor(session->load({picture("p.png", c.width, c.height, c.alpha)})));
        session->updateOptions([&](radidu::ImportOptions& options) { options.sizeMode = c.mode; });
        // The row model is built straight on the session, with no sheet.
        ImportItemListModel rows(*session);
        const QModelIndex row = rows.index(0, 0);
        EXPECT_EQ(row.data(ImportItemListModel::sizeLineRole).toString(), QString::fromUtf8(c.line))
            << c.line;
        const bool alpha = c.alpha < 255;
        EXPECT_EQ(row.data(ImportItemListModel::hasAlphaRole).toBool(), alpha) << c.line;
        const QPalette palette;
        // The size line takes the warning colour when the picture has alpha, and the placeholder
        // colour otherwise.
        EXPECT_EQ(ImportItemDelegate::sizeLineColor(palette, alpha),
                  alpha ? Theme::warningText(palette) : palette.color(QPalette::PlaceholderText))
            << c.line;
    }
}

TEST_F(ImportSheetTests, HalfLifeSaysEachPictureGetsItsOwnPalette) {
    open({}, "halflife");
    import({picture("a.png")});
    waitForReview();
    // Half-Life gives each picture a palette of its own instead of the game's palette.
    EXPECT_EQ(
        sheet->descriptionLabel().text(),
        QStringLiteral("Each image gets a palette of its own colors and its mip levels. Settings apply to "
                       "the selected image."));
}

TEST_F(ImportSheetTests, ANewSessionClosesTheSheetAndShowsItAgain) {
    open();
    import({picture("a.png")});
    waitForReview();
    const QPointer<ImportSheet> first = sheet;
    const auto firstSession = first->session();
    // A second import starts while the first sheet is still shown.
    made->beginImport({picture("b.png")});
    // Waits until the slot in open has recorded a second, distinct sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetsMade == 2; }, 20000));
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_NE(sheet, first);
    EXPECT_TRUE(sheet->isVisible());
    // The first sheet's closing cancels nothing of what replaced its session.
    EXPECT_NE(made->importSession(), firstSession);
    // The new session is not cancelled by the old sheet going away.
    EXPECT_FALSE(made->importSession()->isCancelled());
}

TEST_F(ImportSheetTests, RealTexturePicturesAreReviewedWithTheirAlphaMarked) {
    const std::filesystem::path folder = TEXELFORGE_SHARED_DATA "/images/lq_tech";
    const std::vector<std::string> files{"aqconc03.png", "_t_fence01_fbr.png", "aqf049.png"};
    for (const auto& file : files) {
        // The test is skipped when any one of the shared pictures is absent.
        if (!std::filesystem::exists(folder / file)) GTEST_SKIP() << "no " << (folder / file) << " here";
    }
    // The shared pictures are opaque: a grate punched into one of them, written beside the test's own files.
    QImage grate(QString::fromStdString((folder / files[1]).string()));
    ASSERT_FALSE(grate.isNull());
    grate = grate.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < grate.height(); ++y) {
        for (int x = 0; x < grate.width(); ++x) {
            // Worked: in each 16 × 16 block the pixels with x and y from 5 to 10 are cleared, a 6
            // × 6 hole per block.
            if (x % 16 >= 5 && x % 16 < 11 && y % 16 >= 5 && y % 16 < 11)
                grate.setPixelColor(x, y, Qt::transparent);
        }
    }
    open();
    import({ImportSource::file(folder / files[0]),
            ImportSource::file(test::writePicture(temp / "grate.png", grate)),
            ImportSource::file(folder / files[2])});
    waitForReview();
    ASSERT_EQ(sheet->session()->items().size(), 3u);
    // Only the punched grate has clear pixels, so only it gets the brace.
    EXPECT_EQ(test::itemNames(*sheet->session()), (std::vector<std::string>{"aqconc03", "{grate", "aqf049"}));
    QAbstractItemModel& rows = *sheet->itemList().model();
    EXPECT_FALSE(rows.index(0, 0).data(ImportItemListModel::hasAlphaRole).toBool());
    // 128 × 128 is already a multiple of 16, so it is kept as it is.
    EXPECT_EQ(rows.index(1, 0).data(ImportItemListModel::sizeLineRole).toString(),
              QStringLiteral("Has alpha · 128 × 128 → 128 × 128"));
    sheet->itemList().setCurrentIndex(rows.index(1, 0));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet->session()->items()[1].preview && !sheet->detail()->sourceBox().showsSpinner(); },
        20000));
    test::saveScreenshot(*sheet, QStringLiteral("import-sheet-real-pictures"));
}
