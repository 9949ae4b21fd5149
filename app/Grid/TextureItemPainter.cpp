/*
 * Draws one tile in layers: selection surround, then the document symbol or the thumbnail, then
 * the name plate and name, then the detail line, and the badge last so it lies over the picture.
 * Layout and elision both come from layout(), so nameIsElided agrees with what paint draws. Each
 * badge is rendered with a blurred drop shadow and kept in a small shared cache keyed by symbol,
 * colour and scale.
 */
#include "Grid/TextureItemPainter.h"

#include "Style/SystemSymbol.h"
#include "Style/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace texelforge {

namespace {

constexpr qreal selectionRadius = 8;
constexpr qreal selectionBorder = 2;
constexpr qreal selectionTint = 0.14;
constexpr qreal plateRadius = 4;
constexpr qreal badgeSide = 18;
constexpr qreal badgeShadowOpacity = 0.5;
constexpr qreal badgeShadowRadius = 2;
constexpr qreal badgeShadowOffset = 1;
constexpr qreal documentSymbolPoints = 40;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Three box blurs of the alpha channel come close to a Gaussian of the same radius.
void blurAlpha(QImage& image, int radius) {
    // A radius of 0 or less leaves the image unchanged. Pixels are read as 32-bit QRgb, which
    // matches the ARGB32 premultiplied images that makeBadge passes in.
    if (radius <= 0) return;
    const int width = image.width(), height = image.height();
    // Only alpha is blurred; colour is discarded and written back as black.
    std::vector<int> alpha(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y * width + x)] = qAlpha(line[x]);
    }
    std::vector<int> scratch(alpha.size());
    // Each box spans 2·box+1 pixels: a radius of 4 gives box 3 and a 7-pixel window.
    const int box = radius / 2 + 1;
    const auto pass = [&](bool horizontal) {
        const int lines = horizontal ? height : width, length = horizontal ? width : height;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) -> std::size_t {
                const int clamped = std::clamp(i, 0, length - 1);
                return static_cast<std::size_t>(horizontal ? l * width + clamped : clamped * width + l);
            };
            // The window starts centred on position 0, with out-of-range pixels counted as zero,
            // so edges fade toward transparent instead of repeating.
            int sum = 0;
            for (int i = -box; i <= box; ++i)
                sum += i < 0 || i >= length ? 0 : alpha[at(i)];
            for (int i = 0; i < length; ++i) {
                // Running sum: store the mean, then slide the window by dropping the pixel box
                // behind and adding the one box+1 ahead. Each line therefore costs time linear in
                // its length.
                scratch[at(i)] = sum / (2 * box + 1);
                const int leaving = i - box, entering = i + box + 1;
                if (leaving >= 0) sum -= alpha[at(leaving)];
                if (entering < length) sum += alpha[at(entering)];
            }
        }
        // The pass wrote into scratch, so the swap makes its result the input of the next pass.
        alpha.swap(scratch);
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, alpha[static_cast<std::size_t>(y * width + x)]);
    }
}

QImage makeBadge(const IssueSymbol& issue, qreal scale) {
    // The image carries badgeMargin on each side for the shadow to spread into: 18 + 8 = 26
    // points, which is 52 pixels at scale 2.
    const qreal side = badgeSide + 2 * TextureItemPainter::badgeMargin;
    const QSize pixels = QSizeF(side * scale, side * scale).toSize();
    const QRectF symbolRect(TextureItemPainter::badgeMargin, TextureItemPainter::badgeMargin, badgeSide,
                            badgeSide);

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(scale);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        // The shadow is the symbol drawn in black one point lower. A symbol that cannot be drawn
        // makes the whole badge null.
        if (!SystemSymbol::paint(painter, symbolRect.translated(0, badgeShadowOffset), issue.symbolName,
                                 SystemSymbol::Weight::bold, Qt::black, QColor(Qt::black)))
            return {};
    }
    // The blur radius is in device pixels: 2 points at scale 2 become 4 pixels.
    blurAlpha(shadow, static_cast<int>(std::lround(badgeShadowRadius * scale)));

    QImage badge(pixels, QImage::Format_ARGB32_Premultiplied);
    badge.setDevicePixelRatio(scale);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    // The shadow goes underneath at half opacity, then the symbol is drawn on top at full opacity
    // in its colour.
    painter.setOpacity(badgeShadowOpacity);
    painter.drawImage(QPointF(), shadow);
    painter.setOpacity(1);
    SystemSymbol::paint(painter, symbolRect, issue.symbolName, SystemSymbol::Weight::bold, Qt::white,
                        issue.color);
    return badge;
}

// The width the name may take on its plate.
qreal nameRoom(const TextureItemLayout& layout) { return std::max<qreal>(layout.name.width() - 4, 0); }

} // namespace

QFont TextureItemPainter::nameFont() {
    QFont font = Theme::nameFont();
    font.setPixelSize(12);
    return font;
}

QFont TextureItemPainter::detailFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    return font;
}

