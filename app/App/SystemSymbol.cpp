/*
 * Draws a fixed set of named symbols as filled vector outlines, in one colour or two. Each name
 * maps to a Definition: the drawing's aspect, its height per point size, and a function that
 * builds its shape and mark layers in a box of aspect × 1 units for a stroke width chosen by
 * weight. size() turns a point size into the drawing's size, and paint() fits the box into a
 * rectangle, centred with its aspect kept, and fills the layers. image() paints into a transparent
 * picture at a given scale. Lines become outlines through stroked(), so every layer is filled and
 * no pen is used.
 */
#include "App/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace texelforge {

namespace {

// A symbol drawn in a box of `aspect` × 1 units: the shape layer and the mark layer, both filled.
struct Drawing {
    QPainterPath shape;
    QPainterPath mark;
};

// size() multiplies these: at 10 points, an entry of aspect 0.8 and 1.15 per point is 9.2 × 11.5.
struct Definition {
    // Width over height.
    qreal aspect;
    // Height over the point size.
    qreal heightPerPoint;
    std::function<Drawing(qreal stroke)> draw;
};

// Widths are in box units, so they scale with the drawing: regular's 0.08 is 0.08 of its height.
// The last return covers a value outside the three enumerators.
qreal strokeWidth(SystemSymbol::Weight weight) {
    switch (weight) {
    case SystemSymbol::Weight::light:
        return 0.055;
    case SystemSymbol::Weight::regular:
        return 0.08;
    case SystemSymbol::Weight::bold:
        return 0.115;
    }
    return 0.08;
}

// Turns a line into the filled outline of a pen `width` wide with round caps, simplified into one
// fillable path.
QPainterPath stroked(const QPainterPath& path, qreal width, Qt::PenJoinStyle join = Qt::RoundJoin) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(join);
    return stroker.createStroke(path).simplified();
}

// The polygon with its corners rounded by `radius`: shrunk by the radius, then grown back round.
QPainterPath rounded(const QPolygonF& polygon, qreal radius) {
    QPainterPath outline;
    outline.addPolygon(polygon);
    outline.closeSubpath();
    // Uniting with a stroke twice the radius wide grows the outline outward by `radius`, with arcs
    // of that radius at the corners, so callers pass the polygon already inset by the radius.
    return outline.united(stroked(outline, 2 * radius)).simplified();
}

QPolygonF regularPolygon(int corners, QPointF centre, qreal radius, qreal startAngle) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        // Corner i lies at startAngle plus i/corners of a turn: with 8 corners and π/8 they sit at
        // 22.5°, 67.5° and so on, so four edges lie along the axes.
        const qreal angle = startAngle + 2 * std::numbers::pi * i / corners;
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

Drawing document(qreal stroke) {
    // A page with its top-right corner folded, in a 0.8 × 1 box.
    const qreal half = stroke / 2, fold = 0.28;
    // Inset by half the stroke, so the stroke's outer edge lies on the box; the page's other
    // corners round off over 0.08.
    const qreal left = half, right = 0.8 - half, top = half, bottom = 1 - half;
    QPainterPath page;
    page.moveTo(right - fold, top);
    page.lineTo(left + 0.08, top);
    page.quadTo(left, top, left, top + 0.08);
    page.lineTo(left, bottom - 0.08);
    page.quadTo(left, bottom, left + 0.08, bottom);
    page.lineTo(right - 0.08, bottom);
    page.quadTo(right, bottom, right, bottom - 0.08);
    page.lineTo(right, top + fold);
    // Closing draws the fold's diagonal from the right edge back to the starting point.
    page.closeSubpath();
    QPainterPath corner;
    // The fold's two inner edges, rounded where they meet, stroked separately and united with the
    // page.
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold - 0.06);
    corner.quadTo(right - fold, top + fold, right - fold + 0.06, top + fold);
    corner.lineTo(right, top + fold);
    return {QPainterPath(), stroked(page, stroke).united(stroked(corner, stroke)).simplified()};
}

Drawing crossOnOctagon(qreal stroke) {
    // The rounding reaches 0.5 along the corners' diagonals, within the box.
    const QPointF centre(0.5, 0.5);
    // Flat sides lie 0.46 · cos 22.5° ≈ 0.425 from the centre, and the rounding grows them to ≈
    // 0.485.
    QPainterPath shape = rounded(regularPolygon(8, centre, 0.46, std::numbers::pi / 8), 0.06);
    const qreal arm = 0.15;
    QPainterPath cross;
    cross.moveTo(centre + QPointF(-arm, -arm));
    cross.lineTo(centre + QPointF(arm, arm));
    cross.moveTo(centre + QPointF(arm, -arm));
    cross.lineTo(centre + QPointF(-arm, arm));
    // At regular weight the cross is 0.1 wide; with one colour it is cut out of the octagon.
    return {shape, stroked(cross, stroke * 1.25)};
}

