/*
 * Draws pages of contact sheets with SheetPageRenderer and checks their texts, where the bands
 * sit, and the pixels drawn. Each test builds a renderer from sheet content, options and a fixed
 * date. It then reads the page count, page size, header and footer texts, or draws one page
 * through drawnPage and probes point rectangles with hasColour and hasInk. The probe rectangles
 * come from renderer.layout() and linkFrame(), so the checks follow the same frames the renderer
 * uses. Tests that need a WAD from the shared data skip when it is not there.
 */
#include "TexelforgeKit/Sheets/SheetPageRenderer.h"
#include "TexelforgeKit/Sheets/SheetRenderer.h"
#include "TexelforgeKit/Text/DateText.h"

#include "EnglishLocale.h"
#include "Screenshots.h"
#include "SheetFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace texelforgekit;
using namespace sheetfixtures;
using radidu::Lump;
using Options = ContactSheetOptions;

namespace {

// A fixed date, so footer texts and long dates can be compared against exact strings.
const QDateTime may5(QDate(2025, 5, 5), QTime(12, 0));
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor green(0, 255, 0);

// Makes count square 64 × 64 lumps named wall0, wall1 and so on, enough to fill pages of one
// section.
std::vector<Lump> walls(int count) {
    std::vector<Lump> lumps;
    for (int i = 0; i < count; ++i)
        lumps.push_back(lump("wall" + std::to_string(i), 64, 64));
    return lumps;
}

// Draws one page on a canvas of the renderer's page size in points, made at canvasScale; scale and
// keepsMipPixels go straight to draw. The painter is ended before the image is returned, so the
// image holds everything drawn.
QImage drawnPage(const SheetPageRenderer& renderer, std::int64_t page, std::optional<qreal> scale,
                 bool keepsMipPixels = false, qreal canvasScale = 2) {
    const QSizeF size = renderer.pageSize();
    QImage image = canvas(static_cast<int>(size.width()), static_cast<int>(size.height()), canvasScale);
    QPainter painter(&image);
    renderer.draw(page, scale, keepsMipPixels, painter);
    painter.end();
    return image;
}

// Whether some pixel of the area (points) is within 40 of the colour on every channel.
bool hasColour(const QImage& image, const QRectF& points, const QColor& colour) {
    const qreal scale = image.devicePixelRatio();
    // Points become pixels by the device pixel ratio, widened to whole pixels and clipped to the
    // image: (10, 10, 5, 5) at ratio 2 covers pixels 20 to 29 both ways.
    const QRect area = QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect() & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), colour, 40)) return true;
    return false;
}

// Any pixel of the area that differs from the page colour.
bool hasInk(const QImage& image, const QRectF& points, const QColor& page) {
    const qreal scale = image.devicePixelRatio();
    const QRect area = QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect() & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixelColor(x, y), page, 8)) return true;
    return false;
}

// The image rectangle of the only tile of a medium A4 sheet: tile at (34, 104 + 22), inset 4.
const QRectF firstImage(38, 130, 60, 60);

} // namespace

TEST(SheetPageRenderer, TextsOfTheHeaderFooterAndTitles) {
    const testsupport::ScopedLocale english;
    // 36 + 3 × 42 + 1 textures: five pages of one section.
    const SheetPageRenderer renderer(contactSheet(walls(163), "quake", "walls.wad"), Options(), may5);
    ASSERT_EQ(renderer.pageCount(), 5);
    // A4 in points; the US Letter case at the end gives 612 × 792.
    EXPECT_EQ(renderer.pageSize(), QSizeF(595, 842));
    EXPECT_EQ(renderer.runningHeader(), QStringLiteral("walls.wad \u00B7 contact sheet"));
    // footerText takes a page index from 0, so index 2 reads as page 3 of 5.
    EXPECT_EQ(renderer.footerText(2), QStringLiteral("walls.wad \u00B7 May 5, 2025 \u00B7 Page 3 of 5"));
    EXPECT_EQ(SheetPageRenderer::claim(), QStringLiteral("Contact sheet made with Texelforge \u00B7 ") +
                                              SheetPageRenderer::websiteHost());
    // The claim ends with the host of the website URL, which must not be empty.
    EXPECT_EQ(SheetPageRenderer::websiteHost(), SheetPageRenderer::website().host());
    EXPECT_FALSE(SheetPageRenderer::websiteHost().isEmpty());

    const auto& pages = renderer.layout().pages();
    // A title is the section name, two spaces, then the section's texture count.
    EXPECT_EQ(renderer.sectionTitle(pages[0].titles[0]), QStringLiteral("Solid  163"));
    // A continued title counts the whole section, not the tiles of its page.
    EXPECT_EQ(renderer.sectionTitle(pages[3].titles[0]), QStringLiteral("Solid (continued)  163"));

    Options letter;
    letter.paper = Options::Paper::usLetter;
    // The paper choice alone changes the page size; one texture is enough to make a page.
    EXPECT_EQ(SheetPageRenderer(contactSheet(walls(1)), letter, may5).pageSize(), QSizeF(612, 792));
}

