// The contact-sheet dialog presented by a window for its model's request, confirmed into the browser, which
// exports or prints: with a real WAD, copied into a temporary folder first.

#include "ContactSheet/ContactSheetController.h"
#include "ContactSheet/ContactSheetSheet.h"

#include "AppFixtures.h"
#include "SharedData.h"
#include "UserInput.h"
#include "Views/WindowPresenter.h"

#include <QFileDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace texelforge;
using texelforgekit::ContactSheetOptions;
namespace fs = std::filesystem;

namespace {

struct ContactSheetWindowTests : test::AppTest {
    // Clears the controller's hooks and removes the settings keys the dialog may have stored, so
    // that options, gamma and printer hooks from one test do not reach the next.
    void TearDown() override {
        ContactSheetController::setHooksForTesting({});
        for (const char* key :
             {"contactSheetOptions", "contactSheetGammaByFile", "contactSheetScreenGammaByFile"})
            AppSettings::store().remove(QString::fromLatin1(key));
        test::AppTest::TearDown();
    }

    // Polls the window's presenter for up to 10 seconds until its dialog is a ContactSheetSheet;
    // if none appears it fails the expectation and returns null, so callers assert on the result.
    static ContactSheetSheet* presented(MainWindow& window) {
        ContactSheetSheet* sheet = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return (sheet = qobject_cast<ContactSheetSheet*>(window.presenter().dialog())) != nullptr;
            },
            10000));
        return sheet;
    }

    // Waits up to 20 seconds for the preview render and the gamma computation to stop, so the
    // screenshot and the confirm act on a finished sheet.
    static void settle(ContactSheetSheet& sheet) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !sheet.isRendering() && !sheet.isComputingGamma(); }, 20000));
    }
};

} // namespace

TEST_F(ContactSheetWindowTests, TheWindowPresentsTheDialogAndItsBrowserExportsAndPrints) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    const auto wad = temp / "trenchbroom_cr8_czg.wad";
    fs::copy_file(radidu::testing::sharedData("wad2/trenchbroom_cr8_czg.wad"), wad);
    // The copy is made owner-writable, since the permissions copied from the shared file may not
    // allow writing.
    fs::permissions(wad, fs::perms::owner_write, fs::perm_options::add);
    start({path(wad)});
    ASSERT_EQ(windows().size(), 1u);
    MainWindow& window = *windows().front();
    waitUntilStarted(window);
    DocumentModel& model = window.model();

    // Export: the dialog, then the save panel on the window.
    const auto pdf = temp / "walls.pdf";
    // The first hook sees each dialog the controller shows and answers only the file dialog by
    // typing the PDF path; the print hook is left empty for this part.
    ContactSheetController::setHooksForTesting({[&](QDialog& dialog) {
                                                    if (auto* panel = qobject_cast<QFileDialog*>(&dialog)) {
                                                        EXPECT_EQ(panel->parentWidget(), &window);
                                                        test::typeIntoFileDialog(*panel, path(pdf));
                                                    }
                                                },
                                                {}});
    // All textures, with the last field false for an export; the print request below sets it to
    // true, and its confirm button becomes "contactSheetPrint".
    model.setContactSheetRequest(
        ContactSheetRequest{radidu::UUID(), ContactSheetOptions::Textures::all, false});
    ContactSheetSheet* sheet = presented(window);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), &window);
    settle(*sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    test::saveScreenshot(*sheet, "contact-sheet-export-real");
    sheet->confirmButton().click();
    // Both conditions are checked because the file can exist before the export has finished
    // writing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(pdf) && !model.exportProgress(); }, 20000));
    EXPECT_FALSE(model.contactSheetRequest());
    // More than 1000 bytes shows the PDF has real pages rather than an empty shell.
    EXPECT_GT(fs::file_size(pdf), 1000u);

    // Print: the dialog for printing, then the print dialog, then the pages into the printer.
    const auto printed = temp / "printed.pdf";
    std::int64_t pageCount = 0;
    // Replaces the print dialog: records the page count, sends the printer's output to a PDF file,
    // and reports acceptance through done(true).
    ContactSheetController::setHooksForTesting(
        {{}, [&](QPrinter& printer, std::int64_t pages, QWidget* parent, std::function<void(bool)> done) {
             EXPECT_EQ(parent, &window);
             pageCount = pages;
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path(printed));
             done(true);
         }});
    model.setContactSheetRequest(ContactSheetRequest{radidu::UUID(), std::nullopt, true});
    sheet = presented(window);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->confirmButton().objectName(), "contactSheetPrint");
    settle(*sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    test::saveScreenshot(*sheet, "contact-sheet-print-real");
    // Return goes to the sheet to confirm it from the keyboard.
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(printed) && !model.exportProgress(); }, 20000));
    EXPECT_GE(pageCount, 1);
}