bool TextureItemPainter::nameIsElided(qreal width, const TextureItemContent& content) {
    const QFontMetricsF metrics(nameFont());
    // Measured against the same layout and room that paint uses, so the tool tip appears exactly
    // when the drawn name is cut.
    return metrics.horizontalAdvance(content.name) > nameRoom(layout(width, content));
}

TextureItemLayout TextureItemPainter::layout(qreal width, const TextureItemContent& content) {
    return TextureItemLayout::make(width, content.textureSize,
                                   QFontMetricsF(nameFont()).horizontalAdvance(content.name));
}

QImage TextureItemPainter::badgeImage(const IssueSymbol& issue, qreal scale) {
    // Few kinds of badge are ever drawn: two symbols in their colours, at the screens' scales.
    static std::mutex lock;
    // Keyed by symbol, colour and scale. A null badge for a missing symbol is cached too, and past
    // 64 entries new badges are drawn each time without being stored.
    static std::map<std::tuple<QString, QRgb, qreal>, QImage> made;
    const auto key = std::make_tuple(issue.symbolName, issue.color.rgba(), scale);
    // The lock is held through makeBadge as well, so a missing badge is drawn once while the lock
    // is held.
    std::lock_guard guard(lock);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    QImage badge = makeBadge(issue, scale);
    if (made.size() < 64) made.emplace(key, badge);
    return badge;
}

void TextureItemPainter::paint(QPainter& painter, const QRectF& tile, const TextureItemContent& content,
                               const QImage& thumbnail, bool selected, const QPalette& palette,
                               QPalette::ColorGroup group) {
    const TextureItemLayout layout = TextureItemPainter::layout(tile.width(), content);
    const QColor accent = palette.color(group, QPalette::Highlight);

    painter.save();
    // From here on all drawing is in tile coordinates; restore at the end undoes this.
    painter.translate(tile.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);

    if (selected) {
        QPainterPath surround;
        surround.addRoundedRect(layout.selection, selectionRadius, selectionRadius);
        painter.fillPath(surround, withAlpha(accent, selectionTint));
        // The frame lies inside the surround, as a layer's border does.
        const qreal inset = selectionBorder / 2;
        painter.setPen(QPen(accent, selectionBorder));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the inset too, so the frame's curve stays parallel to the
        // surround's.
        painter.drawRoundedRect(layout.selection.adjusted(inset, inset, -inset, -inset),
                                selectionRadius - inset, selectionRadius - inset);
    }

    // A lump that is not a texture never shows a thumbnail, even if one is passed in.
    if (content.isOpaque) {
        // Never larger than the symbol's own size, so that big tiles do not blow it up.
        const QSizeF natural = SystemSymbol::size(QStringLiteral("doc"), documentSymbolPoints);
        QRectF symbol = layout.symbol;
        // The symbol is drawn at its natural size, centred, only when its natural height is less
        // than the slot's. Otherwise it is squeezed into the slot.
        if (natural.height() < symbol.height())
            symbol =
                QRectF(layout.symbol.center() - QPointF(natural.width() / 2, natural.height() / 2), natural);
        SystemSymbol::paint(painter, symbol, QStringLiteral("doc"), SystemSymbol::Weight::light,
                            palette.color(group, QPalette::PlaceholderText));
    } else if (!thumbnail.isNull() && !thumbnail.size().isEmpty()) {
        // The thumbnail's own proportions decide, as an aspect-fit layer's contents do.
        const QSizeF fitted = QSizeF(thumbnail.size()).scaled(layout.thumbnail.size(), Qt::KeepAspectRatio);
        const QRectF target(layout.thumbnail.center() - QPointF(fitted.width() / 2, fitted.height() / 2),
                            fitted);
        // Smoothing is off, so scaled texels stay sharp blocks.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, thumbnail);
    }

    if (selected) {
        QPainterPath plate;
        plate.addRoundedRect(layout.namePlate, plateRadius, plateRadius);
        // The plate is filled only when the tile is selected; an unselected name sits on the
        // view's own background.
        painter.fillPath(plate, accent);
    }
    const QFont name = nameFont();
    painter.setFont(name);
    painter.setPen(palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Elided in the middle to the plate width less 4, the same room that nameIsElided measures.
    painter.drawText(layout.name, Qt::AlignCenter,
                     QFontMetricsF(name).elidedText(content.name, Qt::ElideMiddle, nameRoom(layout)));
    const QFont detail = detailFont();
    painter.setFont(detail);
    painter.setPen(palette.color(group, QPalette::PlaceholderText));
    painter.drawText(
        layout.detail, Qt::AlignCenter,
        QFontMetricsF(detail).elidedText(content.detail, Qt::ElideMiddle, layout.detail.width()));

    if (content.issue) {
        // The badge is built for the target's device pixel ratio, or 1 when the painter has no
        // device.
        const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QImage badge = badgeImage(*content.issue, scale);
        if (!badge.isNull())
            painter.drawImage(layout.badge.topLeft() - QPointF(badgeMargin, badgeMargin), badge);
    }
    painter.restore();
}

} // namespace texelforge
