#pragma once
// Draws the pieces every texture sheet is made of: a texture tile (rounded square, the texture fitted
// inside, a checkerboard behind see-through pixels, a warning mark on flagged textures, name and detail
// below), a list row, a section title with its count, plain text lines and images. The painter draws
// top-down in points; `scale` is device pixels per point. A value that several threads may use at once;
// throws nothing.

#include "TexelforgeKit/Rendering/TextureRendering.h"
#include "TexelforgeKit/Text/Typesetter.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/MipTexture.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;

namespace texelforgekit {

class TileRenderer {
public:
    using Alignment = Typesetter::Alignment;

    // Where the parts of a tile go, for a tile rectangle r of width W.
    struct TileGeometry {
        QRectF square;      // (r.x, r.y, W, W)
        QRectF imageArea;   // the square inset by imageInset
        QRectF imageRect;   // the texture fitted into the image area, whole points; empty without a size
        QRectF nameLabel;   // (r.x − 4, square bottom + labelGap, W + 8, nameLineHeight)
        QRectF detailLabel; // the name label moved down by detailOffset

        bool operator==(const TileGeometry&) const = default;
    };

    TileRenderer(TextureRendering rendering, TileStyle style);

    const TextureRendering& rendering() const { return rendering_; }
    const TileStyle& style() const { return style_; }

    // Renders the smallest adequate mip level and draws the tile.
    void drawTile(const radidu::MipTexture& texture, radidu::SurfaceKind kind, const QString& name,
                  const QString& detail, bool flagged, const QRectF& rect, qreal scale,
                  QPainter& painter) const;
    // Draws a tile from an image rendered earlier; without an image the tile is drawn empty. width and
    // height are the texture's level-0 size.
    void drawTile(const std::optional<QImage>& image, std::int64_t width, std::int64_t height,
                  bool seeThrough, const QString& name, const QString& detail, bool flagged,
                  const QRectF& rect, QPainter& painter) const;
    // The image a tile of this side shows; with `exact`, an image wider than the pixels the tile needs is
    // scaled smoothly down to exactly those pixels.
    std::optional<QImage> tileImage(const radidu::MipTexture& texture, radidu::SurfaceKind kind, qreal side,
                                    qreal scale, bool exact) const;

    // The name on the left, the detail on the right, a hairline separator along the bottom.
    void drawRow(const QString& name, const QString& detail, const QRectF& rect, QPainter& painter) const;
    // The title, two spaces and the count in the current locale's grouping, never truncated.
    void drawSectionTitle(const QString& title, std::int64_t count, const QRectF& rect,
                          QPainter& painter) const;
    // The top-left square is dark; squares at the right and bottom are cut at the rectangle.
    void drawCheckerboard(const QRectF& rect, QPainter& painter) const;
    // A warning-coloured disc of 18 points with a white "!", its top-right corner at the point.
    void drawWarningMark(const QPointF& point, QPainter& painter) const;
    // One line, truncated at the end with "…", centred vertically on the rectangle.
    void drawText(const QString& text, const QFont& font, const QColor& color, const QRectF& rect,
                  Alignment alignment, QPainter& painter) const;
    // Sharp pixels unless smooth.
    static void drawImage(const QImage& image, const QRectF& rect, QPainter& painter, bool smooth);

    TileGeometry geometry(const QRectF& rect, std::int64_t width, std::int64_t height) const;
    // The texture fitted into the area, scaled up or down, sides and origin rounded to whole points; empty
    // for a texture without pixels.
    static QRectF fittedRect(const QRectF& area, std::int64_t width, std::int64_t height);
    // The mip level a tile of this side draws at this scale: level 0 for kinds with a see-through index,
    // else the smallest level whose larger side still has the pixels the fitted image needs.
    std::int64_t tileLevel(const radidu::MipTexture& texture, radidu::SurfaceKind kind, qreal side,
                           qreal scale) const;
    // The section title's text: title, two spaces, the grouped count.
    static QString sectionTitleText(const QString& title, std::int64_t count);

private:
    struct PixelNeed {
        std::int64_t width = 0;
        std::int64_t height = 0;
    };
    PixelNeed pixelsNeeded(const radidu::MipTexture& texture, qreal side, qreal scale) const;

    TextureRendering rendering_;
    TileStyle style_;
};

} // namespace texelforgekit
