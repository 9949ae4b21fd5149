/*
 * Tests that the contact sheet controller picks textures and names, and that it stores gamma per
 * file and options app-wide. They also check that export asks about every file or folder it would
 * overwrite, and that printing draws through a hooked print dialog. Dialogs are answered by the
 * queued closures in `answers` and recorded in `shown`. So each test lists its expected panel and
 * alert answers before it calls the controller, then waits with `finished` until the model's
 * export progress is done.
 */
#include "ContactSheet/ContactSheetController.h"

#include "ContactSheetFixtures.h"
#include "Transfer/ExportProgress.h"

#include "TexelforgeKit/Sheets/ContactSheetWriter.h"

#include <QDateTime>
#include <QPageRanges>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace texelforge;
using ContactSheetController::GammaChoice;
using texelforgekit::ContactSheetOptions;
using texelforgekit::ContactSheetWriter;
namespace fs = std::filesystem;

namespace {

// The fixture adds two helpers: one reads the gamma memories directly, and one finds how many
// textures fill a given number of pages.
struct ContactSheetControllerTests : test::ContactSheetTest {
    // The raw number a per-file memory keeps for the window's file; none for no entry.
    static std::optional<double> stored(const DocumentModel& model, bool screen) {
        // Paper and screen gamma are two separate memories, so each case reads the one it wrote.
        auto& memory = screen ? DocumentModel::contactSheetScreenGammaMemory()
                              : DocumentModel::contactSheetGammaMemory();
        return memory.value(model.fileURL());
    }

