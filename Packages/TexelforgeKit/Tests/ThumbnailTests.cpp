/*
 * Tests choosing and drawing WAD thumbnails. ThumbnailSelection picks one or four representative
 * textures from lump facts, from decoded lumps or from a texture directory, and all three paths
 * must agree. Directory entries that throw, or that decode to something other than a texture, are
 * dropped. ThumbnailRenderer splits a rect into cells around a gutter of whole device pixels,
 * crops each texture to its centred square and paints it. It leaves gutter colour for missing
 * textures and a checkerboard behind see-through ones.
 */
#include "TexelforgeKit/Thumbnails/ThumbnailRenderer.h"
#include "TexelforgeKit/Thumbnails/ThumbnailSelection.h"

#include "TileFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace texelforgekit;
using namespace tilefixtures;
using radidu::Lump;
using radidu::LumpFacts;
using radidu::RGB8;

namespace {

// A test texture given by name and size. lumpsOf turns it into a texture lump, or into an opaque
// non-texture lump when the width is 0.
struct Texture {
    const char* name;
    std::int64_t width, height; // 0 × 0: a lump that is no texture
};

std::vector<Lump> lumpsOf(const std::vector<Texture>& textures) {
    std::vector<Lump> lumps;
    for (const auto& t : textures)
        lumps.push_back(t.width > 0 ? lump(t.name, t.width, t.height) : opaqueLump(t.name));
    return lumps;
}

// Both overloads reduce a selection to names, so the facts-based and lump-based choices compare
// against one expected list.
std::vector<std::string> names(const std::vector<LumpFacts>& facts) {
    std::vector<std::string> out;
    for (const auto& f : facts)
        out.push_back(f.name);
    return out;
}

std::vector<std::string> names(const std::vector<Lump>& lumps) {
    std::vector<std::string> out;
    for (const auto& l : lumps)
        out.push_back(l.name());
    return out;
}

const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0);

Lump coloured(const std::string& name, const QColor& colour, std::int64_t width = 64,
              std::int64_t height = 64) {
    // Converts the QColor to RGB8 for the fixture, which builds a square of that colour, 64 × 64
    // unless sizes are given.
    return colouredLump(name, width, height,
                        RGB8{static_cast<std::uint8_t>(colour.red()),
                             static_cast<std::uint8_t>(colour.green()),
                             static_cast<std::uint8_t>(colour.blue())});
}

ThumbnailRenderer halfLifeThumbnails() {
    // Half-Life renderer, since the textures drawn here carry their own palettes.
    return ThumbnailRenderer(TextureRendering(profile("halflife")));
}

} // namespace

TEST(ThumbnailSelection, ChoosesOneOrFourRepresentativeTextures) {
    struct Case {
        const char* wad;
        const char* game;
        std::vector<Texture> textures;
        std::vector<std::string> chosen;
    };
    // The expected lists encode the rule. Skies, non-square textures, lumps that are no texture
    // and frames other than the first of an animation or random tile are left out. With fewer than
    // four candidates left, one name is chosen, otherwise four.
    const std::vector<Case> cases = {
        {"three solid squares",
         "quake",
         {{"wall1", 64, 64}, {"wall2", 64, 64}, {"wall3", 64, 64}},
         {"wall1"}},
        {"fewer than four candidates",
         "quake",
         {{"sky1", 256, 128}, {"wall", 64, 64}, {"floor", 32, 32}},
         {"wall"}},
        {"large squares first, one of each kind",
         "quake",
         {{"floor", 32, 32},
          {"*slime", 128, 64},
          {"*water", 64, 64},
          {"{grate", 64, 64},
          {"wall", 64, 64},
          {"sky1", 256, 128}},
         {"wall", "*water", "{grate", "floor"}},
        {"first frames of animations only",
         "quake",
         {{"+1lava", 64, 64},
          {"+blava", 64, 64},
          {"+0lava", 64, 64},
          {"+alava", 64, 64},
          {"wall", 64, 64},
          {"*lava", 64, 64}},
         {"wall", "*lava", "+0lava", "+alava"}},
        {"random tiles come last",
         "halflife",
         {{"-1stone", 64, 64}, {"-0stone", 64, 64}, {"{fence", 64, 64}, {"!water", 64, 64}, {"wall", 64, 64}},
         {"wall", "!water", "{fence", "-0stone"}},
        {"tiny textures",
         "quake",
         {{"rect", 32, 16}, {"{t", 32, 32}, {"*s", 8, 8}, {"a", 16, 16}, {"b", 16, 16}},
         {"a", "*s", "{t", "b"}},
        {"no suitable texture", "quake", {{"sky1", 256, 128}, {"skyx", 128, 128}, {"palette", 0, 0}}, {}},
    };
    for (const auto& c : cases) {
        const auto game = profile(c.game);
        const auto lumps = lumpsOf(c.textures);
        std::vector<LumpFacts> facts;
        for (const auto& l : lumps)
            facts.push_back(l.facts());
        // Each case runs through facts, lumps and a wad2 directory, and all three must give the
        // same names.
        EXPECT_EQ(names(ThumbnailSelection::choose(facts, *game)), c.chosen) << c.wad;
        EXPECT_EQ(names(ThumbnailSelection::lumps(lumps, *game)), c.chosen) << c.wad;
        EXPECT_EQ(names(ThumbnailSelection::lumps(directory(lumps, "wad2", c.game), *game)), c.chosen)
            << c.wad;
    }
}

