#pragma once
// The pagination of a contact sheet: for a page size, the number of textures in each section and the
// metrics of a tile size, how many pages there are and where each page's header, running header, footer,
// section titles and tiles go. A title always keeps at least one line of tiles below it; a section that
// goes on to a later page is titled again there. Pure geometry in points, origin at the page's top left,
// y down. A value; throws nothing.

#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace texelforgekit {

class SheetPages {
public:
    struct Metrics {
        qreal margin = 34;
        qreal headerHeight = 60;
        qreal headerSpacing = 10;
        qreal runningHeaderHeight = 14;
        qreal runningHeaderSpacing = 8;
        qreal footerHeight = 14;
        qreal footerBottom = 20;
        qreal footerSpacing = 10;
        qreal sectionTitleHeight = 22;
        qreal sectionSpacing = 6;
        qreal tileSide = 68;
        qreal labelHeight = 24;
        qreal tileSpacing = 11;

        // (tileSide, tileSide + labelHeight).
        QSizeF tileSize() const { return {tileSide, tileSide + labelHeight}; }

        bool operator==(const Metrics&) const = default;
    };

    struct Title {
        std::int64_t section = 0;
        bool continued = false; // the section began on an earlier page
        QRectF frame;

        bool operator==(const Title&) const = default;
    };

    struct Item {
        std::int64_t section = 0;
        std::int64_t index = 0; // within its section
        QRectF frame;

        bool operator==(const Item&) const = default;
    };

    struct Page {
        std::optional<QRectF> header;        // the first page only
        std::optional<QRectF> runningHeader; // later pages, with headers and footers on
        QRectF footer;                       // every page
        std::vector<Title> titles;
        std::vector<Item> items;

        bool operator==(const Page&) const = default;
    };

    // Sections with a count of 0 or less take no space; there is always at least one page.
    SheetPages(QSizeF size, const std::vector<std::int64_t>& counts, Metrics metrics, bool headerAndFooter);

    const QSizeF& size() const { return size_; }
    const Metrics& metrics() const { return metrics_; }
    // Tiles per line, the same on every page.
    std::int64_t columns() const { return columns_; }
    // The distance between the left edges of neighbouring columns; 0 for one column.
    qreal columnStep() const { return columnStep_; }
    const std::vector<Page>& pages() const { return pages_; }

    // Nothing may reach below this but the first line of an otherwise empty page.
    qreal bottomLimit() const;
    // The same rectangle on every page.
    QRectF footer() const;

    bool operator==(const SheetPages&) const = default;

private:
    QSizeF size_;
    Metrics metrics_;
    std::int64_t columns_ = 1;
    qreal columnStep_ = 0;
    std::vector<Page> pages_;
};

} // namespace texelforgekit