    // How many walls (all solid, one section) fill this many pages of large tiles on A4.
    static int wallsForPages(std::size_t pages) {
        // Searches counts upward for the first one whose large-tile A4 layout gives exactly
        // `pages` pages. The tests then need no hard-coded count that depends on the tile metrics.
        const auto metrics = ContactSheetOptions::metrics(ContactSheetOptions::TileSize::large);
        const auto size = ContactSheetOptions::paperSize(ContactSheetOptions::Paper::a4);
        for (int count = 1; count < 10'000; ++count)
            if (texelforgekit::SheetPages(size, {count}, metrics, true).pages().size() == pages) return count;
        // The fallback of 1 lets the failing test go on to report its own errors instead of
        // crashing.
        ADD_FAILURE() << "no count gives " << pages << " pages";
        return 1;
    }
};

} // namespace

// A choice equal to its kind's default is stored as no entry. For paper that default is automatic;
// for screen it is fixed 1.0. So screen automatic must be kept as the negative marker -1.0.
TEST_F(ContactSheetControllerTests, GammaChoicesAreStoredPerFileAndReadBack) {
    struct Case {
        const char* name;
        bool screen;
        GammaChoice choice;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {"paper automatic", false, GammaChoice::automatic(), std::nullopt},
        {"paper 1.0", false, GammaChoice::fixed(1.0), 1.0},
        {"paper 0.75", false, GammaChoice::fixed(0.75), 0.75},
        {"screen automatic", true, GammaChoice::automatic(), -1.0},
        {"screen 1.0", true, GammaChoice::fixed(1.0), std::nullopt},
        {"screen 0.6", true, GammaChoice::fixed(0.6), 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto saved = window(walls(2));
        // Something else was there before.
        ContactSheetController::saveGamma(GammaChoice::fixed(0.55), *saved, c.screen);
        // Saving over 0.55 checks that a default choice removes the earlier entry rather than just
        // not writing one.
        ContactSheetController::saveGamma(c.choice, *saved, c.screen);
        EXPECT_EQ(stored(*saved, c.screen), c.stored);
        EXPECT_EQ(c.screen ? saved->contactSheetScreenGamma() : saved->contactSheetGamma(), c.choice);
        // Saving one kind leaves the other kind unset on the window.
        EXPECT_EQ(c.screen ? saved->contactSheetGamma() : saved->contactSheetScreenGamma(), std::nullopt);
        // A new window of the same file reads it back.
        auto reopened = window(walls(2));
        // The reopened window has no choice of its own, so this reads through the per-file memory.
        EXPECT_EQ(ContactSheetController::savedGamma(*reopened, c.screen), c.choice);
    }

    // Any negative number reads as automatic; without an entry the window's last choice, then the defaults.
    auto model = window(walls(2));
    DocumentModel::contactSheetGammaMemory().set(-0.25, model->fileURL());
    EXPECT_EQ(ContactSheetController::savedGamma(*model, false), GammaChoice::automatic());
    // After clearing, the model never called saveGamma, so each kind falls back to its default:
    // paper automatic, screen fixed 1.0.
    clearSettings();
    EXPECT_EQ(ContactSheetController::savedGamma(*model, false), GammaChoice::automatic());
    EXPECT_EQ(ContactSheetController::savedGamma(*model, true), GammaChoice::fixed(1.0));

    // A window without a file keeps its choices to itself.
    auto untitled = window(walls(2), "");
    ContactSheetController::saveGamma(GammaChoice::fixed(0.8), *untitled, false);
    ContactSheetController::saveGamma(GammaChoice::automatic(), *untitled, true);
    // Neither per-file settings key is created; the untitled window's choices live only on the
    // model.
    EXPECT_FALSE(AppSettings::store().contains("contactSheetGammaByFile"));
    EXPECT_FALSE(AppSettings::store().contains("contactSheetScreenGammaByFile"));
    EXPECT_EQ(ContactSheetController::savedGamma(*untitled, false), GammaChoice::fixed(0.8));
    EXPECT_EQ(ContactSheetController::savedGamma(*untitled, true), GammaChoice::automatic());
}

// The 768-byte opaque "palette" lump is never a texture choice. The selection holds b_wall,
// palette and a_floor.
TEST_F(ContactSheetControllerTests, TextureChoicesKeepTheShownOrderAndOnlyTextures) {
    auto model = window({test::mipmapped("b_wall", 16), test::opaque("palette", 768),
                         test::mipmapped("a_floor", 16), test::mipmapped("c_wall", 16)});
    const auto& lumps = model->container().lumps;
    model->setSelection({lumps[0].id(), lumps[1].id(), lumps[2].id()});
    // The filter hides a_floor, which stays selected.
    model->setSearchText("wall");
    // The expected order is by name (a_floor, b_wall, c_wall), not the container's order.
    // "Selected" keeps only what is both selected and shown: b_wall.
    const struct {
        ContactSheetController::Textures textures;
        std::vector<radidu::UUID> ids;
    } cases[] = {
        {ContactSheetController::Textures::all, {lumps[2].id(), lumps[0].id(), lumps[3].id()}},
        {ContactSheetController::Textures::shown, {lumps[0].id(), lumps[3].id()}},
        {ContactSheetController::Textures::selected, {lumps[0].id()}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContactSheetController::textureIDs(c.textures, *model), c.ids)
            << static_cast<int>(c.textures);
        const auto content = ContactSheetController::content(c.textures, *model);
        // The built content holds exactly the chosen ids, whatever the choice.
        EXPECT_EQ(content.textureCount(), static_cast<std::int64_t>(c.ids.size()));
        EXPECT_EQ(content.fileName(), "walls.wad");
    }
}

TEST_F(ContactSheetControllerTests, NamesComeFromTheFileOrUntitled) {
    auto named = window(walls(1), "my.walls.wad");
    // Only the last extension is dropped: "my.walls.wad" gives "my.walls contact sheet".
    EXPECT_EQ(ContactSheetController::fileName(*named), "my.walls.wad");
    EXPECT_EQ(ContactSheetController::exportName(*named), "my.walls contact sheet");
    auto untitled = window(walls(1), "");
    EXPECT_EQ(ContactSheetController::fileName(*untitled), "Untitled");
    EXPECT_EQ(ContactSheetController::exportName(*untitled), "Untitled contact sheet");
    const auto icon = ContactSheetController::appIcon();
    ASSERT_TRUE(icon);
    // The app icon comes back as image data that decodes to 64 by 64.
    EXPECT_EQ(QImage::fromData(*icon).size(), QSize(64, 64));
}

TEST_F(ContactSheetControllerTests, StoredOptionsThatAreNoOptionsGiveTheDefaultsOnTheDefaultPaper) {
    ContactSheetOptions defaults;
    defaults.paper = ContactSheetController::defaultPaper();
    // These cover a missing entry, bytes that are not JSON, JSON that is an array rather than an
    // object, and a plain number. Each must read as the defaults.
    for (const QVariant& stored :
         {QVariant(), QVariant(QByteArray("not json")), QVariant(QByteArray("[1, 2]")), QVariant(42)}) {
        if (stored.isValid())
            AppSettings::store().setValue(ContactSheetController::optionsKey, stored);
        else
            AppSettings::store().remove(ContactSheetController::optionsKey);
        EXPECT_EQ(ContactSheetController::savedOptions(), defaults) << stored.toString().toStdString();
    }
    ContactSheetOptions edited;
    edited.format = ContactSheetOptions::Format::html;
    edited.gamma = 0.65;
    // Edited options survive a save and a read back unchanged.
    ContactSheetController::save(edited);
    EXPECT_EQ(ContactSheetController::savedOptions(), edited);

    using Paper = ContactSheetController::Paper;
    const struct {
        std::optional<QSizeF> printer;
        QLocale::Territory territory;
        Paper paper;
    } papers[] = {
        {QSizeF(595, 842), QLocale::UnitedStates, Paper::a4},
        {QSizeF(612, 792), QLocale::Germany, Paper::usLetter},
        {std::nullopt, QLocale::UnitedStates, Paper::usLetter},
        {std::nullopt, QLocale::Canada, Paper::usLetter},
        {std::nullopt, QLocale::Germany, Paper::a4},
        {std::nullopt, QLocale::AnyTerritory, Paper::a4},
    };
    for (const auto& c : papers)
        EXPECT_EQ(ContactSheetController::defaultPaper(c.printer, c.territory), c.paper) << c.territory;
}

TEST_F(ContactSheetControllerTests, ExportWritesWhereThePanelSaysAndBeepsWithNothingToDo) {
    auto model = window(walls(3));
    ContactSheetOptions options;
    const auto out = temp.path() / "out";
    fs::create_directory(out);
    // The save panel counts as the first entry in `shown`. The closure checks its button, filter
    // and mode before choosing the path.
    answers.push_back([&](QDialog& dialog) {
        auto& panel = dynamic_cast<QFileDialog&>(dialog);
        EXPECT_EQ(panel.labelText(QFileDialog::Accept), "Export");
        EXPECT_EQ(panel.nameFilters(), QStringList{"PDF (*.pdf)"});
        EXPECT_EQ(panel.acceptMode(), QFileDialog::AcceptSave);
        choose(out / "walls contact sheet.pdf")(dialog);
    });
    ContactSheetController::exportSheet(options, *model, nullptr);
    ASSERT_TRUE(finished(*model));
    EXPECT_TRUE(fs::exists(out / "walls contact sheet.pdf"));
    EXPECT_EQ(shown.size(), 1u);

    // The web page's panel says what it makes.
    options.format = ContactSheetOptions::Format::html;
    // The HTML panel's message differs from the PDF one because the output is a folder, not a
    // file.
    answers.push_back(cancelPanel());
    ContactSheetController::exportSheet(options, *model, nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "The contact sheet is saved as a folder with a web page and its images.");

    int beeps = 0;
    Beep::setHook([&] { ++beeps; });
    // Each of the three calls below must beep and open no dialog. The first exports "selected"
    // with nothing selected. The last two run while an export progress is already set on the
    // model.
    model->setSelection({});
    options.textures = ContactSheetOptions::Textures::selected;
    ContactSheetController::exportSheet(options, *model, nullptr);
    options.textures = ContactSheetOptions::Textures::all;
    model->setExportProgress(ExportProgress::make("Exporting"));
    ContactSheetController::exportSheet(options, *model, nullptr);
    ContactSheetController::print(options, *model, nullptr);
    Beep::setHook({});
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(ContactSheetControllerTests, NumberedPagesThatAreThereAreReplacedOnlyWhenTheUserSaysSo) {
    const int threePages = wallsForPages(3);
    const int fivePages = wallsForPages(5);
    ContactSheetOptions options;
    options.format = ContactSheetOptions::Format::png;
    options.tileSize = ContactSheetOptions::TileSize::large;
    const auto out = temp.path() / "out";
    fs::create_directory(out);
    // Old pages 2, 4 and 5 stay, so the page-1 name and the page-3 name are free.
    for (int page = 1; page <= 5; ++page)
        test::writeFile(out / ("walls contact sheet " + std::to_string(page) + ".png"), std::string("old"));
    fs::remove(out / "walls contact sheet 1.png");
    fs::remove(out / "walls contact sheet 3.png");

    struct Case {
        int walls;
        QString text;
        QString names;
    };
    // Three pages clash only with page 2, which gives the singular text. Five pages clash with 2,
    // 4 and 5, which gives the plural text. `shown[0]` is the save panel and `shown[1]` the
    // question.
    const Case cases[] = {
        {threePages, "1 file with this name already exists. Do you want to replace it?",
         "walls contact sheet 2.png"},
        {fivePages, "3 files with these names already exist. Do you want to replace them?",
         "walls contact sheet 2.png, walls contact sheet 4.png, walls contact sheet 5.png"},
    };
    for (const auto& c : cases) {
        auto model = window(walls(c.walls));
        shown.clear();
        answers.push_back(choose(out / "walls contact sheet.png"));
        answers.push_back(press("Cancel"));
        ContactSheetController::exportSheet(options, *model, nullptr);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, c.text);
        EXPECT_EQ(shown[1].informativeText, c.names);
        // Cancelling the question starts no export.
        EXPECT_FALSE(model->exportProgress());
    }
    // Five of them name three and go on.
    const std::vector<fs::path> five = {out / "a 1.png", out / "a 2.png", out / "a 3.png", out / "a 4.png",
                                        out / "a 5.png"};
    shown.clear();
    answers.push_back(press("Replace"));
    bool replace = false;
    // The list holds five names, so the text shows the first three and an ellipsis. The callback
    // gets true for "Replace".
    ContactSheetController::confirmReplacing(five, nullptr, [&](bool answer) { replace = answer; });
    EXPECT_TRUE(replace);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].informativeText, "a 1.png, a 2.png, a 3.png, …");
    // Page 2 still holds the 3 bytes "old", because the cancelled exports wrote nothing.
    EXPECT_EQ(test::readFile(out / "walls contact sheet 2.png").size(), 3u);

