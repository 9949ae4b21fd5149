/*
 * Lays out and paints the narrow preview card as one top-down column: icon, name, two info lines,
 * the wrapped category paragraph and an optional warning badge. The content-aware layout measures
 * the two parts whose size varies: the category paragraph's height and the badge's line width. It
 * passes those to the geometry overload, which needs no fonts. draw recomputes that layout and
 * paints each part into its own rectangle. The badge appears only when both the layout and the
 * content supply an attention text.
 */
#include "TexelforgeKit/Preview/PreviewCard.h"

#include "TexelforgeKit/Text/Typesetter.h"
#include "TexelforgeKit/Thumbnails/ThumbnailRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace texelforgekit {

namespace {

// Point sizes of the column's parts. The geometry stacks them in a fixed order, so changing one
// moves every rectangle below it.
constexpr qreal margin = 20;
constexpr qreal iconGap = 16;
constexpr qreal nameHeight = 24;
constexpr qreal lineHeight = 20;
constexpr qreal categoriesGap = 8;
constexpr qreal markGap = 12;
constexpr qreal markHeight = 26;
constexpr qreal markPadding = 18;

} // namespace

// Strictly narrower: a width of exactly 480 points is not compact.
bool PreviewCard::isCompact(qreal width) {
    return width < maximumWidth;
}

