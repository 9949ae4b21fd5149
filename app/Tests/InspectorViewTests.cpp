/*
 * Tests for the inspector column: whether it shows nothing, one lump or a summary of several; how
 * a lump's preview, mip strip and facts fill in as background renders arrive; and what its buttons
 * send to the model. Each test builds the column with the fixture's show(), changes the selection
 * with select(), and then reads the widgets by object name or through the LumpInspector accessors.
 * The render tests wait on the rendered signal or drain the background work, because a
 * LumpInspector starts empty and receives its images later. Changes to the lump, the game or the
 * gamma decide whether the old images are kept, replaced or dropped. The last test runs the same
 * checks over WAD files from the shared data folder.
 */
#include "InspectorFixtures.h"
#include "SharedData.h"
#include "Transfer/ExportProgress.h"

#include "Style/Theme.h"
#include "Views/ContentUnavailableView.h"
#include "Views/InspectorFacts.h"
#include "Views/InspectorPreviewBox.h"
#include "Views/MipStrip.h"
#include "Views/SymbolView.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace texelforge;
using test::mipmapped;
using test::opaque;
using test::texture;

namespace {

// Finds the label by object name anywhere below content. A missing label gives an empty string, so
// the comparison fails instead of crashing.
struct InspectorViewTests : test::InspectorTest {
    static QString text(QWidget* content, const char* name) {
        auto* label = content->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    // The level-0 image the inspector should show now.
    QImage expectedPreview(const radidu::Lump& lump) {
        // The kind comes from the lump and the current game profile, so the expected image follows
        // chooseGame and gamma changes at the time this is called.
        const auto kind = texelforgekit::TextureCategory::kind(lump, model_->profile());
        return *model_->displayRendering().image(*lump.mipTexture(), kind, 0);
    }
};

} // namespace

// The column's state follows the selection: an empty view with a title, a description and a symbol
// for none, a LumpInspector for one, and a count label for several.
TEST_F(InspectorViewTests, TheColumnShowsNothingOneOrSeveralOfTheVisibleSelectedLumps) {
    const auto wall = mipmapped("wall", 16), floor = mipmapped("floor", 16);
    auto& model = show({wall, floor, opaque("palette", 768)});
    ASSERT_EQ(view->state(), InspectorView::State::none);
    auto* empty = qobject_cast<ContentUnavailableView*>(view->content());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), "No Selection");
    EXPECT_EQ(empty->description(), "Select a texture to see its details.");
    EXPECT_EQ(empty->symbol().name(), "square.dashed");
    screenshot("inspector-none");

    select({wall});
    ASSERT_EQ(view->state(), InspectorView::State::one);
    EXPECT_EQ(inspector().lump().id(), wall.id());

    select({wall, floor});
    EXPECT_EQ(view->state(), InspectorView::State::several);
    EXPECT_EQ(text(view->content(), "selectionCount"), "2 textures selected");

    // A selected texture the filter hides counts as none.
    model.setSearchText(QStringLiteral("floor"));
    // With the search text set to "floor", the reselected wall stays in the selection but is
    // filtered out of view.
    select({wall});
    ASSERT_EQ(model.selection().size(), 1u);
    EXPECT_EQ(view->state(), InspectorView::State::none);
    // Clearing the search makes the wall visible again, so the same selection brings back the
    // single-lump state.
    model.setSearchText(QString());
    select({wall});
    EXPECT_EQ(view->state(), InspectorView::State::one);

    // A hidden inspector holds nothing; shown again it starts afresh.
    LumpInspector* before = view->lumpInspector();
    // While the inspector is hidden the view drops its content entirely.
    model.setInspectorPresented(false);
    EXPECT_EQ(view->content(), nullptr);
    model.setInspectorPresented(true);
    ASSERT_EQ(view->state(), InspectorView::State::one);
    // A different pointer shows that presenting the inspector again built a fresh LumpInspector
    // rather than reusing the old one.
    EXPECT_NE(view->lumpInspector(), before);
}

