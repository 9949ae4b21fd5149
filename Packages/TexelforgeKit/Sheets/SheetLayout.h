#pragma once
// Where the parts of a continuous texture sheet go at a given width: a header band, then per section a
// title line and a grid of tiles (or, for lumps that are no textures, of text rows). Pure geometry over
// categories and counts, in points, origin at the top left, y down. A value; throws nothing.

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <utility>
#include <vector>

namespace texelforgekit {

class SheetLayout {
public:
    struct Metrics {
        qreal inset = 22;
        qreal headerHeight = 100;
        qreal sectionTitleHeight = 28;
        qreal sectionSpacing = 8;
        qreal tileSide = 96;
        qreal labelHeight = 36;
        qreal tileSpacing = 14;
        qreal rowHeight = 26;
        qreal rowMinWidth = 220;
        qreal rowSpacing = 28;

        // (tileSide, tileSide + labelHeight).
        QSizeF tileSize() const { return {tileSide, tileSide + labelHeight}; }

        bool operator==(const Metrics&) const = default;
    };

    enum class Style { tiles, rows };

    struct Section {
        TextureCategory category;
        std::int64_t count = 0;
        QRectF titleFrame;
        QPointF origin; // top left of the first item
        QSizeF itemSize;
        QSizeF step; // from one item to the next across and down
        std::int64_t columns = 1;
        QRectF frame; // title and grid together

        // Rows for the category other, tiles for all others.
        Style style() const { return category == TextureCategory::other ? Style::rows : Style::tiles; }
        // Items fill a line from the left, then the next line.
        QRectF itemFrame(std::int64_t index) const;
        // The half-open range of items whose lines meet the rectangle, partly covered lines and the gaps
        // between them included; (0, 0) when none.
        std::pair<std::int64_t, std::int64_t> items(const QRectF& rect) const;

        bool operator==(const Section&) const = default;
    };

    // Pairs with a count of 0 or less get no section and take no space.
    SheetLayout(qreal width, const std::vector<std::pair<TextureCategory, std::int64_t>>& sections,
                Metrics metrics);
    // With the default metrics.
    SheetLayout(qreal width, const std::vector<std::pair<TextureCategory, std::int64_t>>& sections);

    const Metrics& metrics() const { return metrics_; }
    // As passed, before the insets are taken off.
    qreal width() const { return width_; }
    const QRectF& headerFrame() const { return headerFrame_; }
    const std::vector<Section>& sections() const { return sections_; }
    qreal height() const { return height_; }

    bool operator==(const SheetLayout&) const = default;

private:
    Metrics metrics_;
    qreal width_ = 0;
    QRectF headerFrame_;
    std::vector<Section> sections_;
    qreal height_ = 0;
};

} // namespace texelforgekit
