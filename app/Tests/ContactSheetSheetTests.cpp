/*
 * Drives the contact-sheet dialog as a user would and checks what it shows, stores and sends, plus
 * a direct test of the preview drawing. Each test makes a window of walls through the
 * ContactSheetTest fixture, opens a ContactSheetSheet over a shown host, then clicks its pickers,
 * check boxes, slider and keys. Opening and changes of format or gamma start background work, a
 * preview render and an automatic gamma, so settle waits for both before any check that needs
 * their results. Every sheet is rejected at the end, which also deletes it.
 */
#include "ContactSheet/ContactSheetSheet.h"

#include "ContactSheet/ContactSheetPager.h"
#include "ContactSheet/ContactSheetPreview.h"
#include "ContactSheet/ContactSheetPreviewBox.h"
#include "ContactSheetFixtures.h"
#include "Transfer/ExportProgress.h"
#include "Views/GammaSlider.h"
#include "Views/SegmentedPicker.h"
#include "Views/SliderWithSuns.h"

#include "TexelforgeKit/Sheets/SheetPages.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace texelforge;
using ContactSheetController::GammaChoice;
using texelforgekit::ContactSheetOptions;
using Format = ContactSheetOptions::Format;
using Textures = ContactSheetOptions::Textures;
using TileSize = ContactSheetOptions::TileSize;

namespace {

struct ContactSheetSheetTests : test::ContactSheetTest {
    QWidget host;

    void SetUp() override {
        test::ContactSheetTest::SetUp();
        host.resize(900, 700);
        host.show();
    }

    ContactSheetSheet& open(DocumentModel& model, std::optional<Textures> textures = std::nullopt,
                            bool printing = false) {
        // The request holds a null UUID, the optional texture preset and the printing flag; with
        // WA_DeleteOnClose, rejecting the sheet deletes it, so the returned reference is only good
        // until then.
        auto* sheet =
            new ContactSheetSheet(model, ContactSheetRequest{radidu::UUID(), textures, printing}, &host);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return *sheet;
    }

    // Until the preview and the automatic gamma of the current state are in.
    static void settle(ContactSheetSheet& sheet) {
        // An EXPECT rather than an ASSERT, so a 20 s timeout records a failure but the test goes
        // on.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !sheet.isRendering() && !sheet.isComputingGamma(); }, 20000));
    }

    static void store(const ContactSheetOptions& options) { ContactSheetController::save(options); }

    // The shown state of a form row, by its label.
    static bool rowShown(ContactSheetSheet& sheet, const QString& label) {
        // A missing label fails the expectation and counts as hidden; isVisibleTo asks whether the
        // row would show with the sheet, whatever the sheet's own state.
        QLabel* found = sheet.rowLabel(label);
        EXPECT_TRUE(found) << label.toStdString();
        return found && found->isVisibleTo(&sheet);
    }