TEST_F(InspectorViewTests, TheSummaryCountsOpaqueLumpsAndSumsTheBytesInTheFile) {
    const auto wall = mipmapped("wall", 16), palette = opaque("palette", 768);
    auto& model = show({wall, palette, mipmapped("floor", 16)});
    select({wall, palette});
    ASSERT_EQ(view->state(), InspectorView::State::several);
    // The expected total is each lump's size as encoded by the file's format, not the length of
    // its payload.
    const std::int64_t bytes = model.format().encodedSize(wall) + model.format().encodedSize(palette);
    // The palette carries 768 data bytes, so its encoded size must add at least that much on top
    // of the wall's.
    EXPECT_GT(bytes, model.format().encodedSize(wall) + 767);
    EXPECT_EQ(text(view->content(), "selectionCount"), "2 textures selected");
    EXPECT_EQ(text(view->content(), "combinedSize"), InspectorView::combinedSizeText(bytes));
    // 1,500 bytes comes out as 2 KB, so the text does not truncate to whole kilobytes.
    EXPECT_EQ(InspectorView::combinedSizeText(1'500), "Combined size: 2 KB");
    screenshot("inspector-several");
}

// An opaque lump gets only a symbol in the preview box: no mip strip, no buttons and no render.
TEST_F(InspectorViewTests, AnOpaqueLumpShowsTheDocumentSymbolWithoutButtonsOrRenders) {
    const auto palette = test::opaqueOfType("palette", 0x40, 768);
    show({palette});
    select({palette});
    auto& shown = inspector();
    EXPECT_FALSE(shown.previewBox().isTexture());
    EXPECT_EQ(shown.previewBox().accessibleName(), "Preview of palette");
    EXPECT_EQ(shown.previewBox().height(), InspectorPreviewBox::boxHeight);
    EXPECT_EQ(shown.mipStrip(), nullptr);
    EXPECT_EQ(shown.replaceButton(), nullptr);
    EXPECT_EQ(shown.exportButton(), nullptr);
    EXPECT_EQ(shown.findChildren<QPushButton*>().size(), 0);
    // The spy exists before the background work is drained, so a zero count means no render was
    // ever scheduled for this lump.
    QSignalSpy rendered(&shown, &LumpInspector::rendered);
    EXPECT_FALSE(shown.isRendering());
    finishRendering();
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_FALSE(shown.preview());

    // The middle of the box is the page symbol's, not the fill's.
    const QImage box = shown.previewBox().grab().toImage();
    // Row 110 crosses the box. Its left margin must show the fill, and the symbol must mark more
    // than two pixels but less than half the row.
    const QColor fill = Theme::Checkerboard::surroundings(shown.previewBox().palette());
    EXPECT_EQ(box.pixelColor(20, 110), fill);
    int marked = 0;
    for (int x = 0; x < box.width(); ++x)
        marked += box.pixelColor(x, 110) != fill;
    EXPECT_GT(marked, 2);
    EXPECT_LT(marked, box.width() / 2);
    screenshot("inspector-opaque");
}

// Before its first render a texture shows empty placeholders. Afterwards it shows the rendered
// level-0 image, four mip levels and colour statistics, with the image framed exactly by the
// checkerboard.
TEST_F(InspectorViewTests, AFreshTextureShowsItsSurroundingsUntilItsRenderArrivesOnTheCheckerboard) {
    // Index 255 is see-through in a texture whose name starts with "{": the checkerboard shows through.
    const auto fence = test::levels("{fence", 32, 32, {255, 4, 255, 4});
    // The "halflife" game is chosen so that the "{" naming rule applies to this lump.
    auto& model = show({fence}, "halflife");
    select({fence});
    auto& shown = inspector();
    // Nothing has arrived yet: no preview, an empty image rect, an empty strip, and an ellipsis
    // (U+2026) in the fourth facts row.
    EXPECT_TRUE(shown.isRendering());
    EXPECT_FALSE(shown.preview());
    EXPECT_TRUE(shown.previewBox().imageRect().isEmpty());
    EXPECT_EQ(shown.mipStrip()->itemCount(), 0);
    EXPECT_EQ(shown.facts().shownRows()[3].value, QString(QChar(0x2026)));

    QSignalSpy rendered(&shown, &LumpInspector::rendered);
    // Waits up to ten seconds for the first render to be delivered.
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_FALSE(shown.isRendering());
    ASSERT_TRUE(shown.preview());
    EXPECT_EQ(*shown.preview(), expectedPreview(fence));
    EXPECT_EQ(shown.mipImages().size(), 4u);
    EXPECT_EQ(shown.mipStrip()->itemCount(), 4);
    ASSERT_TRUE(shown.statistics());
    // The pixels cycle through only indices 255 and 4, so exactly two colours are used, which the
    // facts row shows as "2 of 256".
    EXPECT_EQ(shown.statistics()->colorsUsed, 2);
    EXPECT_EQ(shown.facts().shownRows()[3].value, "2 of 256");

    // The checkerboard covers exactly the image: 204 points square, centred in the box's padding.
    const QRectF image = shown.previewBox().imageRect();
    const QRectF box(shown.previewBox().rect());
    EXPECT_EQ(image.height(), InspectorPreviewBox::boxHeight - 2 * InspectorPreviewBox::padding);
    EXPECT_EQ(image.width(), image.height());
    // The image is centred in the box on both axes.
    EXPECT_EQ(image.center(), box.center());
    const QImage drawn = shown.previewBox().grab().toImage();
    const QPalette palette = shown.previewBox().palette();
    EXPECT_EQ(drawn.pixelColor(QPoint(10, 110)), Theme::Checkerboard::surroundings(palette));
    // The first texture pixel is see-through over the top-left (dark) square.
    EXPECT_EQ(drawn.pixelColor((image.topLeft() + QPointF(1, 1)).toPoint()),
              Theme::Checkerboard::dark(palette));
    (void)model;
    screenshot("inspector-texture");
}

// A rename or a game change keeps the same inspector and its old preview while the new render
// runs. Selecting another lump builds an inspector with nothing in it.
TEST_F(InspectorViewTests,
       ChangesOfTheSameTextureKeepTheOldImagesUntilTheNewOnesArriveAndANewSelectionStartsEmpty) {
    const auto wall = mipmapped("wall", 16, {10, 20}), floor = mipmapped("floor", 16);
    auto& model = show({wall, floor});
    select({wall});
    LumpInspector* shown = &inspector();
    QSignalSpy rendered(shown, &LumpInspector::rendered);
    ASSERT_TRUE(rendered.wait(10000));
    const QImage first = *shown->preview();

    // Renaming the selected lump keeps the same LumpInspector, which starts a new render but goes
    // on showing the previous image.
    model.rename(wall.id(), "stone");
    EXPECT_EQ(view->lumpInspector(), shown);
    EXPECT_TRUE(shown->isRendering());
    ASSERT_TRUE(shown->preview());
    EXPECT_EQ(*shown->preview(), first);
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(shown->lump().name(), "stone");

    // Another game: another palette's colours and statistics under the new rules.
    model.chooseGame(radidu::GameProfileRegistry::standard().resolve("hexen2"));
    EXPECT_TRUE(shown->isRendering());
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_NE(*shown->preview(), first);
    // The expected image is taken from the renamed lump as the container now holds it.
    EXPECT_EQ(*shown->preview(), expectedPreview(*model.container().lump(wall.id())));

    // A new selection replaces the inspector. The replacement has no preview, no statistics and no
    // mip images.
    select({floor});
    ASSERT_NE(view->lumpInspector(), shown);
    EXPECT_FALSE(view->lumpInspector()->preview());
    EXPECT_FALSE(view->lumpInspector()->statistics());
    EXPECT_TRUE(view->lumpInspector()->mipImages().empty());
}

// A render started before a gamma change must not be shown. Only the run for the new gamma emits
// rendered.
TEST_F(InspectorViewTests, ARenderStartedBeforeTheGammaChangedIsDropped) {
    const auto wall = mipmapped("wall", 16, {10, 20, 30});
    auto& model = show({wall});
    select({wall});
    auto& shown = inspector();
    QSignalSpy rendered(&shown, &LumpInspector::rendered);
    // The first run is on its way (its result waits for the event loop) when the gamma changes.
    model.setViewGamma(0.5);
    // Runs the background work to the end and delivers its posted results, so the outdated result
    // arrives and has to be dropped.
    finishRendering();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isRendering(); }, 10000));
    EXPECT_EQ(rendered.count(), 1);
    ASSERT_TRUE(shown.preview());
    // With the gamma at 0.5, expectedPreview now gives the brighter image, which must be the one
    // displayed.
    const QImage brighter = expectedPreview(wall);
    EXPECT_EQ(*shown.preview(), brighter);
    model.setViewGamma(1.0);
    // Setting the gamma back to 1.0 changes the expected image, which proves that the next render
    // must replace the preview.
    EXPECT_NE(expectedPreview(wall), brighter);
    ASSERT_TRUE(rendered.wait(10000));
    // Every one of the four mip images must match the rendering for the restored gamma, not only
    // level 0.
    for (int level = 0; level < 4; ++level) {
        const auto kind = texelforgekit::TextureCategory::kind(wall, model.profile());
        EXPECT_EQ(shown.mipImages()[static_cast<std::size_t>(level)],
                  *model.displayRendering().image(*wall.mipTexture(), kind, level));
    }
}

