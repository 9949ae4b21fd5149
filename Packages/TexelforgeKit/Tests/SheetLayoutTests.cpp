/*
 * Tests the sheet layout computed from a width and per-category counts: a header, then one section
 * per category with items, laid out as tiles or, for the other category, as rows, with each item's
 * frame and the index range of items a rectangle overlaps. The numbers follow an inset of 22, a
 * header of 100, 8 above each section title of 28 and 22 below the last section, so a sheet with
 * no sections is 122 + 22 = 144 high.
 */
#include "TexelforgeKit/Sheets/SheetLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace texelforgekit;

namespace {

using Counts = std::vector<std::pair<TextureCategory, std::int64_t>>;

} // namespace

TEST(SheetLayout, PlacesHeaderSectionsTilesAndRows) {
    // 600 wide: content 556; tiles (556 + 14) / 110 → 5 columns; rows (556 + 28) / 248 → 2 of 264.
    const SheetLayout layout(
        600, {{TextureCategory::solid, 11}, {TextureCategory::sky, 0}, {TextureCategory::other, 3}});
    EXPECT_EQ(layout.width(), 600);
    EXPECT_EQ(layout.headerFrame(), QRectF(22, 22, 556, 100));
    ASSERT_EQ(layout.sections().size(), 2u); // the empty sky section takes no space

    const auto& tiles = layout.sections()[0];
    EXPECT_EQ(tiles.style(), SheetLayout::Style::tiles);
    EXPECT_EQ(tiles.titleFrame, QRectF(22, 130, 556, 28));
    EXPECT_EQ(tiles.origin, QPointF(22, 158));
    EXPECT_EQ(tiles.columns, 5);
    EXPECT_EQ(tiles.itemSize, QSizeF(96, 132));
    EXPECT_EQ(tiles.step, QSizeF(110, 146));
    // Eleven tiles take three lines; the eleventh sits alone at the left.
    EXPECT_EQ(tiles.frame, QRectF(22, 130, 556, 28 + 3 * 146 - 14));
    // Column 4 starts at 22 + 4 × 110 = 462.
    EXPECT_EQ(tiles.itemFrame(4), QRectF(462, 158, 96, 132));
    EXPECT_EQ(tiles.itemFrame(10), QRectF(22, 158 + 2 * 146, 96, 132));

    const auto& rows = layout.sections()[1];
    EXPECT_EQ(rows.style(), SheetLayout::Style::rows);
    // The tiles end at 130 + 28 + 3 × 146 − 14 = 582, and this title sits 8 below.
    EXPECT_EQ(rows.titleFrame, QRectF(22, 590, 556, 28));
    EXPECT_EQ(rows.columns, 2);
    // Two columns of (556 − 28) / 2 = 264, stepping by 264 + 28 = 292.
    EXPECT_EQ(rows.itemSize, QSizeF(264, 26));
    EXPECT_EQ(rows.step, QSizeF(292, 26));
    EXPECT_EQ(rows.itemFrame(2), QRectF(22, 644, 264, 26)); // rows touch
    // Three items in two columns take two lines: 28 + 2 × 26 = 80.
    EXPECT_EQ(rows.frame, QRectF(22, 590, 556, 80));
    EXPECT_EQ(layout.height(), 692);
}

TEST(SheetLayout, EdgeWidthsAndSections) {
    struct Case {
        const char* what;
        qreal width;
        Counts counts;
        qreal height;
        std::vector<std::int64_t> columns;
    };
    // Counts of zero or below give no section and add no height.
    const Case cases[] = {
        {"no sections", 600, {}, 144, {}},
        {"only empty sections", 600, {{TextureCategory::solid, 0}, {TextureCategory::liquid, -2}}, 144, {}},
        // Content width 1: one column everywhere, tiles sticking out to the right.
        {"twice the inset",
         44,
         {{TextureCategory::solid, 2}, {TextureCategory::other, 2}},
         122 + 8 + 28 + 278 + 8 + 28 + 52 + 22,
         {1, 1}},
        {"narrower still", 10, {{TextureCategory::solid, 1}}, 122 + 8 + 28 + 132 + 22, {1}},
        // The category other is laid out in rows even alone.
        {"other alone", 600, {{TextureCategory::other, 5}}, 122 + 8 + 28 + 3 * 26 + 22, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetLayout layout(c.width, c.counts);
        EXPECT_EQ(layout.height(), c.height);
        ASSERT_EQ(layout.sections().size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(layout.sections()[i].columns, c.columns[i]);
    }
    // The header shrinks to width 1, but a tile keeps its full 96.
    const SheetLayout narrow(44, {{TextureCategory::solid, 1}});
    EXPECT_EQ(narrow.headerFrame().width(), 1);
    EXPECT_EQ(narrow.sections()[0].itemFrame(0).width(), 96);
}

TEST(SheetLayout, ItemsInARectangle) {
    const SheetLayout layout(600, {{TextureCategory::solid, 11}, {TextureCategory::other, 3}});
    const auto& tiles = layout.sections()[0]; // lines at 158, 304, 450; frame bottom 582
    const auto& rows = layout.sections()[1];
    using Range = std::pair<std::int64_t, std::int64_t>;
    struct Case {
        const char* what;
        QRectF rect;
        Range tiles;
        Range rows;
    };
    // A quarter of the largest value keeps 2 × huge and the rectangle's right and bottom edges
    // finite.
    const qreal huge = std::numeric_limits<qreal>::max() / 4;
    // Each range is half open, first index to one past the last. A line reaches from its top to
    // the next line's top, so a rectangle in the gap below a line still returns that line, while a
    // rectangle ending exactly at a line's top leaves it out.
    const Case cases[] = {
        {"in the header", {0, 0, 600, 120}, {0, 0}, {0, 0}},
        {"ends at the first line's top", {0, 0, 600, 158}, {0, 0}, {0, 0}},
        {"just into the first line", {0, 0, 600, 158.5}, {0, 5}, {0, 0}},
        {"a line whose top is the bottom", {0, 200, 600, 104}, {0, 10}, {0, 0}},
        {"the gap below a line", {0, 292, 600, 10}, {0, 5}, {0, 0}},
        {"the second line alone", {0, 304, 600, 1}, {5, 10}, {0, 0}},
        {"the last line", {0, 500, 600, 20}, {10, 11}, {0, 0}},
        {"in the rows", {0, 600, 600, 30}, {0, 0}, {0, 2}},
        {"the whole sheet", {0, 0, 600, 692}, {0, 11}, {0, 3}},
        {"far beyond", {-huge, -huge, 2 * huge, 2 * huge}, {0, 11}, {0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tiles.items(c.rect), c.tiles);
        EXPECT_EQ(rows.items(c.rect), c.rows);
    }
}
