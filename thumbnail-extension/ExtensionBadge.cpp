/*
 * Draws a file-type badge from hand-made letter strokes. glyph gives each supported letter as
 * centre lines in a unit-high box, and metrics sizes everything from the smaller side of the
 * bounds. plate places the rounded box in the bottom-right corner, and letters lays the glyphs
 * across it. plate, letters and draw each recompute the same metrics from the same bounds, so the
 * letters land on the plate that draw fills; characters without a glyph are skipped both when
 * measuring and when placing.
 */
#include "ExtensionBadge.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace texelforge::ExtensionBadge {

namespace {

// One letter drawn in a box one unit high (y down) and `width` wide.
struct Glyph {
    qreal width;
    QPainterPath path;
};

std::optional<Glyph> glyph(QChar letter) {
    QPainterPath path;
    // Matching on the upper-case form makes "wad" draw as "WAD"; every other character gets no
    // glyph.
    switch (letter.toUpper().unicode()) {
    case 'W':
        path.moveTo(0, 0);
        path.lineTo(0.3, 1);
        path.lineTo(0.6, 0.3);
        path.lineTo(0.9, 1);
        path.lineTo(1.2, 0);
        return Glyph{1.2, path};
    case 'A':
        path.moveTo(0, 1);
        path.lineTo(0.46, 0);
        path.lineTo(0.92, 1);
        path.moveTo(0.18, 0.62);
        path.lineTo(0.74, 0.62);
        return Glyph{0.92, path};
    case 'D':
        path.moveTo(0, 0);
        path.lineTo(0.36, 0);
        // The bowl's control points at x 0.98 pull the curve out only to 0.825 at its middle
        // (0.125·0.36 + 0.75·0.98 + 0.125·0.36), inside the 0.84 width given.
        path.cubicTo(0.98, 0, 0.98, 1, 0.36, 1);
        path.lineTo(0, 1);
        path.closeSubpath();
        return Glyph{0.84, path};
    default:
        return std::nullopt;
    }
}

struct Metrics {
    qreal letter, stroke, gap, padding, height, margin;
};

// For a 256-pixel square this gives letter 23.04, stroke 3.92, gap 6.91, padding 13.82, plate
// height 43.78 and margin 7.68; at 16 pixels the one-pixel floors replace a stroke of 0.24 and a
// margin of 0.48.
Metrics metrics(const QRectF& bounds) {
    const qreal side = std::min(bounds.width(), bounds.height());
    const qreal letter = side * letterShare;
    return {letter,       std::max<qreal>(letter * 0.17, 1), letter * 0.3, letter * 0.6,
            letter * 1.9, std::max<qreal>(side * 0.03, 1)};
}

qreal textWidth(const QString& text, qreal letter, qreal gap) {
    qreal width = 0;
    int count = 0;
    for (const QChar c : text)
        if (const auto g = glyph(c)) width += g->width * letter, ++count;
    // Gaps fall only between counted glyphs: "WAD" at letter 23.04 measures 2.96 × 23.04 + 2 ×
    // 6.91 ≈ 82.0, and a text with no glyph measures 0.
    return width + gap * std::max(count - 1, 0);
}

} // namespace

QRectF plate(const QString& text, const QRectF& bounds) {
    const Metrics m = metrics(bounds);
    const qreal width = textWidth(text, m.letter, m.gap) + 2 * m.padding;
    return {bounds.right() - m.margin - width, bounds.bottom() - m.margin - m.height, width, m.height};
}

QPainterPath letters(const QString& text, const QRectF& bounds) {
    const Metrics m = metrics(bounds);
    const QRectF box = plate(text, bounds);
    QPainterPath path;
    qreal x = box.left() + m.padding;
    // The plate is 1.9 letters high, so this centres the letters with 0.45 of a letter above and
    // below.
    const qreal top = box.top() + (box.height() - m.letter) / 2;
    for (const QChar c : text) {
        const auto g = glyph(c);
        if (!g) continue;
        // Translating first and scaling second maps a glyph point p to (x + p.x·letter, top +
        // p.y·letter), so unit-box strokes come out letter-sized at the pen position.
        QTransform place;
        place.translate(x, top);
        place.scale(m.letter, m.letter);
        path.addPath(place.map(g->path));
        x += g->width * m.letter + m.gap;
    }
    return path;
}

void draw(const QString& text, const QRectF& bounds, QPainter& painter) {
    // A text whose characters all lack glyphs is not empty here, so it still gets a plate only as
    // wide as its padding, with no letters on it.
    if (text.isEmpty() || bounds.isEmpty()) return;
    const Metrics m = metrics(bounds);
    const QRectF box = plate(text, bounds);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Dark enough to carry white letters on any texture, edged so it stands apart from dark ones.
    painter.setPen(QPen(QColor(255, 255, 255, 110), std::max<qreal>(m.stroke * 0.4, 1)));
    painter.setBrush(QColor(24, 24, 24, 215));
    const qreal radius = box.height() * 0.28;
    painter.drawRoundedRect(box, radius, radius);
    painter.setBrush(Qt::NoBrush);
    // Round caps and joins finish the open ends of W and A; the stroke spreads half its width to
    // either side of the centre lines that letters returns.
    painter.setPen(QPen(Qt::white, m.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(letters(text, bounds));
    painter.restore();
}

} // namespace texelforge::ExtensionBadge