    // How many walls fill this many pages at a tile size.
    static int wallsForPages(std::size_t pages, TileSize size) {
        const auto metrics = ContactSheetOptions::metrics(size);
        const auto paper = ContactSheetOptions::paperSize(ContactSheetOptions::Paper::a4);
        // Smallest count of walls, in one group on A4 with the tile metrics, whose layout has
        // exactly that many pages; 1 if no count below 10 000 does.
        for (int count = 1; count < 10'000; ++count)
            if (texelforgekit::SheetPages(paper, {count}, metrics, true).pages().size() == pages)
                return count;
        return 1;
    }
    // The inverse: the pages this many walls take on A4 at the tile size, laid out as in
    // wallsForPages.
    static std::size_t pagesFor(int walls, TileSize size) {
        return texelforgekit::SheetPages(ContactSheetOptions::paperSize(ContactSheetOptions::Paper::a4),
                                         {walls}, ContactSheetOptions::metrics(size), true)
            .pages()
            .size();
    }
};

} // namespace

TEST_F(ContactSheetSheetTests, OpeningTakesTheStoredOptionsWithWhatTheRequestPresets) {
    // Stored options set in every field the cases check, so each case shows whether a value came
    // from storage, the request or a fallback.
    ContactSheetOptions stored;
    stored.format = Format::html;
    stored.dark = true;
    stored.tileBackgrounds = false;
    stored.textures = Textures::selected;
    stored.tileSize = TileSize::small;

    struct Case {
        const char* name;
        std::optional<Textures> request;
        bool printing;
        bool selection;
        // Expected
        Format format;
        Textures textures;
        bool dark, tileBackgrounds;
        QStringList shownRows, hiddenRows;
        bool tileBackgroundsShown, headerAndFooterShown, selectedShown;
        QString confirm;
    };
    // Export with a selection keeps every stored value; without a selection the stored Selected
    // choice falls back to Shown and the Selected button hides; printing with the All preset shows
    // PDF and light whatever is stored, hides Format, Appearance and the tile-backgrounds box, and
    // shows Paper size and the header and footer box.
    const Case cases[] = {
        {"export of a web page",
         std::nullopt,
         false,
         true,
         Format::html,
         Textures::selected,
         true,
         false,
         {"Format:", "Textures:", "Tile size:", "Appearance:", "Gamma:", "Show:"},
         {"Paper size:"},
         true,
         false,
         true,
         "contactSheetExport"},
        {"selected without a selection",
         std::nullopt,
         false,
         false,
         Format::html,
         Textures::shown,
         true,
         false,
         {"Format:", "Appearance:"},
         {"Paper size:"},
         true,
         false,
         false,
         "contactSheetExport"},
        {"print",
         Textures::all,
         true,
         true,
         Format::pdf,
         Textures::all,
         false,
         false,
         {"Textures:", "Tile size:", "Paper size:", "Gamma:", "Show:"},
         {"Format:", "Appearance:"},
         false,
         true,
         true,
         "contactSheetPrint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored again each time because the edit at the end of the previous case changed the
        // stored tile size.
        store(stored);
        auto model = window(walls(3));
        if (c.selection) model->setSelection({model->container().lumps[0].id()});
        ContactSheetSheet& sheet = open(*model, c.request, c.printing);
        EXPECT_EQ(sheet.options().format, c.format);
        EXPECT_EQ(sheet.options().textures, c.textures);
        EXPECT_EQ(sheet.options().dark, c.dark);
        EXPECT_EQ(sheet.options().tileBackgrounds, c.tileBackgrounds);
        EXPECT_EQ(sheet.exportOptions(), stored);
        for (const QString& row : c.shownRows)
            EXPECT_TRUE(rowShown(sheet, row)) << row.toStdString();
        for (const QString& row : c.hiddenRows)
            EXPECT_FALSE(rowShown(sheet, row)) << row.toStdString();
        EXPECT_EQ(sheet.tileBackgroundsBox().isVisibleTo(&sheet), c.tileBackgroundsShown);
        EXPECT_EQ(sheet.headerAndFooterBox().isVisibleTo(&sheet), c.headerAndFooterShown);
        EXPECT_EQ(sheet.textureButton(Textures::selected).isVisibleTo(&sheet), c.selectedShown);
        EXPECT_EQ(sheet.confirmButton().objectName(), c.confirm);
        EXPECT_EQ(sheet.confirmButton().text(), c.printing ? "Print…" : "Export…");
        EXPECT_EQ(sheet.appearanceText().isVisibleTo(&sheet), !c.printing && c.format == Format::html);
        // Opening stores nothing.
        EXPECT_EQ(ContactSheetController::savedOptions(), stored);

        // An edit stores the options; printing keeps the stored format, appearance and tile backgrounds.
        sheet.tileSizePicker().segment(2)->click();
        // Segment 2 is the large tile size. For a print, the stored format, dark and tile
        // backgrounds stay as they were, so the expectation takes those from storage and the rest
        // from the form.
        ContactSheetOptions expected = sheet.options();
        if (c.printing) {
            expected.format = stored.format;
            expected.dark = stored.dark;
            expected.tileBackgrounds = stored.tileBackgrounds;
        }
        EXPECT_EQ(ContactSheetController::savedOptions(), expected);
        EXPECT_EQ(ContactSheetController::savedOptions().tileSize, TileSize::large);
        // Waits for the render and gamma started by opening and by the edit, so none of this
        // case's work is still running when the next one opens.
        settle(sheet);
        sheet.reject();
    }
}

TEST_F(ContactSheetSheetTests, TheFormFollowsTheFormatAndTheTextureChoicesCountTheirTextures) {
    // The palette is not a texture, so All counts 3; the search wall shows b_wall and c_wall; of
    // the selected b_wall and a_floor only b_wall is shown, so Selected counts 1.
    auto model = window({test::mipmapped("b_wall", 16), test::opaque("palette", 768),
                         test::mipmapped("a_floor", 16), test::mipmapped("c_wall", 16)});
    model->setSelection({model->container().lumps[0].id(), model->container().lumps[2].id()});
    model->setSearchText("wall");
    ContactSheetSheet& sheet = open(*model);
    EXPECT_EQ(sheet.textureButton(Textures::all).text(), "All textures (3)");
    EXPECT_EQ(sheet.textureButton(Textures::shown).text(), "Shown in the window (2)");
    EXPECT_EQ(sheet.textureButton(Textures::selected).text(), "Selected textures (1)");
    EXPECT_EQ(
        sheet.gammaHint().text(),
        "Brightens dark textures with a gamma curve, like the game’s brightness setting, so they don’t look "
        "darker on paper than on screen. 1.00 shows their real colors; lower values are brighter.");
    EXPECT_EQ(sheet.width(), ContactSheetSheet::sheetWidth);

    // The segment index equals the Format value: 2, the web page, has no paper size or header and
    // footer and a text in place of the appearance picker; 1 (PNG) and 0 (PDF) show paper size,
    // header and footer and the picker.
    const struct {
        int format;
        bool paper, headerAndFooter, appearanceText;
    } formats[] = {{2, false, false, true}, {1, true, true, false}, {0, true, true, false}};
    for (const auto& c : formats) {
        sheet.formatPicker().segment(c.format)->click();
        EXPECT_EQ(static_cast<int>(sheet.options().format), c.format);
        EXPECT_EQ(rowShown(sheet, "Paper size:"), c.paper) << c.format;
        EXPECT_EQ(sheet.headerAndFooterBox().isVisibleTo(&sheet), c.headerAndFooter) << c.format;
        EXPECT_EQ(sheet.appearanceText().isVisibleTo(&sheet), c.appearanceText) << c.format;
        EXPECT_EQ(sheet.appearancePicker().isVisibleTo(&sheet), !c.appearanceText) << c.format;
    }
    // A choice without textures disables the button.
    sheet.textureButton(Textures::selected).click();
    settle(sheet);
    EXPECT_TRUE(sheet.confirmButton().isEnabled());
    // A search that matches nothing leaves the Selected set empty, which disables the button at
    // once, before any settle.
    model->setSearchText("nothing like it");
    EXPECT_FALSE(sheet.confirmButton().isEnabled());
    EXPECT_EQ(sheet.textureButton(Textures::shown).text(), "Shown in the window (0)");
    sheet.reject();
}

TEST_F(ContactSheetSheetTests, TheGammaInEffectFollowsTheFormatAndAutomaticWaitsForItsValue) {
    // Dark walls: the automatic gamma brightens them.
    auto model = window(walls(4));
    // With settings cleared in SetUp the format is PDF, and Automatic is on for its paper gamma.
    ContactSheetSheet& sheet = open(*model);
    ASSERT_EQ(sheet.options().format, Format::pdf);
    // Automatic for paper while its value is not known: 1.00 and no confirming.
    EXPECT_TRUE(sheet.automaticBox().isChecked());
    EXPECT_TRUE(sheet.isComputingGamma());
    EXPECT_EQ(sheet.output().gamma, 1.0);
    EXPECT_EQ(sheet.gammaSlider().valueLabel()->text(), "1.00");
    EXPECT_FALSE(sheet.confirmButton().isEnabled());
    settle(sheet);
    ASSERT_TRUE(sheet.automaticGamma());
    EXPECT_EQ(sheet.output().gamma, *sheet.automaticGamma());
    EXPECT_LT(*sheet.automaticGamma(), 1.0);
    EXPECT_TRUE(sheet.confirmButton().isEnabled());
    EXPECT_EQ(sheet.gammaSlider().valueLabel()->text(),
              GammaSlider::text(*sheet.automaticGamma(), QLocale()));

    // Unchecked, the automatic value stays as a fixed one.
    sheet.automaticBox().click();
    // The paper choice is also kept on the model for this file.
    EXPECT_EQ(sheet.paperGamma(), GammaChoice::fixed(*sheet.automaticGamma()));
    EXPECT_EQ(model->contactSheetGamma(), sheet.paperGamma());

    // PNG pages use the screen gamma, each keeping its own value and Automatic.
    sheet.formatPicker().segment(1)->click();
    // PNG has its own screen gamma, fixed at 1.0 here, so switching shows that value with
    // Automatic off; turning Automatic on there leaves the paper choice fixed, as the switch back
    // to PDF shows.
    EXPECT_EQ(sheet.gammaChoice(), GammaChoice::fixed(1.0));
    EXPECT_FALSE(sheet.automaticBox().isChecked());
    sheet.automaticBox().click();
    EXPECT_EQ(sheet.screenGamma(), GammaChoice::automatic());
    sheet.formatPicker().segment(0)->click();
    EXPECT_EQ(sheet.gammaChoice(), GammaChoice::fixed(*sheet.automaticGamma()));
    EXPECT_FALSE(sheet.automaticBox().isChecked());
    // The web page uses the same screen gamma as PNG, so Automatic shows as on again.
    sheet.formatPicker().segment(2)->click();
    EXPECT_TRUE(sheet.automaticBox().isChecked());

    // Moving the slider while Automatic is on turns it off.
    SliderWithSuns& row = sheet.gammaSlider().row();
    // stepFor takes 1 − gamma, so this step is gamma 0.8, which is also remembered as the screen
    // gamma for the model's file.
    row.slider().setValue(row.stepFor(1 - 0.8));
    EXPECT_FALSE(sheet.automaticBox().isChecked());
    EXPECT_EQ(sheet.screenGamma(), GammaChoice::fixed(0.8));
    EXPECT_EQ(DocumentModel::contactSheetScreenGammaMemory().value(model->fileURL()), 0.8);
    settle(sheet);
    sheet.reject();

    // Unchecking Automatic before its value is known gives 1.0.
    clearSettings();
    // Settings cleared and another file name, so no remembered gamma carries over and Automatic
    // starts on with its value still being computed.
    auto other = window(walls(4), "other.wad");
    ContactSheetSheet& early = open(*other);
    ASSERT_TRUE(early.isComputingGamma());
    early.setAutomatic(false);
    EXPECT_EQ(early.paperGamma(), GammaChoice::fixed(1.0));
    // The automatic value that arrives later does not replace the fixed 1.0.
    settle(early);
    EXPECT_EQ(early.output().gamma, 1.0);
    early.reject();
}

TEST_F(ContactSheetSheetTests, ThePagerCountsThePagesAndAFinishedRenderPullsThePageBackIntoRange) {
    // A count that makes six pages at medium tiles, checked to give fewer than five at small and
    // more than six at large, so the later steps can move the current page out of range and back.
    const int walls = wallsForPages(6, TileSize::medium);
    const auto smallPages = static_cast<std::int64_t>(pagesFor(walls, TileSize::small));
    ASSERT_LT(smallPages, 5);
    ASSERT_GT(pagesFor(walls, TileSize::large), 6u);
    ContactSheetOptions stored;
    stored.textures = Textures::all;
    stored.format = Format::png;
    store(stored);
    auto model = window(this->walls(walls));
    // Remembers a screen gamma of 0.9 for this file, the gamma the PNG format uses.
    model->contactSheetScreenGammaMemory().set(0.9, model->fileURL());
    ContactSheetSheet& sheet = open(*model);
    ContactSheetPager& pager = sheet.pager();

    // The spinner first, then the first page.
    EXPECT_FALSE(sheet.preview());
    // Before the first render there is no preview, the spinner shows, and the label reads Image 1
    // of 1.
    EXPECT_TRUE(sheet.previewBox().spinner().isVisibleTo(&sheet));
    EXPECT_EQ(pager.pageLabel().text(), "Image 1 of 1");
    settle(sheet);
    ASSERT_TRUE(sheet.preview() && sheet.preview()->image);
    EXPECT_FALSE(sheet.previewBox().spinner().isVisibleTo(&sheet));
    EXPECT_EQ(sheet.previewBox().objectName(), "contactSheetPreview");
    EXPECT_EQ(pager.pageLabel().objectName(), "contactSheetPage");
    test::saveScreenshot(sheet, "contact-sheet-dialog-pages");

    struct Step {
        const char* name;
        std::function<void()> act;
        QString label;
        bool previous, next;
    };
    const QString small = QString::number(smallPages);
    // PNG pages are labelled Image and PDF pages Page. Four clicks from page 1 reach 5; large
    // tiles add pages and keep page 5; small tiles leave fewer than five, so the finished render
    // pulls the page to the last one and disables Next; the web page has no pages and resets to
    // page 0, so PDF again starts at page 1.
    const Step steps[] = {
        {"first of six", [] {}, "Image 1 of 6", false, true},
        {"format PDF", [&] { sheet.formatPicker().segment(0)->click(); }, "Page 1 of 6", false, true},
        {"four pages on",
         [&] {
             for (int i = 0; i < 4; ++i)
                 pager.nextButton().click();
         },
         "Page 5 of 6", true, true},
        {"last page", [&] { pager.nextButton().click(); }, "Page 6 of 6", true, false},
        {"back one", [&] { pager.previousButton().click(); }, "Page 5 of 6", true, true},
        {"large tiles keep the page", [&] { sheet.tileSizePicker().segment(2)->click(); },
         QStringLiteral("Page 5 of %1").arg(pagesFor(walls, TileSize::large)), true, true},
        {"small tiles pull it back", [&] { sheet.tileSizePicker().segment(0)->click(); },
         QStringLiteral("Page %1 of %1").arg(small), true, false},
        {"the web page", [&] { sheet.formatPicker().segment(2)->click(); }, "", false, false},
        {"PDF again", [&] { sheet.formatPicker().segment(0)->click(); }, "Page 1 of " + small, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle(sheet);
        // An empty label marks the web page, which shows a caption in place of a page count.
        if (step.label.isEmpty()) {
            EXPECT_FALSE(pager.showsPages());
            EXPECT_EQ(pager.caption().text(), "Beginning of the page");
            EXPECT_EQ(sheet.page(), 0);
            continue;
        }
        EXPECT_TRUE(pager.showsPages());
        EXPECT_EQ(pager.pageLabel().text(), step.label);
        EXPECT_EQ(pager.previousButton().isEnabled(), step.previous);
        EXPECT_EQ(pager.nextButton().isEnabled(), step.next);
    }
    sheet.reject();

    // A one-page sheet disables both.
    auto few = window(this->walls(2), "few.wad");
    ContactSheetSheet& one = open(*few);
    settle(one);
    EXPECT_EQ(one.pager().pageLabel().text(), "Page 1 of 1");
    EXPECT_FALSE(one.pager().previousButton().isEnabled());
    EXPECT_FALSE(one.pager().nextButton().isEnabled());
    one.reject();
}

TEST_F(ContactSheetSheetTests, ThePreviewIsDrawnAgainForTheAppearanceAndTheGammaInEffect) {
    ContactSheetOptions stored;
    stored.format = Format::html;
    store(stored);
    auto model = window(walls(3));
    ContactSheetSheet& sheet = open(*model);
    settle(sheet);
    ASSERT_TRUE(sheet.preview() && sheet.preview()->image);
    const QImage light = *sheet.preview()->image;
    EXPECT_FALSE(sheet.previewKey().dark);

    // The dialog turns dark: the web page follows it.
    QPalette dark = sheet.palette();
    // Only the dialog's palette changes, not the options, and a render starts at once.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    sheet.setPalette(dark);
    EXPECT_TRUE(sheet.isRendering());
    settle(sheet);
    EXPECT_TRUE(sheet.previewKey().dark);
    EXPECT_NE(*sheet.preview()->image, light);
    test::saveScreenshot(sheet, "contact-sheet-dialog-web-page-dark");

    // A new gamma draws a page again, with another picture.
    sheet.formatPicker().segment(0)->click();
    settle(sheet);
    const QImage before = *sheet.preview()->image;
    // Counted from here, so only the render for the new gamma is seen.
    QSignalSpy drawn(&sheet, &ContactSheetSheet::previewChanged);
    // The new value must differ from the one in effect so that the choice is a real change.
    ASSERT_NE(sheet.output().gamma, 0.95);
    sheet.setGammaChoice(GammaChoice::fixed(0.95));
    settle(sheet);
    EXPECT_EQ(drawn.count(), 1);
    EXPECT_EQ(sheet.previewKey().options.gamma, 0.95);
    EXPECT_NE(*sheet.preview()->image, before);
    sheet.reject();
}

TEST_F(ContactSheetSheetTests, ConfirmingSendsTheOptionsWithTheGammaInEffectAndCancelKeepsWhatWasStored) {
    auto model = window(walls(3));
    ContactSheetSheet& sheet = open(*model, Textures::all);
    settle(sheet);
    sheet.tileSizePicker().segment(0)->click();
    // Small tiles, and Automatic turned off, which fixes the automatic value as the gamma in
    // effect.
    sheet.automaticBox().click();
    const double gamma = sheet.output().gamma;
    QSignalSpy finished(&sheet, &QDialog::finished);
    // Return accepts the sheet, which sends one ExportContactSheet command to the model's grid
    // commands.
    QTest::keyClick(&sheet, Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front().toInt(), QDialog::Accepted);
    const auto commands = model->gridCommands().take();
    ASSERT_EQ(commands.size(), 1u);
    const auto* sent = commands.front().as<GridCommand::ExportContactSheet>();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->options.gamma, gamma);
    EXPECT_EQ(sent->options.tileSize, TileSize::small);
    EXPECT_EQ(sent->options.textures, Textures::all);
    // The stored options keep their own gamma.
    EXPECT_EQ(ContactSheetController::savedOptions().gamma, ContactSheetOptions().gamma);

    // Escape only closes; the edit made before stays stored. A running export disables the button.
    ContactSheetSheet& printing = open(*model, std::nullopt, true);
    settle(printing);
    printing.tileSizePicker().segment(2)->click();
    EXPECT_TRUE(printing.confirmButton().isEnabled());
    // A running export, shown by the model's export progress, disables confirming; Return then
    // sends nothing.
    model->setExportProgress(ExportProgress::make("Exporting"));
    EXPECT_FALSE(printing.confirmButton().isEnabled());
    QTest::keyClick(&printing, Qt::Key_Return);
    EXPECT_TRUE(model->gridCommands().take().empty());
    QSignalSpy closed(&printing, &QDialog::finished);
    QTest::keyClick(&printing, Qt::Key_Escape);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.front().front().toInt(), QDialog::Rejected);
    // The large tile size edited before Escape stays stored, and the stored format is still PDF.
    EXPECT_EQ(ContactSheetController::savedOptions().tileSize, TileSize::large);
    EXPECT_EQ(ContactSheetController::savedOptions().format, Format::pdf);
}

// Calls ContactSheetPreview::render directly on content made from the fixture's twelve walls,
// without a dialog.
TEST(ContactSheetPreviewTests, PagesAndTheWebPageAreDrawnAtTheBoxWidth) {
    const auto lumps = test::ContactSheetTest::walls(12);
    std::vector<radidu::UUID> ids;
    radidu::TextureDirectory directory;
    directory.formatID = "wad2";
    directory.gameProfileID = "quake";
    for (const auto& lump : lumps) {
        ids.push_back(lump.id());
        directory.entries.emplace_back(lump, 1000);
    }
    const auto content = texelforgekit::SheetContent::contactSheet(
        directory, ids, "walls.wad", 12'000, radidu::GameProfileRegistry::standard().profile("quake"),
        radidu::FormatRegistry::standard().format("wad2"));

    // Each render starts from default options with only the format set, then applies the edit; the
    // defaults are page 0, a light dialog and a box 286 wide.
    const auto render = [&](Format format, auto&& edit, std::int64_t page = 0, bool dark = false,
                            int width = 286) {
        ContactSheetOptions options;
        options.format = format;
        edit(options);
        return ContactSheetPreview::render(content, options, page, dark, width);
    };
    const auto same = [](ContactSheetOptions&) {};
    struct Case {
        const char* name;
        Format format;
        int width;
        QSize size;
    };
    // Heights: 842 × 286 / 595 = 404.7; 612 wide US Letter is not asked here; the web page 404.06.
    for (const Case& c :
         {Case{"PDF", Format::pdf, 286, {286, 405}}, Case{"PNG", Format::png, 572, {572, 809}},
          Case{"web page", Format::html, 286, {286, 404}}}) {
        // At 572 wide, PNG is 842 × 572 / 595 = 809.45, so 809, as 404.7 gives 405 for PDF.
        const auto result = render(c.format, same, 0, false, c.width);
        ASSERT_TRUE(result.image) << c.name;
        EXPECT_EQ(result.image->size(), c.size) << c.name;
        EXPECT_EQ(result.image->format(), QImage::Format_RGBA8888_Premultiplied) << c.name;
        EXPECT_EQ(result.pageCount, 1) << c.name;
    }
    EXPECT_FALSE(render(Format::pdf, same, 0, false, 0).image);

    const auto gamma = [](double value) { return [value](ContactSheetOptions& o) { o.gamma = value; }; };
    EXPECT_NE(*render(Format::pdf, gamma(0.5)).image, *render(Format::pdf, gamma(1.0)).image);
    // The web page is drawn at gamma 1, in the dialog's appearance, not the options'.
    EXPECT_EQ(*render(Format::html, gamma(0.5)).image, *render(Format::html, gamma(1.0)).image);
    // The dialog's dark flag changes the web page, the options' dark flag does not, and turning
    // off tile backgrounds does.
    EXPECT_NE(*render(Format::html, same, 0, true).image, *render(Format::html, same).image);
    EXPECT_EQ(*render(Format::html, [](ContactSheetOptions& o) { o.dark = true; }).image,
              *render(Format::html, same).image);
    EXPECT_NE(*render(Format::html, [](ContactSheetOptions& o) { o.tileBackgrounds = false; }).image,
              *render(Format::html, same).image);
    // A page past the end draws the last one.
    EXPECT_EQ(*render(Format::pdf, same, 7).image, *render(Format::pdf, same, 0).image);
}
