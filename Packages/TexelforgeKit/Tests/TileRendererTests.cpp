/*
 * Checks TileRenderer and Typesetter by reading back pixels. Geometry and level choice are
 * compared with traced numbers. Drawing tests paint onto transparent fixture canvases and probe
 * single points, or the ink bounds that inkIn finds. Every renderer here comes from renderer()
 * with the Quake profile and one style, so expected colours come from that profile's palette and
 * that style. At scale 2 every point is two device pixels, so coordinates read with pixelColor
 * directly are doubled.
 */
#include "TexelforgeKit/Text/SystemFont.h"
#include "TexelforgeKit/Text/Typesetter.h"
#include "TexelforgeKit/Tiles/TileRenderer.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include "TileFixtures.h"

#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

using namespace texelforgekit;
using namespace tilefixtures;
using radidu::IndexedImage;
using radidu::MipTexture;
using radidu::SurfaceKind;

namespace {

TileStyle lightStyle() {
    return TileStyle(false, SystemFont::monospaced(11), SystemFont::regular(10), SystemFont::emphasized(13));
}

// The renderer exposes its profile through rendering(), so tests classify names and look up
// palette colours in the same profile it draws with.
TileRenderer renderer(const std::string& game = "quake") {
    return TileRenderer(TextureRendering(profile(game)), lightStyle());
}

// The columns and rows of a canvas that hold any ink (alpha above zero), in device pixels.
struct Ink {
    // -1 means no ink has been found. The bounds are inclusive device-pixel coordinates, and they
    // are all set together, so any() only needs to test left.
    int left = -1, right = -1, top = -1, bottom = -1;
    bool any() const { return left >= 0; }
};

Ink inkIn(const QImage& image, const QRect& area) {
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).alpha() == 0) continue;
            // Both edges of the area are scanned, since QRect's right and bottom are inclusive.
            // The first inked pixel seeds all four bounds, and the min and max calls after it only
            // widen them.
            if (!ink.any()) ink = {x, x, y, y};
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

} // namespace

TEST(TileRenderer, GeometryFitsTheTextureIntoTheInsetSquare) {
    struct Case {
        QRectF rect;
        std::int64_t width, height;
        QRectF imageRect, nameLabel, detailLabel;
    };
    // The square's side is the rectangle's width, inset by 6 to an 88-point image area for a
    // 100-point tile. A 256 × 128 sky scales to 88 × 44 and sits at 6 + (88 − 44) / 2 = 28. In the
    // 46-wide tile the area is 34 square at (16, 26), so 16 × 32 becomes 17 × 34, centred at 24.5
    // and expected as 25. Labels reach 4 points past each side, with the name 4 below the square
    // and the detail 15 below the name.
    const Case cases[] = {
        {{0, 0, 100, 140}, 64, 64, {6, 6, 88, 88}, {-4, 104, 108, 16}, {-4, 119, 108, 16}},
        // A sky twice as wide as high sits centred vertically.
        {{0, 0, 100, 140}, 256, 128, {6, 28, 88, 44}, {-4, 104, 108, 16}, {-4, 119, 108, 16}},
        // Small textures are scaled up; the origin follows the rectangle.
        {{10, 20, 46, 80}, 16, 32, {25, 26, 17, 34}, {6, 70, 54, 16}, {6, 85, 54, 16}},
        {{0, 0, 100, 140}, 0, 0, {}, {-4, 104, 108, 16}, {-4, 119, 108, 16}},
    };
    const TileRenderer tiles = renderer();
    for (const auto& c : cases) {
        const auto g = tiles.geometry(c.rect, c.width, c.height);
        EXPECT_EQ(g.square, QRectF(c.rect.x(), c.rect.y(), c.rect.width(), c.rect.width()));
        EXPECT_EQ(g.imageArea, g.square.adjusted(6, 6, -6, -6));
        EXPECT_EQ(g.imageRect, c.imageRect) << c.width << " x " << c.height;
        EXPECT_EQ(g.nameLabel, c.nameLabel);
        EXPECT_EQ(g.detailLabel, c.detailLabel);
    }
}

TEST(TileRenderer, DrawsTheSmallestLevelThatHasThePixelsNeeded) {
    struct Case {
        const char* name;
        std::int64_t side;
        qreal tile, scale;
        std::int64_t level;
    };
    // The needed pixels are the inset side (tile − 12) times the scale, e.g. (100 − 12) × 2 = 176.
    // The expected level is the smallest one whose side still reaches that, or level 0 when none
    // does.
    const Case cases[] = {
        {"wall", 64, 100, 2, 0},   // needs 176 pixels
        {"wall", 128, 46, 1, 1},   // needs 34: level 1 has 64
        {"wall", 128, 46, 2, 0},   // needs 68
        {"wall", 128, 22, 1, 3},   // needs 10: even level 3 (16) has them
        {"{grate", 128, 46, 1, 0}, // see-through textures always draw level 0
    };
    const TileRenderer tiles = renderer();
    for (const auto& c : cases) {
        const MipTexture t = texture(c.side, c.side);
        // Classification goes by name, so "{grate" and "wall" get their kinds from the same
        // profile the renderer uses.
        const SurfaceKind kind = tiles.rendering().profile().classify(c.name);
        EXPECT_EQ(tiles.tileLevel(t, kind, c.tile, c.scale), c.level)
            << c.name << " " << c.tile << " @" << c.scale;
    }
}