// Export goes through the grid command queue and Replace sets the model's replace request. Export
// is blocked while an export is running, but Replace is not.
TEST_F(InspectorViewTests, ReplaceAsksTheWindowAndExportAsksTheBrowserUnlessAnExportRuns) {
    const auto wall = mipmapped("wall", 16);
    auto& model = show({wall});
    select({wall});
    auto& shown = inspector();
    ASSERT_NE(shown.replaceButton(), nullptr);
    EXPECT_EQ(shown.replaceButton()->text(), "Replace Image…");
    EXPECT_EQ(shown.exportButton()->text(), "Export…");

    // Drains any queued commands so that only the click's command is counted.
    model.gridCommands().take();
    QTest::mouseClick(shown.exportButton(), Qt::LeftButton);
    const auto sent = model.gridCommands().take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_NE(sent[0].as<GridCommand::Export>(), nullptr);
    EXPECT_EQ(sent[0].as<GridCommand::Export>()->ids, std::vector<radidu::UUID>{wall.id()});

    QTest::mouseClick(shown.replaceButton(), Qt::LeftButton);
    EXPECT_EQ(model.replaceImageRequest(), wall.id());
    model.setReplaceImageRequest(std::nullopt);

    // While an export is running the export button is disabled, and clicking it queues nothing.
    model.setExportProgress(ExportProgress::make("Exporting"));
    EXPECT_FALSE(shown.exportButton()->isEnabled());
    EXPECT_TRUE(shown.replaceButton()->isEnabled());
    QTest::mouseClick(shown.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(model.gridCommands().take().empty());
    model.setExportProgress(nullptr);
    EXPECT_TRUE(shown.exportButton()->isEnabled());
}

// Real files: a sky texture must show the Sky surface row and one strip item per mip level, and a
// picture must show the non-texture preview with three facts rows.
TEST_F(InspectorViewTests, RealWADsShowASkyAndAPicture) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    // Reads a file from the shared "wad2" data folder and keeps only its lumps.
    const auto read = [](const char* name) {
        return radidu::FormatRegistry::standard()
            .read(test::readFile(radidu::testing::sharedData("wad2") / name))
            .lumps;
    };
    const auto textures = read("built_qpakman_librequake_lq_dev.wad");
    const auto sky = std::find_if(textures.begin(), textures.end(),
                                  [](const radidu::Lump& lump) { return lump.name().starts_with("sky"); });
    ASSERT_NE(sky, textures.end());
    show(textures);
    select({*sky});
    auto& shown = inspector();
    QSignalSpy rendered(&shown, &LumpInspector::rendered);
    ASSERT_TRUE(rendered.wait(10000));
    const auto rows = shown.facts().shownRows();
    // The last facts row names the surface as Sky.
    EXPECT_EQ(rows.back(), (InspectorFacts::Row{"Surface", "Sky"}));
    EXPECT_EQ(shown.mipStrip()->itemCount(), static_cast<int>(sky->mipTexture()->mips.size()));
    screenshot("inspector-real-sky");

    // Picks the first lump in the graphics file that is not a mip texture.
    const auto pictures = read("librequake_gfx.wad");
    const auto picture = std::find_if(pictures.begin(), pictures.end(), [](const radidu::Lump& lump) {
        return !lump.payload().isMipTexture();
    });
    ASSERT_NE(picture, pictures.end());
    // Destroys the old view before show() replaces model_, because the view holds a reference to
    // the model it was built over.
    host.reset();
    show(pictures);
    select({*picture});
    EXPECT_FALSE(inspector().previewBox().isTexture());
    EXPECT_EQ(inspector().facts().shownRows().size(), 3u);
    screenshot("inspector-real-picture");
}