    // Replace writes the three pages over the old second one.
    auto model = window(walls(threePages));
    answers.push_back(choose(out / "walls contact sheet.png"));
    answers.push_back(press("Replace"));
    ContactSheetController::exportSheet(options, *model, nullptr);
    ASSERT_TRUE(finished(*model));
    // After replacing, page 2 loads as an image, and page 3, which was free, is written too.
    EXPECT_FALSE(QImage(QString::fromStdString((out / "walls contact sheet 2.png").string())).isNull());
    EXPECT_TRUE(fs::exists(out / "walls contact sheet 3.png"));
}

TEST_F(ContactSheetControllerTests, AnExistingWebPageFolderIsReplacedOnlyAfterTheQuestion) {
    auto model = window(walls(3));
    ContactSheetOptions options;
    options.format = ContactSheetOptions::Format::html;
    const auto folder = temp.path() / "walls contact sheet";
    fs::create_directory(folder);
    test::writeFile(folder / "mine.txt", std::string("keep"));

    // Typed with a trailing "/", the folder opens, as in any save panel.
    answers.push_back([&](QDialog& dialog) {
        auto& panel = dynamic_cast<QFileDialog&>(dialog);
        test::typeIntoFileDialog(panel, QString::fromStdString(folder.string()) + QLatin1Char('/'));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.directory().absolutePath(), QString::fromStdString(folder.string()));
        cancelPanel()(dialog);
    });
    ContactSheetController::exportSheet(options, *model, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    shown.clear();

    // Typed as it is, the sheet's name is asked about.
    answers.push_back(choose(folder));
    answers.push_back(press("Cancel"));
    ContactSheetController::exportSheet(options, *model, nullptr);
    ASSERT_EQ(shown.size(), 2u);
    // The question names the folder in curly quotes. Cancel leaves the user's file in it.
    EXPECT_EQ(shown[1].text, "“walls contact sheet” already exists. Do you want to replace it?");
    EXPECT_FALSE(model->exportProgress());
    EXPECT_TRUE(fs::exists(folder / "mine.txt"));

    answers.push_back(choose(folder));
    answers.push_back(press("Replace"));
    ContactSheetController::exportSheet(options, *model, nullptr);
    ASSERT_TRUE(finished(*model));
    // Replacing removes the folder's old contents before the web page is written.
    EXPECT_FALSE(fs::exists(folder / "mine.txt"));
    EXPECT_TRUE(fs::exists(folder / "index.html"));
}