TEST(SheetPageRenderer, LongDatesFollowTheLocale) {
    EXPECT_EQ(DateText::longDate(may5, "en_US"), "May 5, 2025");
    EXPECT_EQ(DateText::longDate(may5, "de_DE"), "5. Mai 2025");
    const testsupport::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateText::longDate(may5), "5. Mai 2025");
}

TEST(SheetPageRenderer, FooterAndRunningHeaderFollowTheOptionButTheClaimStays) {
    for (const bool headerAndFooter : {true, false}) {
        SCOPED_TRACE(headerAndFooter);
        Options options;
        options.headerAndFooter = headerAndFooter;
        // 78 = 36 + 42 fills exactly two pages.
        const SheetPageRenderer renderer(contactSheet(walls(78), "quake", "walls.wad"), options, may5);
        ASSERT_EQ(renderer.pageCount(), 2);
        const TileStyle& style = renderer.tiles().style();
        const QRectF footer = renderer.layout().footer();
        // The link frame sits at the footer's top right corner and is exactly as wide as the host
        // set in the footer font, with or without the option.
        const QRectF link = renderer.linkFrame();
        EXPECT_EQ(link.right(), footer.right());
        EXPECT_EQ(link.top(), footer.top());
        EXPECT_NEAR(link.width(),
                    SheetRenderer::textWidth(SheetPageRenderer::websiteHost(), style.footerFont), 1e-9);

        for (const std::int64_t page : {0, 1}) {
            SCOPED_TRACE(page);
            const QImage image = drawnPage(renderer, page, 2);
            // The host in the link colour in the link frame on every page, the claim left of it.
            EXPECT_TRUE(hasColour(image, link, style.link));
            // A 58-point strip that ends 2 points left of the link, where the claim text must
            // fall.
            EXPECT_TRUE(
                hasInk(image, QRectF(link.left() - 60, footer.top(), 58, footer.height()), style.page));
            // The footer text at the left, and its rule above.
            EXPECT_EQ(hasInk(image, QRectF(footer.left(), footer.top(), 60, footer.height()), style.page),
                      headerAndFooter);
            // A 2-point strip 6 points above the footer top, across its whole width, where the
            // footer rule lies.
            EXPECT_EQ(hasInk(image, QRectF(footer.left(), footer.top() - 6, footer.width(), 2), style.page),
                      headerAndFooter);
        }
        // The header band on the first page always; the running header on later pages only with the option.
        EXPECT_TRUE(hasInk(drawnPage(renderer, 0, 2), QRectF(34, 34, 527, 60), style.page));
        // Its rule runs across the page, right of where a title could reach.
        EXPECT_EQ(hasInk(drawnPage(renderer, 1, 2), QRectF(300, 47, 261, 1.5), style.page), headerAndFooter);
        // With the running header (top 34, 14 tall), page 2's first title starts at 56; without
        // it, at the top margin of 34.
        EXPECT_EQ(renderer.layout().pages()[1].titles[0].frame.top(), headerAndFooter ? 56 : 34);
    }
}