Drawing exclamationOnTriangle(qreal stroke) {
    // A triangle in a 1.12 × 1 box; its corners' arcs reach the box's edges.
    const qreal radius = 0.1;
    QPolygonF triangle;
    // Corners inset by the radius, which rounded() adds back.
    triangle << QPointF(0.56, radius) << QPointF(1.12 - radius, 1 - radius) << QPointF(radius, 1 - radius);
    QPainterPath shape = rounded(triangle, radius);
    const qreal width = stroke * 1.2;
    QPainterPath bar;
    bar.moveTo(0.56, 0.36);
    bar.lineTo(0.56, 0.63);
    QPainterPath mark = stroked(bar, width);
    // Round caps lengthen the bar by half its width at each end; the dot's radius is 0.62 of that
    // width, ≈ 0.06 at regular weight.
    mark.addEllipse(QPointF(0.56, 0.79), width * 0.62, width * 0.62);
    return {shape, mark.simplified()};
}

Drawing exclamationInTriangle(qreal stroke) {
    // The outlined triangle of the warning sign, in the same 1.12 × 1 box as the filled one.
    const qreal half = stroke / 2, radius = 0.1;
    QPolygonF triangle;
    // Corners inset by the radius plus half the stroke, so the stroke's outer edge reaches the
    // filled triangle's corners as they are before rounding: the top one at y = 0.1.
    triangle << QPointF(0.56, radius + half) << QPointF(1.12 - radius - half, 1 - radius - half)
             << QPointF(radius + half, 1 - radius - half);
    QPainterPath outline;
    outline.addPolygon(triangle);
    outline.closeSubpath();
    const qreal width = stroke * 1.1;
    QPainterPath bar;
    bar.moveTo(0.56, 0.38);
    bar.lineTo(0.56, 0.62);
    QPainterPath mark = stroked(outline, stroke).united(stroked(bar, width));
    mark.addEllipse(QPointF(0.56, 0.77), width * 0.62, width * 0.62);
    // With no shape layer, paint() fills only the mark, in the primary colour, in either colour
    // mode.
    return {QPainterPath(), mark.simplified()};
}

Drawing gridOfFour(qreal stroke) {
    // Four rounded squares with a gap between them, in a 1 × 1 box.
    const qreal half = stroke / 2, gap = 0.14, side = (1 - gap) / 2 - stroke;
    QPainterPath squares;
    for (const qreal x : {half, half + side + stroke + gap})
        for (const qreal y : {half, half + side + stroke + gap})
            squares.addRoundedRect(QRectF(x, y, side, side), 0.07, 0.07);
    return {QPainterPath(), stroked(squares, stroke, Qt::MiterJoin)};
}

Drawing photoOnRectangle(qreal stroke) {
    // A photo (a frame with a hill and a sun) in front of a second frame offset up and to the right, in a
    // 1.25 × 1 box.
    const qreal half = stroke / 2, offset = 0.2;
    // At regular weight the front frame spans x 0.04–1.01 and y 0.24–0.96; with the offset, the
    // two strokes' outer edges fill 0–1.25 by 0–1.
    const QRectF front(half, offset + half, 1.25 - offset - stroke, 1 - offset - stroke);
    const QRectF back = front.translated(offset, -offset);
    QPainterPath frontFrame;
    frontFrame.addRoundedRect(front, 0.1, 0.1);
    // Only the parts of the back frame that show beside the front one.
    QPainterPath backFrame;
    backFrame.addRoundedRect(back, 0.1, 0.1);
    QPainterPath cover;
    // The front grown by a whole stroke: the back frame's stroke is erased inside it, leaving a
    // gap of half a stroke beside the front stroke's outer edge.
    cover.addRoundedRect(front.adjusted(-stroke, -stroke, stroke, stroke), 0.1 + stroke, 0.1 + stroke);
    QPainterPath hill;
    // An open line up to a peak, down, up a smaller peak and down again, inside the front frame.
    hill.moveTo(front.left() + 0.04, front.bottom() - 0.1);
    hill.lineTo(front.left() + 0.32, front.bottom() - 0.42);
    hill.lineTo(front.left() + 0.56, front.bottom() - 0.2);
    hill.lineTo(front.left() + 0.7, front.bottom() - 0.32);
    hill.lineTo(front.right() - 0.04, front.bottom() - 0.1);
    QPainterPath mark = stroked(frontFrame, stroke)
                            .united(stroked(backFrame, stroke).subtracted(cover))
                            .united(stroked(hill, stroke));
    mark.addEllipse(QPointF(front.right() - 0.24, front.top() + 0.2), 0.08, 0.08);
    return {QPainterPath(), mark.simplified()};
}