TEST_F(ContactSheetControllerTests, ACancelledExportSaysNothingAndAFailedOneSaysSo) {
    auto model = window(walls(3));
    ContactSheetOptions options;
    const auto pdf = temp.path() / "walls contact sheet.pdf";
    test::writeFile(pdf, std::string("old pdf"));

    // Cancelled before the first page is reported.
    QObject::connect(model.get(), &DocumentModel::exportProgressChanged, [&] {
        if (const auto& progress = model->exportProgress()) progress->cancel();
    });
    answers.push_back(choose(pdf));
    ContactSheetController::exportSheet(options, *model, nullptr);
    ASSERT_TRUE(finished(*model));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1u);
    // The old PDF keeps its 7 bytes ("old pdf"), and only the save panel was shown. A cancelled
    // export neither touches the file nor reports anything.
    EXPECT_EQ(test::readFile(pdf).size(), 7u);

    // A location inside a file cannot be written.
    auto failing = window(walls(3));
    const ContactSheetWriter writer(ContactSheetController::content(options.textures, *failing), options,
                                    QDateTime::currentDateTime());
    // `run` is called directly, skipping the panel. The target lies under a regular file, so it
    // cannot be created, and the run ends in an alert with a non-empty detail text.
    ContactSheetController::run(writer, pdf / "inside.pdf", *failing, nullptr);
    ASSERT_TRUE(finished(*failing));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, "alert");
    EXPECT_EQ(shown[1].text, "The contact sheet could not be exported.");
    EXPECT_FALSE(shown[1].informativeText.isEmpty());
}

