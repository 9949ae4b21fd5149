/*
 * Lays out the continuous sheet in a single pass from top to bottom. The header band sits at the
 * inset. Each section with a positive count then gets a spacing, a title strip and a grid, whose
 * column count, item size and step depend on whether the section draws tiles or rows. Each Section
 * keeps its origin, step, columns and frame, so itemFrame and items can find any item or the range
 * of items meeting a rectangle by arithmetic alone, with no stored list of item rectangles.
 */
#include "TexelforgeKit/Sheets/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace texelforgekit {

namespace {

// Items per line: at least 1, also for metrics that make no sense.
std::int64_t columnCount(qreal numerator, qreal denominator) {
    // Both sides carry one extra spacing, so this counts items that each take one spacing except
    // the last. With content 500, tile side 96 and spacing 14, floor(514 / 110) = 4.
    const qreal columns = std::floor(numerator / denominator);
    // The negated comparison also catches NaN, such as 0 / 0, as well as zero and negative
    // quotients.
    if (!(columns >= 1)) return 1;
    // Capped at 2^30 so the conversion to an integer stays defined for huge or infinite quotients.
    return static_cast<std::int64_t>(std::min(columns, qreal(1 << 30)));
}

} // namespace

SheetLayout::SheetLayout(qreal width, const std::vector<std::pair<TextureCategory, std::int64_t>>& sections,
                         Metrics metrics)
    : metrics_(metrics), width_(width) {
    const Metrics& m = metrics_;
    // Kept at least 1, so a width narrower than both insets still gives positive frames and a
    // positive row width.
    const qreal content = std::max(width - 2 * m.inset, qreal(1));
    headerFrame_ = QRectF(m.inset, m.inset, content, m.headerHeight);
    // y is the bottom of everything placed so far; each section starts sectionSpacing below it.
    qreal y = m.inset + m.headerHeight;

    for (const auto& [category, count] : sections) {
        // A skipped pair leaves y unchanged, so it adds neither spacing nor title.
        if (count <= 0) continue;
        y += m.sectionSpacing;
        Section section{category, count, QRectF(m.inset, y, content, m.sectionTitleHeight), {}, {}, {},
                        1,        {}};
        section.origin = QPointF(m.inset, section.titleFrame.bottom());
        qreal verticalGap = 0;
        if (section.style() == Style::tiles) {
            section.columns = columnCount(content + m.tileSpacing, m.tileSide + m.tileSpacing);
            section.itemSize = QSizeF(m.tileSide, m.tileSide + m.labelHeight);
            section.step = QSizeF(m.tileSide + m.tileSpacing, m.tileSide + m.labelHeight + m.tileSpacing);
            verticalGap = m.tileSpacing;
        } else {
            // Rows stretch: each is at least rowMinWidth, and the leftover width is shared out.
            // With content 500, rowMinWidth 220 and rowSpacing 28, floor(528 / 248) = 2 columns,
            // each (500 - 28) / 2 = 236 wide.
            section.columns = columnCount(content + m.rowSpacing, m.rowMinWidth + m.rowSpacing);
            const qreal itemWidth = (content - m.rowSpacing * static_cast<qreal>(section.columns - 1)) /
                                    static_cast<qreal>(section.columns);
            section.itemSize = QSizeF(itemWidth, m.rowHeight);
            // Rows step down by rowHeight alone, so lines sit edge to edge and verticalGap stays
            // 0.
            section.step = QSizeF(itemWidth + m.rowSpacing, m.rowHeight);
        }
        // Ceiling division: 10 items in 4 columns give 3 lines.
        const std::int64_t lines = (count + section.columns - 1) / section.columns;
        // The vertical step includes the gap below each line, so the last line's trailing gap is
        // taken off. With the default metrics, 3 lines of tiles give 3 × 146 − 14 = 424.
        const qreal gridHeight = section.step.height() * static_cast<qreal>(lines) - verticalGap;
        section.frame = QRectF(m.inset, section.titleFrame.top(), content, m.sectionTitleHeight + gridHeight);
        y = section.titleFrame.bottom() + gridHeight;
        sections_.push_back(section);
    }
    height_ = y + m.inset;
}

SheetLayout::SheetLayout(qreal width, const std::vector<std::pair<TextureCategory, std::int64_t>>& sections)
    : SheetLayout(width, sections, Metrics()) {}

QRectF SheetLayout::Section::itemFrame(std::int64_t index) const {
    const auto column = static_cast<qreal>(index % columns);
    const auto line = static_cast<qreal>(index / columns);
    return {origin.x() + step.width() * column, origin.y() + step.height() * line, itemSize.width(),
            itemSize.height()};
}

std::pair<std::int64_t, std::int64_t> SheetLayout::Section::items(const QRectF& rect) const {
    // The negated comparisons also treat NaN coordinates as no overlap.
    if (count <= 0 || !(rect.bottom() > origin.y()) || !(rect.top() < frame.bottom())) return {0, 0};
    // A step height of zero or NaN cannot be divided by, so the whole section counts as met.
    if (!(step.height() > 0)) return {0, count};
    // Lines beyond the grid count as its last, so huge rectangles never overflow.
    const auto lines = static_cast<qreal>((count + columns - 1) / columns);
    const auto line = [&](qreal y) {
        return static_cast<std::int64_t>(
            std::clamp(std::floor((y - origin.y()) / step.height()), qreal(0), lines));
    };
    const std::int64_t first = line(rect.top());
    const std::int64_t last = line(rect.bottom());
    // Both ends are capped at count because the last line may be partial. With 10 items in 4
    // columns and last = 2, the end is min(12, 10) = 10.
    return {std::min(first * columns, count), std::min((last + 1) * columns, count)};
}

} // namespace texelforgekit
