/*
 * Lays out and paints texture tiles, list rows and section titles with a QPainter. geometry places
 * a tile's square, fitted image rectangle and labels from the tile's width. pixelsNeeded turns the
 * same fitted rectangle into device pixels, tileLevel asks TextureRendering for a mip level from
 * them, and tileImage renders that level and may scale it down. drawTile then paints the
 * background, checkerboard, image, warning mark and labels in that order, so each later part lies
 * over the earlier ones. Layout and pixel counts share fittedRect, so the pixels rendered match
 * the rectangle drawn.
 */
#include "TexelforgeKit/Tiles/TileRenderer.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace texelforgekit {

using radidu::MipTexture;
using radidu::SurfaceKind;

namespace {

// Halves away from zero, so a tile looks the same on every page and screen.
qreal rounded(qreal value) {
    // std::round takes halves away from zero: 2.5 becomes 3 and −2.5 becomes −3.
    return std::round(value);
}

} // namespace

TileRenderer::TileRenderer(TextureRendering rendering, TileStyle style)
    : rendering_(std::move(rendering)), style_(std::move(style)) {}

// The scale s is the smaller of the two ratios, so the texture fits both ways and keeps its
// aspect. For example, a 100×80 area at (0,0) and a 64×32 texture give s = min(1.5625, 2.5) =
// 1.5625. That makes a 100×50 rectangle, centred on (50,40) at origin (0,15).
QRectF TileRenderer::fittedRect(const QRectF& area, std::int64_t width, std::int64_t height) {
    // A side of zero or less on the texture or the area gives an empty rectangle, which drawTile
    // reads as nothing to draw.
    if (width <= 0 || height <= 0 || area.width() <= 0 || area.height() <= 0) return {};
    const qreal w = static_cast<qreal>(width);
    const qreal h = static_cast<qreal>(height);
    const qreal s = std::min(area.width() / w, area.height() / h);
    const qreal fittedWidth = rounded(s * w);
    const qreal fittedHeight = rounded(s * h);
    return {rounded(area.center().x() - fittedWidth / 2), rounded(area.center().y() - fittedHeight / 2),
            fittedWidth, fittedHeight};
}

TileRenderer::TileGeometry TileRenderer::geometry(const QRectF& rect, std::int64_t width,
                                                  std::int64_t height) const {
    TileGeometry g;
    // Only the width is read: the square is W×W whatever the rectangle's height, and the labels go
    // below it.
    const qreal side = rect.width();
    g.square = QRectF(rect.left(), rect.top(), side, side);
    const qreal inset = style_.imageInset;
    g.imageArea = g.square.adjusted(inset, inset, -inset, -inset);
    g.imageRect = fittedRect(g.imageArea, width, height);
    // The label reaches 4 points past the square on each side, so a name gets a little more room
    // than the tile.
    g.nameLabel =
        QRectF(rect.left() - 4, g.square.bottom() + style_.labelGap, side + 8, style_.nameLineHeight);
    g.detailLabel = g.nameLabel.translated(0, style_.detailOffset);
    return g;
}

// Only the fitted size matters, so the square is placed at the origin. For example, side 76 with
// inset 6 and a 64×32 texture gives a 64×64 area and a 64×32 fit; at scale 2 that needs 128×64
// pixels.
TileRenderer::PixelNeed TileRenderer::pixelsNeeded(const MipTexture& texture, qreal side, qreal scale) const {
    const qreal inset = style_.imageInset;
    const QRectF area(inset, inset, side - 2 * inset, side - 2 * inset);
    const QRectF fitted = fittedRect(area, texture.width(), texture.height());
    return {static_cast<std::int64_t>(rounded(scale * fitted.width())),
            static_cast<std::int64_t>(rounded(scale * fitted.height()))};
}

std::int64_t TileRenderer::tileLevel(const MipTexture& texture, SurfaceKind kind, qreal side,
                                     qreal scale) const {
    const PixelNeed need = pixelsNeeded(texture, side, scale);
    // The need is already in device pixels, so it is passed with a scale of 1.0.
    return rendering_.previewLevel(texture, kind, std::max(need.width, need.height), 1.0);
}

std::optional<QImage> TileRenderer::tileImage(const MipTexture& texture, SurfaceKind kind, qreal side,
                                              qreal scale, bool exact) const {
    auto image = rendering_.image(texture, kind, tileLevel(texture, kind, side, scale));
    // When rendering failed, or exact is off, the mip image is returned unchanged.
    if (!image || !exact) return image;
    const PixelNeed need = pixelsNeeded(texture, side, scale);
    // Only the width is compared. The image is scaled only when it is wider than needed, the need
    // is at least one pixel each way and the height fits in an int.
    if (image->width() <= need.width || need.width < 1 || need.height < 1 ||
        need.height > std::numeric_limits<int>::max())
        return image;
    const int width = static_cast<int>(need.width);
    const int height = static_cast<int>(need.height);
    QImage scaled(width, height, QImage::Format_RGBA8888_Premultiplied);
    // If the image cannot be allocated, the unscaled mip image is returned instead.
    if (scaled.isNull()) return image;
    // The scaled copy takes ImageBridge's colour space, so its pixels read the same as the
    // source's.
    scaled.setColorSpace(ImageBridge::colorSpace());
    // A new QImage holds uninitialised pixels, and the source may have see-through pixels, so the
    // copy is cleared first.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0, 0, width, height), *image);
    painter.end();
    return scaled;
}

