/*
 * Checks SheetPages, which places section titles and fixed-size tiles onto pages of a given paper
 * size. A SheetPages is built from the paper size in points, the tile count of each section, a
 * third argument left empty here, and whether headers and footers are shown. The tests then read
 * the columns, the bottom limit, and each page's header, running header, footer, titles and item
 * frames, and compare per-page tile counts through itemsPerPage.
 */
#include "TexelforgeKit/Sheets/SheetPages.h"

#include <gtest/gtest.h>

using namespace texelforgekit;

namespace {

const QSizeF a4(595, 842);
const QSizeF usLetter(612, 792);

// Gives the number of tiles on each page in order, so a whole pagination can be compared at once.
std::vector<std::int64_t> itemsPerPage(const SheetPages& pages) {
    std::vector<std::int64_t> counts;
    for (const auto& page : pages.pages())
        counts.push_back(static_cast<std::int64_t>(page.items.size()));
    return counts;
}

} // namespace

TEST(SheetPages, PaperGeometry) {
    struct Case {
        const char* what;
        QSizeF size;
        std::int64_t columns;
        qreal step, footerTop, limit;
    };
    // On A4, 527 usable points hold 6 tiles of 68 with a step of (527 − 68) / 5 = 91.8; on Letter,
    // 544 points hold 7 with a step of 476 / 6. The footer top is the height minus 34, and the
    // limit is 10 points above it.
    const Case cases[] = {
        {"A4", a4, 6, 91.8, 808, 798},
        {"US Letter", usLetter, 7, 476.0 / 6, 758, 748},
        // Narrower than a tile: one column at the left margin.
        {"narrow", {100, 842}, 1, 0, 808, 798},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetPages pages(c.size, {8}, {}, true);
        EXPECT_EQ(pages.columns(), c.columns);
        EXPECT_NEAR(pages.columnStep(), c.step, 1e-9);
        EXPECT_EQ(pages.footer().top(), c.footerTop);
        EXPECT_EQ(pages.bottomLimit(), c.limit);
        EXPECT_EQ(pages.pages()[0].items[0].frame.left(), 34);
    }
    // With one column, the second tile also starts at the margin, on the next line.
    EXPECT_EQ(SheetPages({100, 842}, {2}, {}, true).pages()[0].items[1].frame.left(), 34);
}

TEST(SheetPages, ASectionOverThreePagesIsTitledOnEach) {
    // 36 + 42 + 42 fills three pages exactly.
    const SheetPages pages(a4, {36 + 42 + 42}, {}, true);
    ASSERT_EQ(pages.pages().size(), 3u);
    EXPECT_EQ(itemsPerPage(pages), (std::vector<std::int64_t>{36, 42, 42}));

    const auto& first = pages.pages()[0];
    EXPECT_EQ(first.header, QRectF(34, 34, 527, 60));
    EXPECT_EQ(first.runningHeader, std::nullopt);
    EXPECT_EQ(first.footer, QRectF(34, 808, 527, 14));
    EXPECT_EQ(first.titles, (std::vector<SheetPages::Title>{{0, false, QRectF(34, 104, 527, 22)}}));
    // Tiles are 68 × 92 and lines are 103 apart: items[7] opens the second line at 126 + 103 =
    // 229, and items[35] opens the sixth at 126 + 5 × 103 = 641.
    EXPECT_EQ(first.items[0].frame, QRectF(34, 126, 68, 92));
    EXPECT_EQ(first.items[7], (SheetPages::Item{0, 7, QRectF(34 + 91.8, 229, 68, 92)}));
    EXPECT_EQ(first.items[35].frame.top(), 641);

    for (std::size_t p = 1; p < 3; ++p) {
        const auto& page = pages.pages()[p];
        SCOPED_TRACE(p);
        EXPECT_EQ(page.header, std::nullopt);
        // Later pages have a running header at 34 to 48, a title at 56 and tiles from 78; seven
        // lines end with a top of 78 + 6 × 103 = 696, whose bottom at 788 is within the limit of
        // 798.
        EXPECT_EQ(page.runningHeader, QRectF(34, 34, 527, 14));
        EXPECT_EQ(page.titles, (std::vector<SheetPages::Title>{{0, true, QRectF(34, 56, 527, 22)}}));
        EXPECT_EQ(page.items.front().index, 36 + 42 * static_cast<std::int64_t>(p - 1));
        EXPECT_EQ(page.items.back().frame.top(), 696);
    }
}

TEST(SheetPages, TitlesStayWithALineOfTiles) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> counts;
        std::vector<std::int64_t> items;
        std::vector<std::size_t> titles;
    };
    const Case cases[] = {
        {"a section that fills the page exactly", {36}, {36}, {1}},
        // After 36 the position is 750: a title and a line need up to 864, past 798.
        {"the next title goes on", {36, 1}, {36, 1}, {1, 1}},
        // After 30 (five lines) the position is 647: 647 + 22 + 92 = 761 fits.
        {"room for a title and one line", {30, 20}, {36, 14}, {2, 1}},
        {"empty sections take no space", {0, 3, 0}, {3}, {1}},
        {"no sections", {}, {0}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetPages pages(a4, c.counts, {}, true);
        EXPECT_EQ(itemsPerPage(pages), c.items);
        std::vector<std::size_t> titles;
        for (const auto& page : pages.pages())
            titles.push_back(page.titles.size());
        EXPECT_EQ(titles, c.titles);
        // Even a sheet with no tiles gets a first page with its header.
        EXPECT_TRUE(pages.pages()[0].header.has_value());
    }
    const SheetPages two(a4, {30, 20}, {}, true);
    // Section 1 gets its title and one line of 6 tiles on page 1; its other 14 tiles move to page
    // 2 under a continued title.
    EXPECT_EQ(two.pages()[0].titles[1], (SheetPages::Title{1, false, QRectF(34, 647, 527, 22)}));
    EXPECT_EQ(two.pages()[1].titles[0].continued, true);
}

TEST(SheetPages, WithoutHeadersAndFootersLaterPagesStartAtTheMargin) {
    // 79 = 36 + 42 + 1.
    const SheetPages pages(a4, {36 + 42 + 1}, {}, false);
    ASSERT_EQ(pages.pages().size(), 3u);
    EXPECT_EQ(itemsPerPage(pages), (std::vector<std::int64_t>{36, 42, 1}));
    EXPECT_TRUE(pages.pages()[0].header.has_value());
    for (std::size_t p = 1; p < 3; ++p) {
        EXPECT_EQ(pages.pages()[p].runningHeader, std::nullopt);
        // Without a running header, a later page's first title starts at the top margin.
        EXPECT_EQ(pages.pages()[p].titles[0].frame.top(), 34);
        EXPECT_EQ(pages.pages()[p].footer, QRectF(34, 808, 527, 14));
    }
    EXPECT_EQ(pages.pages()[1].items.back().frame.top(), 674); // the footer's room is kept
}

TEST(SheetPages, APageTooShortForOneLineStillTakesATitleAndALine) {
    // Bottom limit 106, below the first line's top: every page gets one title and one line.
    const SheetPages pages({200, 150}, {3}, {}, true);
    EXPECT_EQ(pages.columns(), 1);
    EXPECT_EQ(itemsPerPage(pages), (std::vector<std::int64_t>{1, 1, 1}));
    for (const auto& page : pages.pages())
        EXPECT_EQ(page.titles.size(), 1u);
    EXPECT_EQ(pages.pages()[2].items[0].index, 2);
}
