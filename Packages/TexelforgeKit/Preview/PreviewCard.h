#pragma once
// The compact card a narrow file-manager preview shows instead of a sheet: the WAD's icon made of its
// textures, the file name, texture count and file size, format and game, the counts per category and a
// warning badge when textures need attention. Decides when the card is used, lays it out for a rectangle
// and draws it top-down in points, without a background. Throws nothing.

#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Tiles/TileRenderer.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace texelforgekit {

class PreviewCard {
public:
    PreviewCard() = delete;

    static constexpr qreal maximumWidth = 480;

    struct Layout {
        QRectF icon;
        QRectF name;
        QRectF countAndSize;
        QRectF formatAndGame;
        QRectF categories;
        std::optional<QRectF> mark; // only when textures need attention

        bool operator==(const Layout&) const = default;
    };

    // Narrower than maximumWidth.
    static bool isCompact(qreal width);

    static Layout layout(const SheetContent& content, const QRectF& rect, const TileStyle& style);
    // The geometry itself, given the category paragraph's height and, with an attention text, the
    // badge text's line width.
    static Layout layout(const QRectF& rect, qreal categoriesHeight, std::optional<qreal> markTextWidth);

    // `scale` is device pixels per point; the fallback icon stands in when no texture suits an icon.
    static void draw(const SheetContent& content, const QRectF& rect, const TileRenderer& tiles, qreal scale,
                     const std::optional<QImage>& fallbackIcon, QPainter& painter);

    // The count of each section, a count never parted from its word, joined by " · ".
    static QString categoryText(const SheetContent& content);
    // The wrapped text's height rounded up to a whole point, plus 2.
    static qreal textHeight(const QString& text, const QFont& font, qreal width);
    // "⚠︎ " and the attention text; none when nothing needs attention.
    static std::optional<QString> markText(const SheetContent& content);
};

} // namespace texelforgekit
