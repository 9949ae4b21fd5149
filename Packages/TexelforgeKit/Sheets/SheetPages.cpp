/*
 * Paginates a contact sheet in a single pass. The column count and column step are fixed once from
 * the content width. A y cursor then walks down each page, placing section titles and full lines
 * of tiles. When the next line would pass bottomLimit, the `close` lambda finishes the page: it
 * adds the header or running header and the footer, then starts the next page at laterTop. The
 * outer loop then titles the section again, marked continued.
 */
#include "TexelforgeKit/Sheets/SheetPages.h"

#include <algorithm>
#include <cmath>

namespace texelforgekit {

namespace {

qreal contentWidth(const QSizeF& size, const SheetPages::Metrics& m) {
    // At least 1 point, so a tiny paper or huge margins still give a positive width.
    return std::max(size.width() - 2 * m.margin, qreal(1));
}

} // namespace

QRectF SheetPages::footer() const {
    const Metrics& m = metrics_;
    // footerBottom above the page's bottom edge, with the same rectangle on every page.
    return {m.margin, size_.height() - m.footerBottom - m.footerHeight, contentWidth(size_, m),
            m.footerHeight};
}

qreal SheetPages::bottomLimit() const {
    return footer().top() - metrics_.footerSpacing;
}

SheetPages::SheetPages(QSizeF size, const std::vector<std::int64_t>& counts, Metrics metrics,
                       bool headerAndFooter)
    : size_(size), metrics_(metrics) {
    const Metrics& m = metrics_;
    const qreal width = contentWidth(size_, m);
    // With a width of 500, tile side 68 and spacing 11, floor(511 / 79) = 6 columns.
    const qreal columns = std::floor((width + m.tileSpacing) / (m.tileSide + m.tileSpacing));
    columns_ = columns >= 1 ? static_cast<std::int64_t>(std::min(columns, qreal(1 << 30))) : 1;
    // Spreads the columns over the whole width, so the last tile ends flush with the right margin.
    // With width 500 and 6 columns, (500 − 68) / 5 = 86.4.
    columnStep_ = columns_ > 1 ? (width - m.tileSide) / static_cast<qreal>(columns_ - 1) : 0;

    const qreal itemHeight = m.tileSide + m.labelHeight;
    const qreal lineStep = itemHeight + m.tileSpacing;
    const qreal limit = bottomLimit();
    // Pages after the first start below the margin, plus the running header and its spacing when
    // those are on.
    const qreal laterTop = m.margin + (headerAndFooter ? m.runningHeaderHeight + m.runningHeaderSpacing : 0);

    Page page;
    qreal y = m.margin + m.headerHeight + m.headerSpacing;
    // The first page closed gets the header because pages_ is still empty then. y is reset only
    // after the page has been pushed.
    const auto close = [&] {
        if (pages_.empty())
            page.header = QRectF(m.margin, m.margin, width, m.headerHeight);
        else if (headerAndFooter)
            page.runningHeader = QRectF(m.margin, m.margin, width, m.runningHeaderHeight);
        page.footer = footer();
        pages_.push_back(std::move(page));
        page = Page();
        y = laterTop;
    };
    const auto holdsAnything = [&] { return !page.titles.empty() || !page.items.empty(); };

    for (std::size_t s = 0; s < counts.size(); ++s) {
        const std::int64_t n = counts[s];
        if (n <= 0) continue;
        const auto section = static_cast<std::int64_t>(s);
        std::int64_t first = 0;
        while (first < n) {
            // A title never stays alone at the bottom: it goes on with at least one line.
            if (y + m.sectionTitleHeight + itemHeight > limit && holdsAnything()) close();
            // continued is set whenever the section resumes after its first item, i.e. on a page
            // after a break.
            page.titles.push_back({section, first > 0, QRectF(m.margin, y, width, m.sectionTitleHeight)});
            y += m.sectionTitleHeight;
            while (true) {
                const std::int64_t end = std::min(first + columns_, n);
                for (std::int64_t k = 0; first + k < end; ++k)
                    page.items.push_back(
                        {section, first + k,
                         QRectF(m.margin + columnStep_ * static_cast<qreal>(k), y, m.tileSide, itemHeight)});
                first = end;
                y += lineStep;
                if (first >= n) {
                    // A finished section adds sectionSpacing on top of the last line's trailing
                    // tileSpacing.
                    y += m.sectionSpacing;
                    break;
                }
                // If the next line would not fit, the page is closed and the outer loop titles the
                // section again on the new page.
                if (y + itemHeight > limit) {
                    close();
                    break;
                }
            }
        }
    }
    // When every count is 0 or less, this still closes one page holding only the header and
    // footer.
    if (holdsAnything() || pages_.empty()) close();
}

} // namespace texelforgekit
