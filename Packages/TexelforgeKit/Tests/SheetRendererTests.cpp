/*
 * Tests SheetRenderer, which lays out a whole texture file or a contact sheet for a given width
 * and draws its header, tiles and labels. It keeps decoded images in a cache with a size limit and
 * can leave decoding to jobs run elsewhere. The tests build content from fixtures, draw the whole
 * layout onto a clear canvas with drawn, and probe frames from renderer.frame or headerGeometry.
 * Background loading follows an order: drawing records what is missing, takeMissing hands it out
 * once, imageJob makes each image, and store caches it for the next draw.
 */
#include "TexelforgeKit/Sheets/SheetRenderer.h"
#include "TexelforgeKit/Text/Typesetter.h"

#include "EnglishLocale.h"
#include "Screenshots.h"
#include "SheetFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace texelforgekit;
using namespace sheetfixtures;
using radidu::Lump;
using radidu::TextureDirectory;
using radidu::UUID;

namespace {

const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

// Draws the whole sheet on a clear canvas.
QImage drawn(SheetRenderer& renderer, qreal scale = 1, const std::optional<QImage>& fallback = std::nullopt) {
    const SheetLayout& layout = renderer.layout();
    QImage image =
        canvas(static_cast<int>(layout.width()), static_cast<int>(std::ceil(layout.height())), scale);
    QPainter painter(&image);
    // The fallback is the header icon used when the content offers none, as the header icon test
    // shows.
    renderer.draw(QRectF(0, 0, layout.width(), layout.height()), scale, fallback, painter);
    painter.end();
    return image;
}

bool hasInk(const QImage& image, const QRectF& points) {
    const qreal scale = image.devicePixelRatio();
    const QRect area = QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect() & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

// The image rectangle of a 96-point tile in the default screen style: inset 6, the square texture fitted.
QRectF imageRect(const QRectF& tile) {
    return QRectF(tile.left() + 6, tile.top() + 6, 84, 84);
}

// A texture entry whose decoder counts its calls.
TextureDirectory::Entry counted(const Lump& lump, std::shared_ptr<int> calls) {
    // The shared counter outlives every copy of the entry and its decoder, so calls made through
    // any copy reach the test.
    return TextureDirectory::Entry(lump.facts(), 100, [lump, calls] {
        ++*calls;
        return lump;
    });
}

std::set<UUID> ids(const std::vector<TextureDirectory::Entry>& entries) {
    // A set compares ids regardless of the order in which takeMissing returns them.
    std::set<UUID> out;
    for (const auto& entry : entries)
        out.insert(entry.id());
    return out;
}

} // namespace

TEST(SheetRenderer, HeaderGeometryWithAndWithoutBadge) {
    const TileStyle style = screenStyle();
    const QRectF header(22, 22, 556, 100);
    // In a header of 22, 22, 556, 100, the 52-point icon is centred at 22 + (100 − 52) / 2 = 46.
    // The lines, 24 + 20 + 18 = 62 tall, start at 22 + (100 − 62) / 2 = 41. The text begins 14
    // right of the icon, at 88, and runs to 578.
    const auto plain = SheetRenderer::headerGeometry(wholeFile({lump("wall", 64, 64)}), header, style);
    EXPECT_EQ(plain.icon, QRectF(22, 46, 52, 52));
    EXPECT_EQ(plain.badge, std::nullopt);
    EXPECT_EQ(plain.lines, (std::vector<QRectF>{{88, 41, 490, 24}, {88, 65, 490, 20}, {88, 85, 490, 18}}));

    // "odd" is no multiple of 16: the badge at the right narrows the text by its width plus 16.
    const SheetContent flagged = wholeFile({lump("odd", 24, 24)});
    const auto withBadge = SheetRenderer::headerGeometry(flagged, header, style);
    // The badge is its warning text's width plus 18, right-aligned at 578 and centred at 22 + (100
    // − 26) / 2 = 59.
    const qreal badgeWidth =
        Typesetter::lineWidth(QStringLiteral("\u26A0\uFE0E 1 need attention"), style.markFont) + 18;
    ASSERT_TRUE(withBadge.badge.has_value());
    EXPECT_EQ(*withBadge.badge, QRectF(578 - badgeWidth, 59, badgeWidth, 26));
    EXPECT_EQ(withBadge.lines[0], QRectF(88, 41, 490 - badgeWidth - 16, 24));

    // A line without a height is not drawn; the block is centred on what is left.
    TileStyle two = style;
    // Two lines, 30 + 20 = 50 tall, are centred to start at 22 + 25 = 47, then 77.
    two.headerLineHeights = {30, 20};
    EXPECT_EQ(
        SheetRenderer::headerGeometry(flagged, header, two).lines,
        (std::vector<QRectF>{{88, 47, 490 - badgeWidth - 16, 30}, {88, 77, 490 - badgeWidth - 16, 20}}));
}

TEST(SheetRenderer, HeaderIconFromTexturesOrTheFallback) {
    const Lump wall = colouredLump("wall", 64, 64, radidu::RGB8{255, 0, 0});
    const Lump palette = opaqueLump("palette");
    QImage fallback(8, 8, QImage::Format_RGBA8888_Premultiplied);
    fallback.fill(QColor(0, 255, 0));
    struct Case {
        const char* what;
        std::vector<Lump> lumps;
        std::optional<QImage> fallback;
        std::optional<QColor> centre; // none: no ink
    };
    // A red texture gives a red icon; a palette-only file has no texture icon, so the green
    // fallback shows, or nothing when there is no fallback.
    const Case cases[] = {
        {"texture icon", {wall}, fallback, red},
        {"fallback icon", {palette}, fallback, QColor(0, 255, 0)},
        {"no icon", {palette}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SheetRenderer renderer(wholeFile(c.lumps, "halflife"), screenStyle(), 600);
        const QImage image = drawn(renderer, 2, c.fallback);
        // The icon square is recomputed from the same content, frame and style the renderer used.
        const QRectF icon = SheetRenderer::headerGeometry(renderer.content(), renderer.layout().headerFrame(),
                                                          renderer.tiles().style())
                                .icon;
        if (c.centre)
            EXPECT_TRUE(near(at(image, icon.center().x(), icon.center().y()), *c.centre));
        else
            EXPECT_FALSE(hasInk(image, icon));
        // The file name is drawn right of the square whether or not it holds an icon.
        EXPECT_TRUE(hasInk(image, QRectF(88, 41, 100, 24)));
    }
}

TEST(SheetRenderer, BackgroundLoadingLeavesTilesMissingUntilJobsReport) {
    const auto calls = std::make_shared<int>(0);
    const Lump a = colouredLump("a", 64, 64, radidu::RGB8{255, 0, 0});
    const Lump b = colouredLump("b", 64, 64, radidu::RGB8{255, 0, 0});
    const Lump other = opaqueLump("palette");
    radidu::TextureDirectory dir{
        {counted(a, calls), counted(b, calls), TextureDirectory::Entry(other, 16)}, "wad3", "halflife"};
    SheetRenderer renderer(SheetContent(dir, "a.wad", 100, profile("halflife"), format("wad3")),
                           screenStyle(), 600);
    // Set before drawing, so drawing only records what it lacks.
    renderer.setLoadsImagesInBackground(true);
    const int afterIcon = *calls; // the content chose its icon

    QImage image = drawn(renderer);
    EXPECT_EQ(*calls, afterIcon); // drawing rendered nothing
    // Tiles are 96 × 132: the 84-point image at an inset of 6, with labels in the 36 points under
    // the 96-point square.
    const QRectF tile = renderer.frame(a.id());
    EXPECT_FALSE(near(at(image, imageRect(tile).center().x(), imageRect(tile).center().y()), red));
    EXPECT_TRUE(hasInk(image, QRectF(tile.left(), tile.top() + 96, 96, 36))); // labels are there

    auto missing = renderer.takeMissing();
    // Only the two textures are reported; the palette lump, drawn as a row, asks for no image.
    EXPECT_EQ(ids(missing), (std::set<UUID>{a.id(), b.id()}));
    // takeMissing drains the list, so a second call finds nothing.
    EXPECT_TRUE(renderer.takeMissing().empty());

    for (const auto& entry : missing)
        renderer.store(renderer.imageJob(entry)(), entry.id());
    image = drawn(renderer);
    EXPECT_TRUE(near(at(image, imageRect(tile).center().x(), imageRect(tile).center().y()), red));
    // Stored images are drawn, and nothing is reported missing again.
    EXPECT_TRUE(renderer.takeMissing().empty());
}

TEST(SheetRenderer, AFailedImageIsNeverAskedForAgain) {
    const auto calls = std::make_shared<int>(0);
    const Lump a = lump("a", 64, 64);
    const Lump other = opaqueLump("palette");
    radidu::TextureDirectory dir{{counted(a, calls), TextureDirectory::Entry(other, 16)}, "wad2", "quake"};
    SheetRenderer renderer(SheetContent(dir, "q.wad", 100, profile("quake"), format("wad2")), screenStyle(),
                           600);

    // The job for the opaque palette entry in the second section yields no image.
    EXPECT_EQ(renderer.imageJob(renderer.content().sections()[1].entries[0])(), std::nullopt); // opaque
    // Storing no image marks a as failed.
    renderer.store(std::nullopt, a.id());
    const int before = *calls;
    drawn(renderer);
    // Drawing does not decode a failed entry again in the foreground...
    EXPECT_EQ(*calls, before);
    renderer.setLoadsImagesInBackground(true);
    drawn(renderer);
    // ...and does not list it as missing in background mode.
    EXPECT_TRUE(renderer.takeMissing().empty());
}

TEST(SheetRenderer, TheCacheDropsTheOldestStoredImage) {
    SheetRenderer renderer(wholeFile({}), screenStyle(), 600);
    EXPECT_EQ(renderer.imageLimit(), 600);
    const auto image = [](const QColor& colour) {
        QImage result(2, 2, QImage::Format_RGBA8888_Premultiplied);
        result.fill(colour);
        return result;
    };
    // One more id than the 600-image limit; the checks below treat these default-made ids as
    // distinct.
    std::vector<UUID> stored(601);
    for (const UUID& id : stored)
        renderer.store(image(red), id);
    // The 601st store evicts the first one stored.
    EXPECT_EQ(renderer.cachedImage(stored[0]), std::nullopt);
    EXPECT_TRUE(renderer.cachedImage(stored[1]).has_value());
    EXPECT_TRUE(renderer.cachedImage(stored[600]).has_value());

    renderer.store(image(blue), stored[1]); // already there: the first image stays
    EXPECT_EQ(renderer.cachedImage(stored[1])->pixelColor(0, 0), red);
    renderer.store(image(blue), stored[0]); // stored anew, dropping the next oldest
    EXPECT_EQ(renderer.cachedImage(stored[0])->pixelColor(0, 0), blue);
    // stored[1] was stored again above yet is evicted next, so storing an id already present does
    // not renew its age.
    EXPECT_EQ(renderer.cachedImage(stored[1]), std::nullopt);
}

TEST(SheetRenderer, FramesFollowTheLayout) {
    std::vector<Lump> lumps;
    for (int i = 0; i < 6; ++i)
        lumps.push_back(lump("t" + std::to_string(i), 64, 64));
    const Lump palette = opaqueLump("palette");
    lumps.push_back(palette);

    SheetRenderer renderer(wholeFile(lumps), screenStyle(), 600);
    // At width 600, five 96-point tiles fit 110 apart from the margin at 22, so lumps[3] sits in
    // column 3: 22 + 3 × 110 = 352, on the first line at 158.
    EXPECT_EQ(renderer.frame(lumps[3].id()), QRectF(352, 158, 96, 132));
    EXPECT_EQ(renderer.frame(palette.id()), QRectF(22, 472, 264, 26)); // a row of the section other
    // An unknown id gets an empty frame.
    EXPECT_EQ(renderer.frame(UUID()), QRectF());

    const SheetLayout before = renderer.layout();
    // Relaying out at the same width leaves the layout unchanged.
    renderer.relayout(600);
    EXPECT_EQ(renderer.layout(), before);
    renderer.relayout(300); // two columns
    EXPECT_EQ(renderer.layout().width(), 300);
    EXPECT_EQ(renderer.frame(lumps[3].id()), QRectF(132, 304, 96, 132));

    // A contact sheet leaves opaque lumps out.
    const SheetRenderer sheet(contactSheet(lumps), screenStyle(), 600);
    EXPECT_EQ(sheet.frame(palette.id()), QRectF());
    EXPECT_EQ(sheet.frame(lumps[0].id()), QRectF(22, 158, 96, 132));
}

TEST(SheetRenderer, TilesAreUprightSharpAndSeeThroughOnACheckerboard) {
    // Top half red, bottom half blue, the lower half's columns alternating blue and green.
    const Lump upright("upright", patterned(
                                      16, 16,
                                      [](auto x, auto y, auto, auto h) -> std::uint8_t {
                                          // The top half is index 0; the bottom half alternates
                                          // index 1 and 2 by column.
                                          if (y < h / 2) return 0;
                                          return x % 2 == 0 ? 1 : 2;
                                      },
                                      primaries()));
    const Lump grate("{grate", texture(64, 64, 255));
    SheetRenderer halfLife(wholeFile({upright}, "halflife"), screenStyle(), 600);
    SheetRenderer quake(wholeFile({grate}), screenStyle(), 600);

    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage image = drawn(halfLife, scale);
        const QRectF r = imageRect(halfLife.frame(upright.id()));
        // Red 10 points below the image's top shows the texture is drawn upright, not flipped.
        EXPECT_TRUE(near(at(image, r.center().x(), r.top() + 10), red, 0));
        // Sharp: every pixel of the lower half is pure blue or pure green, none a blend.
        const qreal texel = r.width() / 16;
        for (int column = 0; column < 16; ++column) {
            const QColor expected = column % 2 == 0 ? blue : QColor(0, 255, 0);
            // Samples half a device pixel inside each texel's edges and at its centre; at scale 1
            // the offsets are 0.5, 2.625 and 4.75.
            for (const qreal offset : {0.5 / scale, texel / 2, texel - 0.5 / scale})
                EXPECT_TRUE(near(at(image, r.left() + column * texel + offset, r.bottom() - 10), expected, 0))
                    << "column " << column;
        }

        const QImage see = drawn(quake, scale);
        const QRectF g = imageRect(quake.frame(grate.id()));
        const TileStyle& style = quake.tiles().style();
        // The grate's see-through pixels show the checkerboard: dark at the corner, light one
        // square to the right.
        EXPECT_TRUE(near(at(see, g.left() + 1, g.top() + 1), style.checkerDark));
        EXPECT_TRUE(near(at(see, g.left() + style.checkerSquare + 1, g.top() + 1), style.checkerLight));
    }
}

TEST(SheetRenderer, MessageStaysWithinItsBox) {
    QImage image = canvas(400, 400);
    QPainter painter(&image);
    QString message;
    // A message of 60 repeated words, far longer than its box can show.
    for (int i = 0; i < 60; ++i)
        message += QStringLiteral("damaged ");
    SheetRenderer::drawMessage(SheetContent::damagedTitle(), message, screenStyle(), QRectF(0, 0, 400, 400),
                               painter);
    painter.end();
    EXPECT_TRUE(hasInk(image, QRectF(20, 130, 360, 48)));  // the symbol
    EXPECT_TRUE(hasInk(image, QRectF(20, 184, 360, 24)));  // the title
    EXPECT_TRUE(hasInk(image, QRectF(20, 214, 360, 60)));  // the message
    EXPECT_FALSE(hasInk(image, QRectF(0, 274, 400, 126))); // cut at 60 points
}

TEST(SheetRenderer, RealWADsAt860Points) {
    const testsupport::ScopedLocale english;
    for (const std::string file :
         {"wad2/trenchbroom_cr8_czg.wad", "wad3/trenchbroom_hl.wad", "wad2/librequake_gfx.wad"}) {
        SCOPED_TRACE(file);
        const auto content = realWAD(file);
        // GTEST_SKIP leaves the whole test, so a missing first file skips the others too.
        if (!content) GTEST_SKIP() << "shared data not found at " << sharedData("").string();
        SheetRenderer renderer(*content, screenStyle(), 860);
        EXPECT_FALSE(renderer.layout().sections().empty());
        // Draws at most 2400 points of height, which bounds the screenshot's size.
        const qreal height = std::min(renderer.layout().height(), qreal(2400));
        QImage image = canvas(860, static_cast<int>(height), 2);
        // Filled with the page colour first, so the screenshot shows the page background.
        image.fill(renderer.tiles().style().page);
        QPainter painter(&image);
        renderer.draw(QRectF(0, 0, 860, height), 2, std::nullopt, painter);
        painter.end();
        const std::string name = std::filesystem::path(file).stem().string();
        testsupport::saveScreenshot(image, "SheetRenderer-" + name + "-860");
    }
}
