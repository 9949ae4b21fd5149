/*
 * Tests the preview card's static helpers: the compactness threshold, the geometry layout built
 * from a rectangle, a categories text height and an optional badge text width, the content layout
 * that measures the real texts and must equal that geometry, and the drawing into a painter. The
 * anonymous namespace builds a Half-Life WAD3 content and a light tile style, and hasInk scans
 * part of an image for any pixel that isn't fully transparent. The drawing tests read pixels at
 * points taken from the layout, so they hold only while layout and draw agree on the same
 * rectangles.
 */
#include "TexelforgeKit/Preview/PreviewCard.h"
#include "TexelforgeKit/Text/SystemFont.h"
#include "TexelforgeKit/Text/Typesetter.h"

#include "TileFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace texelforgekit;
using namespace tilefixtures;
using radidu::Lump;
using radidu::RGB8;

namespace {

// A light style, since the first argument is false, with monospaced 11, regular 10 and emphasized
// 13 fonts.
TileStyle style() {
    return TileStyle(false, SystemFont::monospaced(11), SystemFont::regular(10), SystemFont::emphasized(13));
}

// A whole-file WAD3 content for the halflife profile with a file size of 2,500,000 bytes; the
// format is looked up in the standard registry by its id.
SheetContent halfLifeContent(const std::vector<Lump>& lumps) {
    return SheetContent(directory(lumps, "wad3", "halflife"), "halflife.wad", 2'500'000, profile("halflife"),
                        radidu::FormatRegistry::standard().format("wad3"));
}

// Colour expected inside the drawn icon, because the red wall is the content's only icon texture
// in the drawing test.
const QColor red(255, 0, 0);

// A 64×64 lump filled with pure red, so the icon it yields can be checked pixel by pixel.
Lump redWall() {
    return colouredLump("wall", 64, 64, RGB8{255, 0, 0});
}

// Scales the points rectangle by the image's device pixel ratio, rounds it outward to whole pixels
// and clips it to the image, then returns true at the first pixel with any alpha. At ratio 2 the
// points (10, 10, 5, 5) cover pixels 20 to 29 on each axis. A rectangle outside the image clips to
// nothing and yields false.
bool hasInk(const QImage& image, const QRectF& points) {
    const qreal scale = image.devicePixelRatio();
    const QRect area = QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect() & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

} // namespace

// The threshold is 480 points: anything narrower, even by half a point, is compact, and 480 itself
// is not.
TEST(PreviewCard, CompactBelowTheMaximumWidth) {
    EXPECT_TRUE(PreviewCard::isCompact(479.5));
    EXPECT_FALSE(PreviewCard::isCompact(480));
}

TEST(PreviewCard, LayoutCentresTheIconAndTheTextBlock) {
    struct Case {
        const char* what;
        QRectF rect;
        qreal categoriesHeight;
        std::optional<qreal> markTextWidth;
        PreviewCard::Layout layout;
    };
    // In every case the text column is the width less 20 on each side; the name starts 16 below
    // the icon and the lines stack as name 24, counts and size 20, format and game 20, a gap of 8,
    // then the categories at the given height. Portrait: name at 20 + 255 + 16 = 291, categories
    // at 335 + 20 + 8 = 363. With a badge, 354 = 325 + 17 + 12, and its x 91 = (300 − 118) / 2.
    const Case cases[] = {
        // tw 260; a = 400 − 56 − 89 = 255; y0 = max((400 − 255 − 16 − 89) / 2, 20) = 20.
        {"portrait",
         {0, 0, 300, 400},
         17,
         std::nullopt,
         {{22.5, 20, 255, 255},
          {20, 291, 260, 24},
          {20, 315, 260, 20},
          {20, 335, 260, 20},
          {20, 363, 260, 17},
          {}}},
        // Too low: the icon keeps 48 points, the top margin 20, and the lines run past the bottom.
        {"very low",
         {10, 30, 300, 100},
         17,
         std::nullopt,
         {{136, 50, 48, 48},
          {30, 114, 260, 24},
          {30, 138, 260, 20},
          {30, 158, 260, 20},
          {30, 186, 260, 17},
          {}}},
        // Wide and tall: the icon stops at 256, the column is centred: (900 − 256 − 16 − 89) / 2 = 269.5.
        {"wide",
         {0, 0, 470, 900},
         17,
         std::nullopt,
         {{107, 269.5, 256, 256},
          {20, 541.5, 430, 24},
          {20, 565.5, 430, 20},
          {20, 585.5, 430, 20},
          {20, 613.5, 430, 17},
          {}}},
        // A badge of text width 100 + 18, 12 below the categories; the block grows by 38, the icon shrinks to
        // 217.
        {"attention",
         {0, 0, 300, 400},
         17,
         100,
         {{41.5, 20, 217, 217},
          {20, 253, 260, 24},
          {20, 277, 260, 20},
          {20, 297, 260, 20},
          {20, 325, 260, 17},
          QRectF(91, 354, 118, 26)}},
        // A badge text wider than the text column is cut to it.
        {"long attention",
         {0, 0, 300, 400},
         17,
         400,
         {{41.5, 20, 217, 217},
          {20, 253, 260, 24},
          {20, 277, 260, 20},
          {20, 297, 260, 20},
          {20, 325, 260, 17},
          QRectF(20, 354, 260, 26)}},
    };
    // Each rectangle is compared on its own, so a failure names the field, and the streamed text
    // names the case.
    for (const auto& c : cases) {
        const auto layout = PreviewCard::layout(c.rect, c.categoriesHeight, c.markTextWidth);
        EXPECT_EQ(layout.icon, c.layout.icon) << c.what;
        EXPECT_EQ(layout.name, c.layout.name) << c.what;
        EXPECT_EQ(layout.countAndSize, c.layout.countAndSize) << c.what;
        EXPECT_EQ(layout.formatAndGame, c.layout.formatAndGame) << c.what;
        EXPECT_EQ(layout.categories, c.layout.categories) << c.what;
        EXPECT_EQ(layout.mark, c.layout.mark) << c.what;
    }
}

// The category text joins each number to its word with a non-breaking space and puts a middle dot
// between counts, so a line can break only after a separator.
TEST(PreviewCard, CategoryCountsWrapOnlyBetweenCounts) {
    const SheetContent content =
        halfLifeContent({redWall(), lump("floor", 64, 64), lump("!water", 64, 64), lump("sky", 256, 128)});
    const QString text = PreviewCard::categoryText(content);
    EXPECT_EQ(text, QStringLiteral("2\u00A0solid · 1\u00A0liquids · 1\u00A0skies"));

    const QFont font = SystemFont::regular(12);
    // The height of one line in this font, measured on a single digit with ample width.
    const qreal lineHeight = Typesetter::paragraphHeight(QStringLiteral("2"), font, 1000);
    // One line: the height is the line height rounded up, plus 2 points.
    EXPECT_EQ(PreviewCard::textHeight(text, font, 1000), std::ceil(lineHeight) + 2);
    // Room for "2 solid · 1" but not for "2 solid · 1 liquids": the count goes down with its word.
    const qreal width = Typesetter::lineWidth(QStringLiteral("1\u00A0liquids \u00B7 "), font) + 1;
    // Each line keeps its trailing separator, so the breaks fall right after the dots.
    EXPECT_EQ(Typesetter::lines(text, font, width),
              (QStringList{QStringLiteral("2\u00A0solid \u00B7 "), QStringLiteral("1\u00A0liquids \u00B7 "),
                           QStringLiteral("1\u00A0skies")}));
    // Three lines: the whole block is rounded up once, not each line separately.
    EXPECT_EQ(PreviewCard::textHeight(text, font, width), std::ceil(3 * lineHeight) + 2);
}

// The content overload must give exactly the geometry overload's result for the measured texts:
// the categories height at the column width 260, which is 300 less two margins of 20, and the
// badge text's width in the mark font.
TEST(PreviewCard, LayoutMeasuresTheContentsTexts) {
    // A 24×24 lump, which gets flagged, so this content carries a badge.
    const Lump odd = lump("odd", 24, 24);
    const SheetContent flagged = halfLifeContent({redWall(), odd});
    const TileStyle s = style();
    const QRectF rect(0, 0, 300, 400);
    const auto layout = PreviewCard::layout(flagged, rect, s);
    const qreal th = PreviewCard::textHeight(PreviewCard::categoryText(flagged), s.countsFont, 260);
    const qreal markWidth = Typesetter::lineWidth(*PreviewCard::markText(flagged), s.markFont);
    EXPECT_EQ(layout, PreviewCard::layout(rect, th, markWidth));
    EXPECT_EQ(PreviewCard::markText(flagged), QStringLiteral("\u26A0\uFE0E 1 need attention"));
    // With no flagged texture there is no badge rectangle.
    EXPECT_FALSE(PreviewCard::layout(halfLifeContent({redWall()}), rect, s).mark);
}

TEST(PreviewCard, DrawsIconTextsAndBadge) {
    const Lump odd = colouredLump("odd", 24, 24, RGB8{0, 0, 255});
    const SheetContent content = halfLifeContent({redWall(), odd});
    // Only one icon texture qualifies, so the centre of the drawn icon must be red.
    ASSERT_EQ(content.iconTextures().size(), 1u);
    const TileRenderer tiles(TextureRendering(profile("halflife")), style());
    const QRectF rect(0, 0, 300, 400);
    const auto layout = PreviewCard::layout(content, rect, tiles.style());
    ASSERT_TRUE(layout.mark);

    // A 300×400 canvas at pixel ratio 2; the assertion below checks that this gives 600×800
    // pixels.
    QImage image = canvas(300, 400, 2);
    {
        QPainter painter(&image);
        PreviewCard::draw(content, rect, tiles, 2, std::nullopt, painter);
    }
    EXPECT_EQ(image.size(), QSize(600, 800));
    const QRectF icon = layout.icon;
    EXPECT_TRUE(near(at(image, icon.center().x(), icon.center().y()), red));
    EXPECT_TRUE(near(at(image, icon.left() + 1, icon.center().y()), red));
    EXPECT_EQ(at(image, icon.left(), icon.top()).alpha(), 0) << "the icon's corners are rounded";
    EXPECT_EQ(at(image, icon.left() - 1, icon.center().y()).alpha(), 0) << "no background";
    EXPECT_TRUE(hasInk(image, layout.name));
    EXPECT_TRUE(hasInk(image, layout.countAndSize));
    EXPECT_TRUE(hasInk(image, layout.formatAndGame));
    EXPECT_TRUE(hasInk(image, layout.categories));
    // The badge background is the style's warning colour at 14% alpha, matched within a tolerance
    // of 3.
    QColor tint = tiles.style().warning;
    tint.setAlphaF(0.14f);
    EXPECT_TRUE(near(at(image, layout.mark->left() + 3, layout.mark->center().y()), tint, 3)) << "badge";
    // Nothing is drawn below the badge.
    EXPECT_FALSE(hasInk(image, QRectF(0, layout.mark->bottom() + 1, 300, 400 - layout.mark->bottom() - 1)));
}

TEST(PreviewCard, FallbackIconWhenNoTextureSuits) {
    const SheetContent skyOnly = halfLifeContent({lump("sky", 256, 128)});
    // A sky alone offers no icon texture, so what appears in the icon frame depends only on the
    // fallback argument.
    ASSERT_TRUE(skyOnly.iconTextures().empty());
    const TileRenderer tiles(TextureRendering(profile("halflife")), style());
    const QRectF rect(0, 0, 300, 400);
    const QRectF icon = PreviewCard::layout(skyOnly, rect, tiles.style()).icon;

    // A small solid green image; green both just inside the frame's corner and at its centre shows
    // that it fills the whole 300×400 card's icon frame.
    QImage fallback(16, 16, QImage::Format_RGBA8888_Premultiplied);
    fallback.fill(Qt::green);
    QImage withIcon = canvas(300, 400);
    QImage withoutIcon = canvas(300, 400);
    {
        QPainter painter(&withIcon);
        PreviewCard::draw(skyOnly, rect, tiles, 1, fallback, painter);
    }
    {
        QPainter painter(&withoutIcon);
        PreviewCard::draw(skyOnly, rect, tiles, 1, std::nullopt, painter);
    }
    EXPECT_TRUE(near(at(withIcon, icon.left() + 1, icon.top() + 1), QColor(Qt::green)));
    EXPECT_TRUE(near(at(withIcon, icon.center().x(), icon.center().y()), QColor(Qt::green)));
    // With no fallback the icon frame stays empty.
    EXPECT_FALSE(hasInk(withoutIcon, icon));
}
