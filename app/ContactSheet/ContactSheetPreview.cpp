/*
 * Renders the dialog's preview picture into a premultiplied RGBA bitmap in ImageBridge's colour
 * space, `pixelWidth` pixels wide, with the painter scaled so the renderers draw in points.
 * `render` chooses by format. The web page goes through SheetRenderer at a fixed 640-point width,
 * cut to the box's proportions, with a page count of 1. PDF and PNG go through SheetPageRenderer,
 * one page clamped to its range, and report that renderer's page count. If no bitmap can be made,
 * the result has no image but keeps the page count, so the caller can still correct its page.
 */
#include "ContactSheet/ContactSheetPreview.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Sheets/SheetPageRenderer.h"
#include "TexelforgeKit/Sheets/SheetRenderer.h"
#include "TexelforgeKit/Text/SystemFont.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace texelforge::ContactSheetPreview {

using texelforgekit::ContactSheetOptions;

namespace {

// An empty bitmap of the kit's kind, or none when it cannot be made.
std::optional<QImage> bitmap(int width, double height) {
    // The height is rounded to whole pixels. `!(rounded >= 1)` rejects NaN as well as zero and
    // negatives, so 0.4 rounds to 0 and gives none; heights beyond `int` are refused too.
    const double rounded = std::round(height);
    if (width < 1 || !(rounded >= 1) || rounded > std::numeric_limits<int>::max()) return std::nullopt;
    QImage image(width, static_cast<int>(rounded), QImage::Format_RGBA8888_Premultiplied);
    // A QImage is null when its pixels cannot be allocated; that counts as no bitmap.
    if (image.isNull()) return std::nullopt;
    image.setColorSpace(texelforgekit::ImageBridge::colorSpace());
    return image;
}

// Tile side in points for each size; 96 is also returned for any value outside the three
// enumerators.
qreal tileSide(ContactSheetOptions::TileSize size) {
    switch (size) {
    case ContactSheetOptions::TileSize::small:
        return 64;
    case ContactSheetOptions::TileSize::medium:
        return 96;
    case ContactSheetOptions::TileSize::large:
        return 144;
    }
    return 96;
}

Result renderWebPage(const texelforgekit::SheetContent& content, const ContactSheetOptions& options,
                     bool dark, int pixelWidth) {
    using texelforgekit::SystemFont;
    // `dark` is the dialog's appearance, not `options.dark`, because the web page follows the
    // viewer's system.
    texelforgekit::TileStyle style(dark, SystemFont::monospaced(11), SystemFont::regular(10),
                                   SystemFont::emphasized(12));
    // With tile backgrounds off, the tile background is fully transparent, so the page colour
    // shows through.
    if (!options.tileBackgrounds) style.tileBackground = QColor(0, 0, 0, 0);
    texelforgekit::SheetLayout::Metrics metrics;
    metrics.tileSide = tileSide(options.tileSize);
    // Tiles are drawn at gamma 1 by this renderer: the gamma does not change the web page.
    texelforgekit::SheetRenderer renderer(content, style, webPageWidth, metrics);

    // Pixels per point. With pixelWidth 572 (286 points at ratio 2), scale is 0.89375 and the
    // height is 640 × 404 / 286 × 0.89375 = 808 pixels, exactly the box's proportions.
    const qreal scale = pixelWidth / webPageWidth;
    auto image = bitmap(pixelWidth, scale * webPageHeight);
    if (!image) return {std::nullopt, 1};
    // Filled with the style's page colour first, so areas the renderer leaves undrawn are not
    // transparent.
    image->fill(style.page);
    {
        QPainter painter(&*image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The renderer draws in points; the scale is also passed to `draw`.
        painter.scale(scale, scale);
        renderer.draw(QRectF(0, 0, webPageWidth, webPageHeight), scale, std::nullopt, painter);
    }
    return {std::move(image), 1};
}

Result renderPage(const texelforgekit::SheetContent& content, const ContactSheetOptions& options,
                  std::int64_t page, int pixelWidth) {
    // Built with the current date and time, so the same options can render differently at another
    // time.
    const texelforgekit::SheetPageRenderer renderer(content, options, QDateTime::currentDateTime());
    const std::int64_t count = renderer.pageCount();
    const QSizeF size = renderer.pageSize();
    // The width sets the scale and the height follows the page's aspect, so the whole page fits
    // the bitmap.
    const qreal scale = pixelWidth / size.width();
    auto image = bitmap(pixelWidth, size.height() * scale);
    // The page count is still returned without a bitmap, so the dialog can pull its page back into
    // range.
    if (!image) return {std::nullopt, count};
    image->fill(renderer.tiles().style().page);
    {
        QPainter painter(&*image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(scale, scale);
        // An out-of-range page is drawn as the nearest existing page; the dialog reads the
        // returned count to correct its own page.
        renderer.draw(std::clamp<std::int64_t>(page, 0, count - 1), scale, false, painter);
    }
    return {std::move(image), count};
}

} // namespace

Result render(const texelforgekit::SheetContent& content, const ContactSheetOptions& options,
              std::int64_t page, bool dark, int pixelWidth) {
    // HTML is the only format that goes to the web-page path; PDF and PNG both draw a page.
    if (options.format == ContactSheetOptions::Format::html)
        return renderWebPage(content, options, dark, pixelWidth);
    return renderPage(content, options, page, pixelWidth);
}

} // namespace texelforge::ContactSheetPreview