TEST(TileRenderer, ExactTileImagesHaveThePixelsNeeded) {
    const TileRenderer tiles = renderer();
    const MipTexture t = texture(128, 128, 10);
    // Without exact, the chosen level comes back as stored: level 1, 64 × 64, for 34 needed
    // pixels. With exact, the result has exactly the needed 34 × 34, or 68 × 68 at scale 2.
    const auto loose = tiles.tileImage(t, SurfaceKind::solid, 46, 1, false);
    const auto exact = tiles.tileImage(t, SurfaceKind::solid, 46, 1, true);
    ASSERT_TRUE(loose && exact);
    EXPECT_EQ(loose->size(), QSize(64, 64));
    EXPECT_EQ(exact->size(), QSize(34, 34));
    EXPECT_EQ(tiles.tileImage(t, SurfaceKind::solid, 46, 2, true)->size(), QSize(68, 68));
    // A level no wider than needed is returned as it is.
    EXPECT_EQ(tiles.tileImage(texture(64, 64), SurfaceKind::solid, 100, 1, true)->size(), QSize(64, 64));
}

TEST(TileRenderer, DrawsBackgroundCheckerboardTextureMarkAndLabels) {
    const TileRenderer tiles = renderer();
    // The left half is Quake's see-through index 255, the right half colour 20.
    std::vector<std::uint8_t> pixels(64 * 64, 20);
    for (std::size_t y = 0; y < 64; ++y)
        for (std::size_t x = 0; x < 32; ++x)
            pixels[y * 64 + x] = 255;
    const MipTexture grate({IndexedImage(64, 64, pixels)});
    QImage image = canvas(100, 140);
    {
        QPainter painter(&image);
        tiles.drawTile(grate, SurfaceKind::transparent, "{grate", "64 × 64", true, QRectF(0, 0, 100, 140), 1,
                       painter);
    }
    const TileStyle& style = tiles.style();
    // The single-level texture carries no palette of its own, so the expected colour for index 20
    // is taken from the profile's palette.
    const QColor textureColour = rgb(tiles.rendering().profile().palette()[20]);

    // At scale 1 points equal pixels. x 3 lies in the 6-point margin around the image area. x 7
    // and 15 lie in the see-through left half, where the checkerboard shows. x 70 lies in the
    // opaque right half.
    EXPECT_EQ(at(image, 0, 0).alpha(), 0) << "the corner is rounded off";
    EXPECT_TRUE(near(at(image, 3, 60), style.tileBackground));
    EXPECT_TRUE(near(at(image, 7, 60), style.checkerDark)) << "checker square (7, 0)";
    EXPECT_TRUE(near(at(image, 15, 60), style.checkerLight)) << "checker square (7, 1)";
    EXPECT_TRUE(near(at(image, 70, 60), textureColour));
    EXPECT_TRUE(near(at(image, 82, 13), style.warning)) << "the mark's disc, top right";
    // The name strip starts at y 104 and the detail strip at y 119, so rows 120 to 135 fall inside
    // the detail strip.
    EXPECT_TRUE(inkIn(image, QRect(0, 104, 100, 16)).any()) << "name";
    EXPECT_TRUE(inkIn(image, QRect(0, 120, 100, 16)).any()) << "detail";
}

TEST(TileRenderer, NamesAreTruncatedToTheLabelOrCentred) {
    const QFont font = SystemFont::monospaced(11);
    const QString longName = QStringLiteral("a_very_long_texture_name_indeed");
    // 108 is the label width of a 100-point tile, 4 points past each side. A cut name must end in
    // an ellipsis and still fit that width.
    const QString cut = Typesetter::truncated(longName, font, 108);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(Typesetter::lineWidth(cut, font), 108);
    EXPECT_EQ(Typesetter::truncated(QStringLiteral("wall"), font, 108), QStringLiteral("wall"));
    // Too narrow even for "…": the whole text is drawn.
    EXPECT_EQ(Typesetter::truncated(longName, font, 2), longName);

    const TileRenderer tiles = renderer();
    // At scale 2 the 108-point label spans 216 device pixels, so a centred word's ink midpoint
    // should lie within 3 pixels of pixel 108.
    QImage image = canvas(108, 16, 2);
    {
        QPainter painter(&image);
        tiles.drawText("wall", font, Qt::black, QRectF(0, 0, 108, 16), TileRenderer::Alignment::center,
                       painter);
    }
    const Ink ink = inkIn(image, image.rect());
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, 108.0, 3.0) << "centred at 54 points";
}