void TileRenderer::drawTile(const MipTexture& texture, SurfaceKind kind, const QString& name,
                            const QString& detail, bool flagged, const QRectF& rect, qreal scale,
                            QPainter& painter) const {
    // With exact off, the mip image is not resized here; drawImage below draws it without
    // smoothing, so texels stay sharp.
    const auto image = tileImage(texture, kind, rect.width(), scale, false);
    // The checkerboard is drawn for any kind that has at least one transparent index.
    const bool seeThrough = !rendering_.transparentIndices(kind).empty();
    drawTile(image, texture.width(), texture.height(), seeThrough, name, detail, flagged, rect, painter);
}

void TileRenderer::drawTile(const std::optional<QImage>& image, std::int64_t width, std::int64_t height,
                            bool seeThrough, const QString& name, const QString& detail, bool flagged,
                            const QRectF& rect, QPainter& painter) const {
    const TileGeometry g = geometry(rect, width, height);

    // save and restore keep antialiasing to the rounded background, so the image is drawn without
    // it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath background;
    background.setFillRule(Qt::WindingFill);
    background.addRoundedRect(g.square, style_.cornerRadius, style_.cornerRadius);
    painter.fillPath(background, style_.tileBackground);
    painter.restore();

    // A texture without a size gives an empty imageRect, so the tile shows only its background,
    // mark and labels.
    if (!g.imageRect.isEmpty()) {
        // The checkerboard goes first so it shows through the image's transparent pixels.
        if (seeThrough) drawCheckerboard(g.imageRect, painter);
        if (image) drawImage(*image, g.imageRect, painter, false);
    }
    // The point sits 4 points in from the square's top-right corner, and the disc hangs left and
    // down from it.
    if (flagged) drawWarningMark(QPointF(g.square.right() - 4, g.square.top() + 4), painter);
    drawText(name, style_.nameFont, style_.name, g.nameLabel, Alignment::center, painter);
    drawText(detail, style_.detailFont, style_.secondary, g.detailLabel, Alignment::center, painter);
}

void TileRenderer::drawRow(const QString& name, const QString& detail, const QRectF& rect,
                           QPainter& painter) const {
    // A 2-point inset on each side; the name and the detail share one rectangle, aligned left and
    // right.
    const QRectF text = rect.adjusted(2, 0, -2, 0);
    drawText(name, style_.nameFont, style_.name, text, Alignment::left, painter);
    drawText(detail, style_.detailFont, style_.secondary, text, Alignment::right, painter);
    // A half-point line at the bottom, inside the rectangle.
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 0.5, rect.width(), 0.5), style_.separator);
}

QString TileRenderer::sectionTitleText(const QString& title, std::int64_t count) {
    // Builds the same text that drawSectionTitle draws, with the default QLocale's digit grouping.
    return title + QStringLiteral("  ") + QLocale().toString(static_cast<qlonglong>(count));
}

void TileRenderer::drawSectionTitle(const QString& title, std::int64_t count, const QRectF& rect,
                                    QPainter& painter) const {
    // Two runs let the count use its own font beside the title.
    const std::vector<Typesetter::Run> runs = {
        {title + QStringLiteral("  "), style_.titleFont},
        {QLocale().toString(static_cast<qlonglong>(count)), style_.sectionCountFont}};
    Typesetter::drawLine(painter, runs, style_.secondary, rect, Alignment::left);
}

void TileRenderer::drawCheckerboard(const QRectF& rect, QPainter& painter) const {
    painter.save();
    // Clipping cuts the whole squares drawn below at the rectangle's right and bottom edges.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, style_.checkerLight);
    const qreal square = style_.checkerSquare;
    // A side of zero or less skips the pattern and leaves the light fill; it also keeps the
    // divisions below from running away.
    if (square > 0) {
        // For example, a 20×12 rectangle with 8-point squares gives 2 rows and 3 columns; the clip
        // trims the last row and column.
        const auto rows = static_cast<std::int64_t>(std::ceil(rect.height() / square));
        const auto columns = static_cast<std::int64_t>(std::ceil(rect.width() / square));
        for (std::int64_t i = 0; i < rows; ++i) {
            for (std::int64_t j = 0; j < columns; ++j) {
                // A square is dark only when i + j is even, so the top-left square (0,0) is dark.
                if ((i + j) % 2 != 0) continue;
                painter.fillRect(QRectF(rect.left() + static_cast<qreal>(j) * square,
                                        rect.top() + static_cast<qreal>(i) * square, square, square),
                                 style_.checkerDark);
            }
        }
    }
    painter.restore();
}

void TileRenderer::drawWarningMark(const QPointF& point, QPainter& painter) const {
    // The disc is 18 points wide, to the left of the point and below it.
    const QRectF disc(point.x() - 18, point.y(), 18, 18);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style_.warning);
    painter.drawEllipse(disc);
    painter.restore();
    // The "!" is drawn after restore, centred on the same disc.
    drawText(QStringLiteral("!"), SystemFont::emphasized(12), QColor::fromRgbF(1, 1, 1, 1), disc,
             Alignment::center, painter);
}

void TileRenderer::drawText(const QString& text, const QFont& font, const QColor& color, const QRectF& rect,
                            Alignment alignment, QPainter& painter) const {
    Typesetter::drawLine(painter, text, font, color, rect, alignment);
}

// With smooth false the transform hint is off, so scaling keeps hard pixel edges.
void TileRenderer::drawImage(const QImage& image, const QRectF& rect, QPainter& painter, bool smooth) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(rect, image);
    painter.restore();
}

} // namespace texelforgekit