TEST(ThumbnailSelection, LeavesOutTexturesThatFailToDecode) {
    const auto quake = profile("quake");
    auto wad =
        directory(lumpsOf({{"a", 64, 64}, {"b", 64, 64}, {"c", 64, 64}, {"d", 64, 64}}), "wad2", "quake");
    // Entry 1's loader throws, and entry 2 decodes to a non-texture lump although its facts
    // describe a texture. Both are dropped after loading, leaving two of the four names.
    auto& failing = wad.entries[1];
    failing = radidu::TextureDirectory::Entry(failing.facts, failing.byteCount,
                                      []() -> Lump { throw std::runtime_error("the file is gone"); });
    const Lump opaque = opaqueLump("c");
    auto& changed = wad.entries[2];
    changed = radidu::TextureDirectory::Entry(changed.facts, changed.byteCount, [opaque] { return opaque; });
    EXPECT_EQ(names(ThumbnailSelection::lumps(wad, *quake)), (std::vector<std::string>{"a", "d"}));
}

TEST(ThumbnailRenderer, CellsAroundAGutterOfWholeDevicePixels) {
    struct Case {
        std::int64_t count;
        QRectF rect;
        qreal scale;
        std::vector<QRectF> cells;
    };
    // Counts 1 and 0 give the whole rect, while counts 2 and 4 both give a 2 × 2 grid. With 21
    // points at scale 1 the gutter is one pixel, so each cell is (21 − 1) / 2 = 10.
    const Case cases[] = {
        {1, {10, 10, 64, 64}, 2, {{10, 10, 64, 64}}},
        {0, {0, 0, 64, 64}, 2, {{0, 0, 64, 64}}},
        // round(2 × 256 × 0.016) / 2 = 4 points of gutter.
        {4,
         {0, 0, 256, 256},
         2,
         {{0, 0, 126, 126}, {130, 0, 126, 126}, {0, 130, 126, 126}, {130, 130, 126, 126}}},
        // 1.6 % of 32 rounds to 0 pixels; the gutter keeps one.
        {4,
         {0, 0, 32, 32},
         1,
         {{0, 0, 15.5, 15.5}, {16.5, 0, 15.5, 15.5}, {0, 16.5, 15.5, 15.5}, {16.5, 16.5, 15.5, 15.5}}},
        {2, {5, 7, 21, 21}, 1, {{5, 7, 10, 10}, {16, 7, 10, 10}, {5, 18, 10, 10}, {16, 18, 10, 10}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailRenderer::cells(c.count, c.rect, c.scale), c.cells)
            << c.count << " in " << c.rect.width();
}

TEST(ThumbnailRenderer, TexturesAreCroppedToTheirCentredSquare) {
    // The pixelsNeeded cases fit the width the whole texture must have for its centred square to
    // span size × scale device pixels. A 128 square inside a 256-wide texture needs 256 for 128 ×
    // 1, and a 64 square needs 63 for 31.5 × 2. centredCrop keeps whole pixels, so 129 − 64 = 65
    // leaves an offset of 32.
    EXPECT_EQ(ThumbnailRenderer::pixelsNeeded(256, 128, 128, 1), 256);
    EXPECT_EQ(ThumbnailRenderer::pixelsNeeded(64, 64, 31.5, 2), 63);
    EXPECT_EQ(ThumbnailRenderer::centredCrop(256, 128), QRect(64, 0, 128, 128));
    EXPECT_EQ(ThumbnailRenderer::centredCrop(64, 129), QRect(0, 32, 64, 64));
    EXPECT_EQ(ThumbnailRenderer::centredSquare(QSizeF(200, 150)), QRectF(25, 0, 150, 150));
    EXPECT_EQ(ThumbnailRenderer::centredSquare(QSizeF(100, 101)), QRectF(0, 1, 100, 100));

    // A 256 × 128 texture, its left and right quarters blue, fills a single cell with its red middle only.
    std::vector<std::uint8_t> pixels(256 * 128, 1);
    for (std::size_t y = 0; y < 128; ++y)
        for (std::size_t x = 64; x < 192; ++x)
            pixels[y * 256 + x] = 0;
    radidu::Palette::Colors colours;
    colours.fill({0, 0, 255});
    colours[0] = {255, 0, 0};
    const Lump wide("wide",
                    radidu::MipTexture({radidu::IndexedImage(256, 128, pixels)}, radidu::Palette(colours)));
    QImage image = canvas(128, 128);
    {
        QPainter painter(&image);
        // One lump fills the whole 128 × 128 area as a single cell. Red at all four corners and at
        // the centre shows that the blue quarters were cropped away.
        halfLifeThumbnails().draw({wide}, QSizeF(128, 128), 1, painter);
    }
    for (const QPoint p : {QPoint(0, 0), QPoint(127, 0), QPoint(64, 64), QPoint(0, 127), QPoint(127, 127)})
        EXPECT_TRUE(near(image.pixelColor(p), red)) << p.x() << ", " << p.y();
}

TEST(ThumbnailRenderer, FourTexturesFillTheCellsInVisualOrder) {
    QImage image = canvas(64, 64, 2);
    {
        QPainter painter(&image);
        // At scale 2 the gutter is round(2 × 64 × 0.016) = 2 device pixels, which is 1 point. Each
        // cell is then (64 − 1) / 2 = 31.5 points, and the right and bottom cells start at 32.5.
        halfLifeThumbnails().draw(
            {coloured("a", red), coloured("b", green), coloured("c", blue), coloured("d", yellow)},
            QSizeF(64, 64), 2, painter);
    }
    const QColor gutter = ThumbnailRenderer::gutterColor();
    EXPECT_TRUE(near(at(image, 10, 10), red)) << "top left";
    EXPECT_TRUE(near(at(image, 54, 10), green)) << "top right";
    EXPECT_TRUE(near(at(image, 10, 54), blue)) << "bottom left";
    EXPECT_TRUE(near(at(image, 54, 54), yellow)) << "bottom right";
    // Cells of 31.5 points around one point of gutter.
    EXPECT_TRUE(near(at(image, 31.5, 10), gutter));
    EXPECT_TRUE(near(at(image, 32, 54), gutter));
    EXPECT_TRUE(near(at(image, 10, 32), gutter));
    // (31, 31) lies inside the first cell, which ends at 31.5.
    EXPECT_TRUE(near(at(image, 31, 31), red));
}

TEST(ThumbnailRenderer, MissingTexturesLeaveGutterColouredCellsAndSeeThroughOnesACheckerboard) {
    radidu::Palette::Colors colours;
    colours.fill({0, 255, 0});
    const Lump fence("{fence", texture(64, 64, 255, 4, radidu::Palette(colours)));
    QImage image = canvas(64, 64);
    {
        QPainter painter(&image);
        // Three lumps leave the fourth cell empty, and the opaque lump is not a texture, so two
        // cells show gutter colour.
        halfLifeThumbnails().draw({coloured("a", red), fence, opaqueLump("lump")}, QSizeF(64, 64), 1,
                                  painter);
    }
    const QColor gutter = ThumbnailRenderer::gutterColor();
    EXPECT_TRUE(near(at(image, 10, 10), red));
    // The fence's every pixel is see-through: the thumbnail's own board of 8 × 8 squares shows.
    const qreal square = 31.5 / 8;
    EXPECT_TRUE(near(at(image, 33 + 1, 1), QColor::fromRgbF(0.8f, 0.8f, 0.8f)));
    EXPECT_TRUE(near(at(image, 32.5 + square + 1, 1), QColor::fromRgbF(0.92f, 0.92f, 0.92f)));
    EXPECT_TRUE(near(at(image, 10, 54), gutter)) << "a lump without a texture";
    EXPECT_TRUE(near(at(image, 54, 54), gutter)) << "no fourth lump";
}

TEST(ThumbnailRenderer, FillingAPainterDrawsTheCentredSquareOfItsDevice) {
    QImage image = canvas(200, 150, 2);
    {
        QPainter painter(&image);
        // With no size given, the painter's 200 × 150 device gets its centred 150 square, running
        // from x 25 to 175. Outside that square the canvas keeps alpha 0.
        halfLifeThumbnails().draw({coloured("a", red)}, painter);
    }
    EXPECT_EQ(at(image, 24.5, 75).alpha(), 0);
    EXPECT_TRUE(near(at(image, 25, 75), red));
    EXPECT_TRUE(near(at(image, 174.5, 0), red));
    EXPECT_EQ(at(image, 175, 75).alpha(), 0);

    // Within a clip, the clip's box is filled.
    QImage clipped = canvas(100, 100);
    {
        QPainter painter(&clipped);
        // The 40 × 60 clip's centred square is 40 × 40 at (10, 30). So (15, 25) and (30, 75) stay
        // clear while (10, 30) and (49, 69) are red.
        painter.setClipRect(QRectF(10, 20, 40, 60));
        halfLifeThumbnails().draw({coloured("a", red)}, painter);
    }
    EXPECT_EQ(at(clipped, 15, 25).alpha(), 0);
    EXPECT_TRUE(near(at(clipped, 10, 30), red));
    EXPECT_TRUE(near(at(clipped, 49, 69), red));
    EXPECT_EQ(at(clipped, 30, 75).alpha(), 0);
}