QString PreviewCard::categoryText(const SheetContent& content) {
    QStringList parts;
    for (const auto& section : content.sections()) {
        QString part =
            SheetContent::count(static_cast<std::int64_t>(section.entries.size()), section.category);
        // Every ordinary space inside a part becomes U+00A0. Wrapping can then break only at the
        // spaces around the middle-dot separators, never between a count and its word.
        part.replace(QLatin1Char(' '), QChar(0x00A0));
        parts.append(part);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

qreal PreviewCard::textHeight(const QString& text, const QFont& font, qreal width) {
    // Rounding up and adding 2 gives a whole-point height no smaller than the measured paragraph;
    // a measured 37.2 becomes 40.
    return std::ceil(Typesetter::paragraphHeight(text, font, width)) + 2;
}

std::optional<QString> PreviewCard::markText(const SheetContent& content) {
    const auto attention = content.attention();
    if (!attention) return std::nullopt;
    // U+FE0E selects the text presentation of the warning sign rather than its emoji form.
    return QStringLiteral("\u26A0\uFE0E ") + *attention;
}

PreviewCard::Layout PreviewCard::layout(const SheetContent& content, const QRectF& rect,
                                        const TileStyle& style) {
    // Kept at least 1 point so that measuring and laying out never see a zero or negative width
    // when the rect is narrower than both margins.
    const qreal textWidth = std::max(rect.width() - 2 * margin, qreal(1));
    const qreal categoriesHeight = textHeight(categoryText(content), style.countsFont, textWidth);
    std::optional<qreal> markTextWidth;
    // The badge is measured only when there is an attention text. A missing width is what tells
    // the geometry overload to leave the badge out.
    if (const auto mark = markText(content)) markTextWidth = Typesetter::lineWidth(*mark, style.markFont);
    return layout(rect, categoriesHeight, markTextWidth);
}

PreviewCard::Layout PreviewCard::layout(const QRectF& rect, qreal categoriesHeight,
                                        std::optional<qreal> markTextWidth) {
    const qreal textWidth = std::max(rect.width() - 2 * margin, qreal(1));
    const qreal attentionHeight = markTextWidth ? markGap + markHeight : 0;
    // Total height beneath the icon gap: name, two info lines, the gap and category paragraph,
    // plus the badge and its gap when present.
    const qreal block = nameHeight + 2 * lineHeight + categoriesGap + categoriesHeight + attentionHeight;
    const qreal available = rect.height() - 2 * margin - iconGap - block;
    // The icon is square. It takes the space left after margins and text, capped by the text width
    // and by 256, but is never smaller than 48 even if it then overflows the rect. Example: for a
    // 300×600 rect with a 40-point paragraph and no badge, block is 112, available is
    // 600−40−16−112 = 432 and textWidth is 260, so side is 256.
    const qreal side = std::max(std::min({available, textWidth, qreal(256)}), qreal(48));
    // Centres the whole column vertically but keeps it at least one margin below the top. In the
    // example above, (600−256−16−112)/2 = 108, so the icon starts 108 points down.
    const qreal top = rect.top() + std::max((rect.height() - side - iconGap - block) / 2, margin);
    const qreal left = rect.left() + margin;

    Layout result;
    // Only the icon and badge are centred on the rect; the text rectangles span the full text
    // column from the left margin.
    result.icon = QRectF(rect.center().x() - side / 2, top, side, side);
    result.name = QRectF(left, top + side + iconGap, textWidth, nameHeight);
    result.countAndSize = QRectF(left, result.name.top() + nameHeight, textWidth, lineHeight);
    result.formatAndGame = QRectF(left, result.countAndSize.top() + lineHeight, textWidth, lineHeight);
    result.categories =
        QRectF(left, result.formatAndGame.top() + lineHeight + categoriesGap, textWidth, categoriesHeight);
    if (markTextWidth) {
        // The badge hugs its text plus padding but is capped at the text column's width.
        const qreal width = std::min(*markTextWidth + markPadding, textWidth);
        result.mark = QRectF(rect.center().x() - width / 2,
                             result.categories.top() + categoriesHeight + markGap, width, markHeight);
    }
    return result;
}

void PreviewCard::draw(const SheetContent& content, const QRectF& rect, const TileRenderer& tiles,
                       qreal scale, const std::optional<QImage>& fallbackIcon, QPainter& painter) {
    const TileStyle& style = tiles.style();
    const Layout card = layout(content, rect, style);
    using Alignment = Typesetter::Alignment;

    // Textures are drawn through the thumbnail renderer inside a rounded clip whose radius is
    // 10/52 of the side, about 49 points at 256. save/restore undoes the clip and translation
    // before the text is drawn.
    if (!content.iconTextures().empty()) {
        painter.save();
        const qreal radius = card.icon.width() * 10 / 52;
        QPainterPath clip;
        clip.addRoundedRect(card.icon, radius, radius);
        painter.setClipPath(clip, Qt::IntersectClip);
        // Moving the origin to the icon's corner lets the renderer draw at the origin with only a
        // size.
        painter.translate(card.icon.topLeft());
        ThumbnailRenderer(tiles.rendering()).draw(content.iconTextures(), card.icon.size(), scale, painter);
        painter.restore();
    } else if (fallbackIcon && !fallbackIcon->isNull()) {
        TileRenderer::drawImage(*fallbackIcon, card.icon, painter, true);
    }

    tiles.drawText(QString::fromStdString(content.fileName()), style.headerTitleFont, style.name, card.name,
                   Alignment::center, painter);
    tiles.drawText(content.countAndSize(), style.headerFont, style.secondary, card.countAndSize,
                   Alignment::center, painter);
    tiles.drawText(content.formatAndGame(), style.headerFont, style.secondary, card.formatAndGame,
                   Alignment::center, painter);
    Typesetter::drawParagraph(painter, categoryText(content), style.countsFont, style.secondary,
                              card.categories, Alignment::center);

    const auto mark = markText(content);
    // The badge rectangle and its text come from separate calls to content.attention(), so drawing
    // requires both.
    if (card.mark && mark) {
        QColor fill = style.warning;
        // The badge is filled with the warning colour at 14% opacity, and its text goes on top in
        // the full warning colour. Antialiasing is enabled only between save and restore, for the
        // rounded shape.
        fill.setAlphaF(0.14f);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath badge;
        badge.addRoundedRect(*card.mark, 8, 8);
        painter.fillPath(badge, fill);
        painter.restore();
        tiles.drawText(*mark, style.markFont, style.warning, *card.mark, Alignment::center, painter);
    }
}

} // namespace texelforgekit