namespace {

struct ContactSheetPrintTests : ContactSheetControllerTests {
    // The print dialog's stand-in: prints into a PDF file, the pages in `ranges` (all when empty).
    void printInto(const fs::path& pdf, QPageRanges ranges = {}, bool accept = true) {
        // The first hook answers ordinary dialogs from the queue. The second stands in for the
        // print dialog: it records the printer as the controller set it up, before turning it into
        // a PDF writer, and then answers with `accept`.
        ContactSheetController::setHooksForTesting(
            {[this](QDialog& dialog) { answer(dialog); },
             [this, pdf, ranges, accept](QPrinter& printer, std::int64_t pageCount, QWidget*,
                                         std::function<void(bool)> done) {
                 asked.push_back({printer.pageLayout().pageSize().id(), printer.pageLayout().orientation(),
                                  printer.fullPage(), printer.docName(), pageCount});
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(QString::fromStdString(pdf.string()));
                 printer.setPageRanges(ranges);
                 done(accept);
             }});
    }

    struct Asked {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        bool fullPage;
        QString docName;
        std::int64_t pageCount;
    };
    std::vector<Asked> asked;

    // The number of pages of a PDF file and the size of its first one in points.
    static std::pair<int, QString> pdfPages(const fs::path& pdf) {
        const auto bytes = test::readFile(pdf);
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size()));
        // The negative lookahead skips the "/Pages" tree node, so only page objects are counted.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"));
        // Only the first MediaBox is captured; `simplified` normalises its spacing.
        const auto match = box.match(text);
        return {static_cast<int>(text.count(page)),
                match.hasMatch() ? match.captured(1).simplified() : QString()};
    }
};

} // namespace