TEST(TileRenderer, SectionTitleGroupsItsCountInTheLocale) {
    // The default locale is process-wide, so the previous one is kept and restored afterwards.
    // Setting en_US makes the thousands separator a comma.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TileRenderer::sectionTitleText("Liquids", 1234), QStringLiteral("Liquids  1,234"));
    QLocale::setDefault(previous);

    const TileRenderer tiles = renderer();
    QImage image = canvas(200, 20);
    {
        QPainter painter(&image);
        // The title rectangle is only 20 points wide from x 10. Ink starting at 10 and reaching
        // past 60 shows the text starts at the left edge and runs past the rectangle rather than
        // being cut.
        tiles.drawSectionTitle("Liquids", 1234, QRectF(10, 0, 20, 20), painter);
    }
    const Ink ink = inkIn(image, image.rect());
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 10);
    EXPECT_GT(ink.right, 60) << "never truncated to the rectangle";
}

TEST(TileRenderer, CheckerboardStartsDarkAndIsCutAtTheEdges) {
    const TileRenderer tiles = renderer();
    QImage image = canvas(24, 24);
    {
        QPainter painter(&image);
        tiles.drawCheckerboard(QRectF(0, 0, 20, 20), painter);
    }
    const QColor dark = tiles.style().checkerDark;
    const QColor light = tiles.style().checkerLight;
    struct Case {
        int x, y;
        QColor colour;
    };
    // Squares are 8 points from the rectangle's corner and dark where column plus row is even.
    // (12, 19) is column 1, row 2, so light. (19, 19) is column 2, row 2, so dark, although that
    // square is cut at 20. Points at 20 lie outside the rectangle and stay clear.
    const Case cases[] = {{0, 0, dark}, {8, 0, light},  {16, 0, dark},   {19, 0, dark}, {0, 8, light},
                          {8, 8, dark}, {19, 19, dark}, {12, 19, light}, {20, 0, {}},   {0, 20, {}}};
    for (const auto& c : cases) {
        // A case without a colour expects the untouched transparent canvas.
        const QColor expected = c.colour.isValid() ? c.colour : QColor(0, 0, 0, 0);
        EXPECT_TRUE(near(at(image, c.x, c.y), expected)) << c.x << ", " << c.y;
    }
}

TEST(TileRenderer, RowsHaveNameLeftDetailRightAndASeparator) {
    const TileRenderer tiles = renderer();
    QImage image = canvas(200, 20, 2);
    {
        QPainter painter(&image);
        tiles.drawRow("wall", "64 × 64", QRectF(0, 0, 200, 20), painter);
    }
    // At scale 2 the canvas is 400 × 40 device pixels. The left and right halves, above the bottom
    // two rows, hold the name and the detail.
    const Ink name = inkIn(image, QRect(0, 0, 200, 38));
    const Ink detail = inkIn(image, QRect(200, 0, 200, 38));
    ASSERT_TRUE(name.any() && detail.any());
    // An inset of 2 points is 4 device pixels, so the name's ink starts before 10 and the detail's
    // ends after 390.
    EXPECT_LT(name.left, 10) << "name from the left, inset by 2 points";
    EXPECT_GT(detail.right, 390) << "detail up to the right, inset by 2 points";
    // A half-point separator is one device pixel at scale 2. Row 39 must have it and row 38 above
    // it must stay clear.
    EXPECT_TRUE(near(image.pixelColor(100, 39), tiles.style().separator)) << "half a point at the bottom";
    EXPECT_EQ(image.pixelColor(100, 38).alpha(), 0);
}

TEST(Typesetter, TextSizeIsInPointsWhateverTheDeviceResolution) {
    const QFont font = SystemFont::regular(12);
    auto inkHeight = [&](int dotsPerMeter) {
        QImage image(100, 40, QImage::Format_RGBA8888_Premultiplied);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            Typesetter::drawLine(painter, "MMMM", font, Qt::black, QRectF(0, 0, 100, 40),
                                 Typesetter::Alignment::left);
        }
        const Ink ink = inkIn(image, image.rect());
        return ink.bottom - ink.top + 1;
    };
    // 2835, 3780 and 11811 dots per metre are about 72, 96 and 300 dpi. The ink height must be the
    // same at each. At 72 dpi a point is one pixel, so a 12-point font's capitals are about 9
    // pixels tall.
    const int at72 = inkHeight(2835);
    EXPECT_EQ(inkHeight(3780), at72) << "96 dpi";
    EXPECT_EQ(inkHeight(11811), at72) << "300 dpi";
    EXPECT_NEAR(at72, 9, 1) << "capitals of a 12-point font";
}