const std::map<QString, Definition>& definitions() {
    // Built once, on the first call; std::map keeps the names in QString's order, which is the
    // order names() returns.
    static const std::map<QString, Definition> made = {
        {QStringLiteral("doc"), {0.8, 1.15, document}},
        {QStringLiteral("xmark.octagon.fill"), {1.0, 1.2, crossOnOctagon}},
        {QStringLiteral("exclamationmark.triangle.fill"), {1.12, 1.1, exclamationOnTriangle}},
        {QStringLiteral("exclamationmark.triangle"), {1.12, 1.1, exclamationInTriangle}},
        {QStringLiteral("square.grid.2x2"), {1.0, 1.1, gridOfFour}},
        {QStringLiteral("photo.on.rectangle"), {1.25, 1.05, photoOnRectangle}},
    };
    return made;
}

const Definition* definition(const QString& name) {
    const auto found = definitions().find(name);
    // The pointer stays valid for the rest of the run, since the map is static and never changes.
    return found == definitions().end() ? nullptr : &found->second;
}

} // namespace

bool SystemSymbol::exists(const QString& name) {
    return definition(name) != nullptr;
}

QStringList SystemSymbol::names() {
    QStringList result;
    for (const auto& [name, definition] : definitions())
        result << name;
    return result;
}

QSizeF SystemSymbol::size(const QString& name, qreal points) {
    const Definition* found = definition(name);
    // An unknown name gives a default QSizeF, which is empty, so image() returns a null picture.
    if (!found) return {};
    const qreal height = points * found->heightPerPoint;
    return {height * found->aspect, height};
}

bool SystemSymbol::paint(QPainter& painter, const QRectF& rect, const QString& name, Weight weight,
                         const QColor& primary, const std::optional<QColor>& secondary) {
    const Definition* found = definition(name);
    // A known name on an empty rectangle draws nothing but still returns true: the result says
    // only whether the name exists.
    if (!found || rect.isEmpty()) return found != nullptr;
    // The largest aspect × 1 box that fits, centred: a 40 × 20 rectangle at the origin with aspect
    // 1.25 gives unit min(32, 20) = 20, so a 25 × 20 drawing at x 7.5.
    const qreal unit = std::min(rect.width() / found->aspect, rect.height());
    const QPointF origin(rect.center().x() - unit * found->aspect / 2, rect.center().y() - unit / 2);
    // Built anew on each paint, in box units that the translation and scale below map onto the
    // rectangle.
    Drawing drawing = found->draw(strokeWidth(weight));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(origin);
    painter.scale(unit, unit);
    // Two colours: the shape in the secondary one, then the mark over it in the primary. One
    // colour: the mark is cut out of the shape so it shows through, or drawn alone when there is
    // no shape.
    if (secondary) {
        painter.setBrush(*secondary);
        painter.drawPath(drawing.shape);
        painter.setBrush(primary);
        painter.drawPath(drawing.mark);
    } else {
        painter.setBrush(primary);
        painter.drawPath(drawing.shape.isEmpty() ? drawing.mark : drawing.shape.subtracted(drawing.mark));
    }
    painter.restore();
    return true;
}

QImage SystemSymbol::image(const QString& name, qreal points, qreal scale, Weight weight,
                           const QColor& primary, const std::optional<QColor>& secondary) {
    const QSizeF points2D = size(name, points);
    if (points2D.isEmpty() || scale <= 0) return {};
    // The pixel size is the point size times the scale, rounded, and at least 1 × 1: doc at 13
    // points and scale 2 is 23.92 × 29.9, so 24 × 30.
    QImage image((points2D * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in points, so the rectangle passed to paint() is in
    // points.
    image.setDevicePixelRatio(scale);
    // A new QImage's pixels are uninitialised, so it is cleared to transparent before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(), points2D), name, weight, primary, secondary);
    return image;
}

} // namespace texelforge