TEST(SheetPageRenderer, WithoutAScaleLevelZeroWithOneTheTilesPixels) {
    // 256 × 256: level 0 red; level 2 (64 pixels, enough for a 60-pixel tile) red and blue columns.
    const Lump mips("mips", patterned(
                                256, 256,
                                [](auto x, auto, auto w, auto) -> std::uint8_t {
                                    // The full 256-pixel level is all index 0; every smaller level
                                    // alternates index 0 and 1 by column.
                                    if (w == 256) return 0;
                                    return x % 2 == 0 ? 0 : 1;
                                },
                                primaries()));
    Options options;
    options.gamma = 1;
    const SheetPageRenderer renderer(contactSheet({mips}, "halflife"), options, may5);
    const QPointF middle = firstImage.center();

    // Without a scale, level 0 is drawn, and its middle is exactly red.
    EXPECT_TRUE(near(at(drawnPage(renderer, 0, std::nullopt, false, 1), middle.x(), middle.y()), red, 0));

    // A scale of 1 takes level 2; kept, its columns stay pure; scaled to the exact 60 pixels, they blend.
    const auto blends = [&](bool keepsMipPixels) {
        const QImage image = drawnPage(renderer, 0, 1, keepsMipPixels, 1);
        int blended = 0, blueOnes = 0;
        // x from 39 to 96 stays one pixel inside the 60-point image at 38 to 98, away from its
        // edges.
        for (int x = 39; x < 97; ++x) {
            const QColor c = image.pixelColor(x, static_cast<int>(middle.y()));
            if (near(c, blue, 0))
                ++blueOnes;
            else if (!near(c, red, 0))
                ++blended;
        }
        // Guards against a row that is all red, where zero blends would prove nothing.
        EXPECT_GT(blueOnes + blended, 0);
        return blended;
    };
    // With mip pixels kept, the columns land as whole pure pixels; otherwise 64 columns squeezed
    // into 60 pixels must blend somewhere.
    EXPECT_EQ(blends(true), 0);
    EXPECT_GT(blends(false), 0);
}

TEST(SheetPageRenderer, DecalsAndSeeThroughPixelsInBothModes) {
    // In a decal WAD each index is its own opacity in the decal colour (index 255 of the palette).
    radidu::Palette::Colors colors{};
    colors[255] = radidu::RGB8{0, 255, 0};
    const Lump decal(
        "{decal", patterned(
                      64, 64, [](auto x, auto, auto w, auto) -> std::uint8_t { return x < w / 2 ? 0 : 255; },
                      radidu::Palette(colors)));
    // A Quake texture whose name starts with '{', filled with index 255, which the checks below
    // expect to show through.
    const Lump grate("{grate", texture(64, 64, 255));
    Options options;
    options.gamma = 1;
    const SheetPageRenderer decals(contactSheet({decal}, "halflife", "decals.wad"), options, may5);
    const SheetPageRenderer quake(contactSheet({grate}), options, may5);
    const TileStyle& style = decals.tiles().style();
    // The level-0 path (no scale) and a scaled draw must treat opacity the same way.
    for (const std::optional<qreal> scale : {std::optional<qreal>(), std::optional<qreal>(2)}) {
        SCOPED_TRACE(scale ? "scaled" : "level 0");
        const QImage image = drawnPage(decals, 0, scale);
        // The transparent left half shows the checkerboard's dark square at its top-left corner.
        EXPECT_TRUE(near(at(image, firstImage.left() + 1, firstImage.top() + 1), style.checkerDark));
        EXPECT_TRUE(near(at(image, firstImage.right() - 2, firstImage.center().y()), green));

        const QImage see = drawnPage(quake, 0, scale);
        EXPECT_TRUE(near(at(see, firstImage.left() + 1, firstImage.top() + 1), style.checkerDark));
        // One checker square to the right the light square shows, so the grate is see-through and
        // not merely dark.
        EXPECT_TRUE(near(at(see, firstImage.left() + style.checkerSquare + 1, firstImage.top() + 1),
                         style.checkerLight));
    }
}

TEST(SheetPageRenderer, PagesOfARealWAD) {
    const auto file = realWAD("wad2/trenchbroom_cr8_czg.wad");
    // Skips unless the shared data folder holds this WAD.
    if (!file) GTEST_SKIP() << "shared data not found at " << sharedData("").string();
    const testsupport::ScopedLocale english;
    const SheetContent content = everyTexture(*file);
    for (const bool dark : {false, true}) {
        Options options;
        options.dark = dark;
        // Light with medium tiles and dark with large tiles, each saved as a screenshot.
        options.tileSize = dark ? Options::TileSize::large : Options::TileSize::medium;
        const SheetPageRenderer renderer(content, options, may5);
        const QImage image = drawnPage(renderer, 0, 2);
        testsupport::saveScreenshot(image, std::string("SheetPageRenderer-cr8_czg-") +
                                               (dark ? "dark-large" : "light-medium"));
        // The link must appear in its colour in both themes.
        EXPECT_TRUE(hasColour(image, renderer.linkFrame(), renderer.tiles().style().link));
    }
}