TEST_F(ContactSheetPrintTests, PagesAreDrawnStraightIntoThePrinterAsChosenInTheDialog) {
    const int threePages = wallsForPages(3);
    ContactSheetOptions options;
    options.tileSize = ContactSheetOptions::TileSize::large;
    options.paper = ContactSheetOptions::Paper::usLetter;
    const struct {
        const char* name;
        ContactSheetOptions::Format format;
        QPageRanges ranges;
        int pages;
    } cases[] = {
        {"all pages", ContactSheetOptions::Format::pdf, {}, 3},
        {"pages 2 to 3", ContactSheetOptions::Format::pdf, QPageRanges::fromString("2-3"), 2},
        {"a dialog set to PNG", ContactSheetOptions::Format::png, {}, 3},
        {"pages 3 to 9", ContactSheetOptions::Format::html, QPageRanges::fromString("3-9"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = window(walls(threePages));
        const auto pdf = temp.path() / (std::string(c.name) + ".pdf");
        printInto(pdf, c.ranges);
        options.format = c.format;
        ContactSheetController::print(options, *model, nullptr);
        ASSERT_TRUE(model->exportProgress());
        EXPECT_EQ(model->exportProgress()->title(), "Preparing “walls.wad” for printing…");
        ASSERT_TRUE(finished(*model));
        const auto [pages, mediaBox] = pdfPages(pdf);
        EXPECT_EQ(pages, c.pages);
        // 612 × 792 points is US Letter, which matches the paper chosen in the options.
        EXPECT_EQ(mediaBox, "0 0 612.000000 792.000000");
        // No dialog goes through the answer queue while printing.
        EXPECT_TRUE(shown.empty());
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].paper, QPageSize::Letter);
    EXPECT_EQ(asked[0].orientation, QPageLayout::Portrait);
    EXPECT_TRUE(asked[0].fullPage);
    EXPECT_EQ(asked[0].docName, "walls.wad");
    // The dialog was handed a Letter, portrait, full-page printer named after the file, with the
    // page count known in advance.
    EXPECT_EQ(asked[0].pageCount, 3);
}

TEST_F(ContactSheetPrintTests, APrinterThatCannotBeginSaysSoAndACancelledPrintSaysNothing) {
    auto model = window(walls(3));
    const ContactSheetOptions options;
    // The output folder does not exist, so the printer cannot begin, and one alert says so.
    printInto(temp.path() / "no such folder" / "print.pdf");
    ContactSheetController::print(options, *model, nullptr);
    ASSERT_TRUE(finished(*model));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The contact sheet could not be printed.");

    // Declined in the dialog: nothing starts.
    shown.clear();
    // Declining the dialog sets no progress and writes no file.
    printInto(temp.path() / "declined.pdf", {}, false);
    ContactSheetController::print(options, *model, nullptr);
    EXPECT_FALSE(model->exportProgress());
    EXPECT_FALSE(fs::exists(temp.path() / "declined.pdf"));

    // Cancelled in the progress sheet.
    printInto(temp.path() / "cancelled.pdf");
    // Cancelling from the progress counts as the user's act, so no alert follows.
    QObject::connect(model.get(), &DocumentModel::exportProgressChanged, [&] {
        if (const auto& progress = model->exportProgress()) progress->cancel();
    });
    ContactSheetController::print(options, *model, nullptr);
    ASSERT_TRUE(finished(*model));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.empty());
}
