/*
 * Draws a fixed set of named symbols, built as vector paths in a box one unit high, at any size,
 * weight and colours. A name table gives each symbol its aspect, its height per point and a
 * function that builds shape and mark paths for a stroke width. Built paths come from a serialised
 * resource written by preparedPaths() when it holds them, otherwise from that function, and each
 * thread keeps its own. paint() scales the paths into a rect; image() rasterises whole symbols
 * into a shared, mutex-guarded cache. Writer and reader of the prepared data must agree on stream
 * version, names and weights.
 */
#include "Style/SystemSymbol.h"

#include <QDataStream>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QResource>
#include <QTransform>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

namespace texelforge {

namespace {

// A symbol drawn in a box of `aspect` × 1 units: the shape layer and the mark layer, both filled.
struct Drawing {
    // The background layer; outline symbols leave it empty and paint their mark alone in either
    // mode.
    QPainterPath shape;
    // Painted over the shape in the primary colour when two colours are given, or cut out of the
    // shape when only one is.
    QPainterPath mark;
};

struct Definition {
    // Width over height.
    qreal aspect;
    // Height over the point size.
    qreal heightPerPoint;
    // Builds the paths for a stroke width in box units; each thread calls it once per weight,
    // unless prepared paths are found.
    std::function<Drawing(qreal stroke)> draw;
};

// Widths are fractions of the box height. In a box 20 pixels high, regular draws 1.6 pixel lines
// and bold 2.3.
qreal strokeWidth(SystemSymbol::Weight weight) {
    switch (weight) {
    case SystemSymbol::Weight::light:
        return 0.055;
    case SystemSymbol::Weight::regular:
        return 0.08;
    case SystemSymbol::Weight::bold:
        return 0.115;
    }
    // Only a weight outside the three named ones reaches here; it draws as regular.
    return 0.08;
}

// Turns a line drawing into a filled outline with round caps, so every symbol paints with a brush
// and no pen. simplified() merges overlapping pieces into one outline.
QPainterPath stroked(const QPainterPath& path, qreal width, Qt::PenJoinStyle join = Qt::RoundJoin) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    // The default threshold is meant for pixels: at the unit box's size it turns circles into polygons.
    stroker.setCurveThreshold(0.001);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(join);
    return stroker.createStroke(path).simplified();
}

// The polygon with its corners rounded by `radius`: shrunk by the radius, then grown back round.
QPainterPath rounded(const QPolygonF& polygon, qreal radius) {
    QPainterPath outline;
    outline.addPolygon(polygon);
    outline.closeSubpath();
    // The stroke of width 2r is centred on the edges, so the union reaches r outside every edge
    // and rounds each corner with an arc of radius r about it. Callers therefore inset their
    // corners by the radius to keep the result inside the box.
    return outline.united(stroked(outline, 2 * radius)).simplified();
}

// Corners step from startAngle by 2π/corners. An octagon started at π/8 has flat top, bottom and
// sides.
QPolygonF regularPolygon(int corners, QPointF centre, qreal radius, qreal startAngle) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const qreal angle = startAngle + 2 * std::numbers::pi * i / corners;
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

// Coordinates sit half a stroke inside the 0.8 × 1 box so the stroke's outer edge meets it.
// Regular gives left 0.04 and right 0.76. The page closes along the fold's diagonal, and the
// corner path draws the fold's inner edges; both are outlines only, so there is no shape layer.
Drawing document(qreal stroke) {
    // A page with its top-right corner folded, in a 0.8 × 1 box.
    const qreal half = stroke / 2, fold = 0.28;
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
    page.closeSubpath();
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold - 0.06);
    corner.quadTo(right - fold, top + fold, right - fold + 0.06, top + fold);
    corner.lineTo(right, top + fold);
    return {QPainterPath(), stroked(page, stroke).united(stroked(corner, stroke)).simplified()};
}

Drawing crossOnOctagon(qreal stroke) {
    // The rounding reaches 0.5 along the corners' diagonals, within the box.
    const QPointF centre(0.5, 0.5);
    QPainterPath shape = rounded(regularPolygon(8, centre, 0.46, std::numbers::pi / 8), 0.06);
    const qreal arm = 0.15;
    QPainterPath cross;
    cross.moveTo(centre + QPointF(-arm, -arm));
    cross.lineTo(centre + QPointF(arm, arm));
    cross.moveTo(centre + QPointF(arm, -arm));
    cross.lineTo(centre + QPointF(-arm, arm));
    // The cross is the mark, so with one colour it is cut out of the octagon; it is stroked 1.25
    // times the weight's width.
    return {shape, stroked(cross, stroke * 1.25)};
}

Drawing exclamationOnTriangle(qreal stroke) {
    // A triangle in a 1.12 × 1 box; its corners' arcs reach the box's edges.
    const qreal radius = 0.1;
    QPolygonF triangle;
    // With radius 0.1 the corners sit 0.1 in, and rounded() grows them back by 0.1: the left
    // corner at x 0.1 reaches 0, the right at 1.02 reaches 1.12.
    triangle << QPointF(0.56, radius) << QPointF(1.12 - radius, 1 - radius) << QPointF(radius, 1 - radius);
    QPainterPath shape = rounded(triangle, radius);
    const qreal width = stroke * 1.2;
    QPainterPath bar;
    bar.moveTo(0.56, 0.36);
    bar.lineTo(0.56, 0.63);
    QPainterPath mark = stroked(bar, width);
    // The dot's radius follows the bar's width: regular gives a bar 0.096 wide and a dot of radius
    // about 0.06.
    mark.addEllipse(QPointF(0.56, 0.79), width * 0.62, width * 0.62);
    return {shape, mark.simplified()};
}

// A circle outline filling the box, for the symbols whose mark sits in a ring.
QPainterPath ring(qreal stroke) {
    QPainterPath circle;
    // The radius is pulled in by half the stroke so the ring's outer edge lies on the box: regular
    // gives radius 0.46 and an outer edge at 0.5.
    const qreal radius = 0.5 - stroke / 2;
    circle.addEllipse(QPointF(0.5, 0.5), radius, radius);
    return stroked(circle, stroke);
}

Drawing checkmarkInCircle(qreal stroke) {
    QPainterPath check;
    check.moveTo(0.31, 0.52);
    check.lineTo(0.44, 0.66);
    check.lineTo(0.69, 0.35);
    // Ring and check form one outline layer; the check is a little wider than the ring.
    return {QPainterPath(), ring(stroke).united(stroked(check, stroke * 1.1)).simplified()};
}

Drawing infoInCircle(qreal stroke) {
    QPainterPath bar;
    bar.moveTo(0.5, 0.45);
    bar.lineTo(0.5, 0.72);
    QPainterPath mark = stroked(bar, stroke * 1.2);
    mark.addEllipse(QPointF(0.5, 0.3), stroke * 0.8, stroke * 0.8);
    return {QPainterPath(), ring(stroke).united(mark).simplified()};
}

Drawing dashedSquare(qreal stroke) {
    // About four dashes a side, as many gaps; the pattern counts in stroke widths.
    const qreal half = stroke / 2;
    QPainterPath square;
    square.addRoundedRect(QRectF(half, half, 1 - stroke, 1 - stroke), 0.16, 0.16);
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::FlatCap);
    // The stroker counts dashes in stroke widths. For regular, length is 4 × 0.92 / 0.08 = 46, so
    // dash and gap are each about 1.44 widths, or 0.115 units; their 0.23 period fits four times
    // along a 0.92 side.
    const qreal length = 4 * (1 - stroke) / stroke;
    stroker.setDashPattern({length / 32, length / 32});
    return {QPainterPath(), stroker.createStroke(square).simplified()};
}

Drawing stackedSquares(qreal stroke) {
    // The front square at the bottom, two more peeking out above it, each narrower than the one before.
    const qreal half = stroke / 2;
    QPainterPath front;
    front.addRoundedRect(QRectF(half, 0.36, 1 - stroke, 0.64 - half), 0.12, 0.12);
    QPainterPath mark = stroked(front, stroke);
    for (int layer = 1; layer <= 2; ++layer) {
        // Each layer steps in 0.09 from both sides and up 0.13. Layer 1 runs at y 0.23 from x 0.09
        // to 0.91, and layer 2 at y 0.10 from 0.18 to 0.82. Only its top edge and two corners are
        // drawn, so it shows as an arc over the front square.
        const qreal inset = 0.09 * layer, y = 0.36 - 0.13 * layer;
        QPainterPath edge;
        edge.moveTo(inset, y + 0.08);
        edge.quadTo(inset, y, inset + 0.08, y);
        edge.lineTo(1 - inset - 0.08, y);
        edge.quadTo(1 - inset, y, 1 - inset, y + 0.08);
        mark = mark.united(stroked(edge, stroke));
    }
    return {QPainterPath(), mark.simplified()};
}

// The window's outline symbols: strokes inside their box, the stroke's half included, so that every
// weight fits.

QPainterPath dashed(const QPainterPath& path, qreal width, int dashes) {
    // Whole dashes round a closed path, so that no short one sits at its seam.
    const qreal period = path.length() / dashes / width;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCurveThreshold(0.001);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setDashPattern(QList<qreal>{period * 0.6, period * 0.4});
    return stroker.createStroke(path).simplified();
}

// Small builders for the outline symbols; callers stroke or unite what they return.
QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath circle(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath line(QPointF from, QPointF to) {
    QPainterPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

QPainterPath united(std::initializer_list<QPainterPath> paths) {
    // Joined at a hundred times the size: the boolean operations flatten curves by an absolute
    // tolerance, which turns circles of the unit box into polygons.
    const QTransform up = QTransform::fromScale(100, 100), down = QTransform::fromScale(0.01, 0.01);
    QPainterPath result;
    // The union starts from an empty path; a single input comes back on its own, simplified.
    for (const auto& path : paths)
        result = result.united(up.map(path));
    // simplified() also runs at the large scale, before the result returns to the unit box.
    return down.map(result.simplified());
}

// A landscape frame in a 1.3 × 1 box, as behind the play and checkerboard marks.
QRectF wideFrame(qreal stroke) {
    // Spans the 1.3 width less half a stroke on each side, and 0.1 to 0.9 in height.
    return QRectF(stroke / 2, 0.1, 1.3 - stroke, 0.8);
}

Drawing squareOutline(qreal stroke) {
    const qreal half = stroke / 2;
    // A regular outline runs from 0.04 to 0.96, so the stroke fills the box exactly.
    return {QPainterPath(), stroked(roundedRect(QRectF(half, half, 1 - stroke, 1 - stroke), 0.2), stroke)};
}

Drawing squareGrid(qreal stroke) {
    // Two cells and one gap fill the box inside the stroke. Regular gives cells of (1 − 0.08 −
    // 0.16) / 2 = 0.38, the second starting at 0.04 + 0.54 = 0.58.
    const qreal half = stroke / 2, gap = 0.16, cell = (1 - stroke - gap) / 2;
    QPainterPath cells;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            cells.addRoundedRect(QRectF(half + column * (cell + gap), half + row * (cell + gap), cell, cell),
                                 0.08, 0.08);
    return {QPainterPath(), stroked(cells, stroke)};
}

Drawing squareSplit(qreal stroke) {
    const qreal half = stroke / 2;
    // The lines overlap the frame; uniting them into one outline keeps QPainterPath's default
    // odd-even fill from leaving holes where they cross.
    return {QPainterPath(),
            united({stroked(roundedRect(QRectF(half, half, 1 - stroke, 1 - stroke), 0.2), stroke),
                    stroked(line({0.5, half}, {0.5, 1 - half}), stroke),
                    stroked(line({half, 0.5}, {1 - half, 0.5}), stroke)})};
}

Drawing waterWaves(qreal stroke) {
    // Three waves of two periods across a 1.2 × 1 box.
    const qreal half = stroke / 2, amplitude = 0.09, span = (1.2 - stroke) / 4;
    QPainterPath waves;
    for (const qreal y : {0.22, 0.5, 0.78}) {
        waves.moveTo(half, y);
        for (int i = 0; i < 4; ++i) {
            const qreal x = half + i * span;
            // The control points alternate 2 × amplitude above and below the line. A quadratic
            // peaks at half its control's offset, so each wave swings 0.09 either way; regular
            // spans are 0.28 wide.
            waves.quadTo(x + span / 2, y + (i % 2 == 0 ? -2 : 2) * amplitude, x + span, y);
        }
    }
    return {QPainterPath(), stroked(waves, stroke)};
}

Drawing cloud(qreal stroke) {
    // Three puffs on a flat base in a 1.4 × 1 box.
    const QPainterPath puffs =
        united({circle({0.44, 0.6}, 0.22), circle({0.76, 0.44}, 0.29), circle({1.05, 0.63}, 0.2),
                roundedRect(QRectF(0.22, 0.56, 1.03, 0.27), 0.135)});
    // The puffs and base are united first and stroked once, so only the cloud's outer edge shows
    // and no circle is drawn inside another.
    return {QPainterPath(), stroked(puffs, stroke)};
}

Drawing playRectangle(qreal stroke) {
    QPolygonF triangle;
    triangle << QPointF(0.56, 0.34) << QPointF(0.56, 0.66) << QPointF(0.82, 0.5);
    // The triangle is filled rather than stroked; rounding by 0.03 also grows it outward by that
    // much.
    return {QPainterPath(),
            united({stroked(roundedRect(wideFrame(stroke), 0.16), stroke), rounded(triangle, 0.03)})};
}

Drawing checkerboardRectangle(qreal stroke) {
    const QRectF frame = wideFrame(stroke);
    // Cells tile the frame's inside, a whole stroke in from its centre line. Regular gives an
    // inside 1.06 × 0.64, so each of the 4 × 3 cells is 0.265 × about 0.213. Cells whose row and
    // column sum is even are filled, six of the twelve.
    const QRectF inside = frame.adjusted(stroke, stroke, -stroke, -stroke);
    const qreal width = inside.width() / 4, height = inside.height() / 3;
    QPainterPath cells;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if ((row + column) % 2 == 0)
                cells.addRect(
                    QRectF(inside.left() + column * width, inside.top() + row * height, width, height));
    // Cells are clipped to the inside's rounded rect, its radius reduced by the stroke, so the
    // corner cells follow the frame's curve.
    return {QPainterPath(), united({stroked(roundedRect(frame, 0.16), stroke),
                                    cells.intersected(roundedRect(inside, 0.16 - stroke))})};
}

Drawing dice(qreal stroke) {
    const qreal half = stroke / 2;
    QPainterPath pips;
    for (const QPointF centre :
         {QPointF(0.3, 0.3), QPointF(0.7, 0.3), QPointF(0.5, 0.5), QPointF(0.3, 0.7), QPointF(0.7, 0.7)})
        pips.addEllipse(centre, 0.075, 0.075);
    // Five pips of radius 0.075 are filled, then united with the stroked frame into one outline.
    return {QPainterPath(),
            united({stroked(roundedRect(QRectF(half, half, 1 - stroke, 1 - stroke), 0.22), stroke), pips})};
}

Drawing exclamationTriangleOutline(qreal stroke) {
    // The filled symbol's triangle, drawn as an outline a stroke's half inside its 1.12 × 1 box.
    const qreal radius = 0.08, inset = radius + stroke / 2;
    QPolygonF triangle;
    triangle << QPointF(0.56, inset) << QPointF(1.12 - inset, 1 - inset) << QPointF(inset, 1 - inset);
    const qreal width = stroke * 1.1;
    QPainterPath mark = stroked(line({0.56, 0.4}, {0.56, 0.63}), width);
    mark.addEllipse(QPointF(0.56, 0.78), width * 0.62, width * 0.62);
    return {QPainterPath(), united({stroked(rounded(triangle, radius), stroke), mark})};
}

Drawing foldedMap(qreal stroke) {
    // Three panels folded in a zigzag, in a 1.15 × 1 box.
    const qreal half = stroke / 2;
    const qreal xs[] = {half, 0.38, 0.77, 1.15 - half};
    const qreal high = half + 0.04, low = 0.2;
    QPolygonF outline;
    // Top corners alternate low and high across the four x positions, and each bottom corner sits
    // as far below its top one, so every fold line is 1 − high − low long and the panels slant in
    // a zigzag.
    for (int i = 0; i < 4; ++i)
        outline << QPointF(xs[i], i % 2 == 0 ? low : high);
    for (int i = 3; i >= 0; --i)
        outline << QPointF(xs[i], i % 2 == 0 ? 1 - high : 1 - low);
    QPainterPath panels;
    panels.addPolygon(outline);
    panels.closeSubpath();
    // The inner fold lines are open subpaths inside the closed outline; stroked() gives them round
    // caps.
    panels.moveTo(xs[1], high);
    panels.lineTo(xs[1], 1 - low);
    panels.moveTo(xs[2], low);
    panels.lineTo(xs[2], 1 - high);
    return {QPainterPath(), stroked(panels, stroke)};
}

// Twelve whole dashes round a circle whose stroke's outer edge touches the box.
Drawing dashedCircle(qreal stroke) {
    return {QPainterPath(), dashed(circle({0.5, 0.5}, 0.5 - stroke / 2), stroke, 12)};
}

Drawing questionMarkInDashedSquare(qreal stroke) {
    const qreal half = stroke / 2;
    QPainterPath question;
    question.moveTo(0.37, 0.38);
    // The arc starts at the left of a 0.26 circle and sweeps 270° clockwise on screen, through the
    // top and right, ending at its bottom; the stem then drops to 0.6.
    question.arcTo(QRectF(0.37, 0.24, 0.26, 0.26), 180, -270);
    question.lineTo(0.5, 0.6);
    QPainterPath mark = stroked(question, stroke);
    mark.addEllipse(QPointF(0.5, 0.74), stroke * 0.7, stroke * 0.7);
    // Sixteen dashes round the frame average four a side.
    return {QPainterPath(),
            united({dashed(roundedRect(QRectF(half, half, 1 - stroke, 1 - stroke), 0.2), stroke, 16), mark})};
}

Drawing plusInCircle(qreal stroke) {
    return {QPainterPath(), united({stroked(circle({0.5, 0.5}, 0.5 - stroke / 2), stroke),
                                    stroked(line({0.5, 0.28}, {0.5, 0.72}), stroke),
                                    stroked(line({0.28, 0.5}, {0.72, 0.5}), stroke)})};
}

Drawing plus(qreal stroke) {
    // The arms stop 0.06 short of where their round caps would meet the box: regular gives a reach
    // of 0.40, from 0.10 to 0.90.
    const qreal reach = 0.5 - stroke / 2 - 0.06;
    return {QPainterPath(), united({stroked(line({0.5, 0.5 - reach}, {0.5, 0.5 + reach}), stroke),
                                    stroked(line({0.5 - reach, 0.5}, {0.5 + reach, 0.5}), stroke)})};
}

Drawing chevronDown(qreal stroke) {
    // Flat, so drawn with twice the stroke to match the text beside it; a 1.7 × 1 box.
    const qreal width = stroke * 2, half = width / 2;
    QPainterPath chevron;
    chevron.moveTo(half, half);
    chevron.lineTo(0.85, 1 - half);
    chevron.lineTo(1.7 - half, half);
    return {QPainterPath(), stroked(chevron, width)};
}

Drawing bulletList(qreal stroke) {
    // Three dots and their lines in a 1.25 × 1 box.
    QPainterPath list;
    for (const qreal y : {0.2, 0.5, 0.8}) {
        list.addEllipse(QPointF(0.1, y), 0.08, 0.08);
        // Uniting after each row merges that row's dot and line into the growing outline.
        list = list.united(stroked(line({0.36, y}, {1.25 - stroke / 2, y}), stroke));
    }
    return {QPainterPath(), list.simplified()};
}

// A sun: its disk, filled or drawn as a ring, with eight rays, long or dots.
Drawing sun(qreal stroke, bool filled, bool longRays) {
    const QPointF centre(0.5, 0.5);
    // Long rays run from 0.31 to the box edge less half a stroke, around a 0.2 disk. Short rays
    // are dots 0.38 from the centre, around a 0.22 disk.
    const qreal radius = longRays ? 0.2 : 0.22;
    QPainterPath rays;
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        if (longRays)
            rays = rays.united(
                stroked(line(centre + direction * 0.31, centre + direction * (0.5 - stroke / 2)), stroke));
        else
            rays.addEllipse(centre + direction * 0.38, stroke * 0.8, stroke * 0.8);
    }
    const QPainterPath disk = circle(centre, radius);
    // Filled, disk and rays form the shape layer with an empty mark, so a one-colour paint draws
    // the whole sun.
    if (filled) return {united({disk, rays}), QPainterPath()};
    // Outlined, the stroked disk and the rays all go to the mark layer.
    return {QPainterPath(), united({stroked(disk, stroke), rays})};
}

Drawing counterclockwiseArrow(qreal stroke) {
    // An arc open at the top, travelling anticlockwise, its head at the upper right pointing into the gap.
    const QPointF centre(0.5, 0.52);
    const qreal radius = 0.34, end = 55.0;
    QPainterPath arc;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The arc starts at 135°, upper left, and sweeps 280° anticlockwise through the bottom. It
    // ends at 415°, the same point as 55° at the upper right, leaving an 80° gap at the top.
    arc.arcMoveTo(box, 135);
    arc.arcTo(box, 135, 280);
    const qreal angle = end * std::numbers::pi / 180;
    // y is negated because screen y runs down. ahead, (−sin, −cos), is the direction of
    // anticlockwise travel at the end. The head is a triangle reaching 0.14 forward, with a base
    // 0.24 wide through the tip.
    const QPointF tip = centre + radius * QPointF(std::cos(angle), -std::sin(angle));
    const QPointF ahead(-std::sin(angle), -std::cos(angle)), across(ahead.y(), -ahead.x());
    QPolygonF head;
    head << tip + ahead * 0.14 << tip + across * 0.12 << tip - across * 0.12;
    return {QPainterPath(), united({stroked(arc, stroke), rounded(head, 0.02)})};
}

Drawing squareAndArrowUp(qreal stroke) {
    // An open box under an arrow, in a 0.85 × 1 box.
    const qreal half = stroke / 2, left = half, right = 0.85 - half, top = 0.42, bottom = 1 - half;
    QPainterPath box;
    // The box path starts and ends on its top edge, leaving x 0.28 to 0.57 open for the shaft at
    // 0.425, half the 0.85 width.
    box.moveTo(0.28, top);
    box.lineTo(left, top);
    box.lineTo(left, bottom);
    box.lineTo(right, bottom);
    box.lineTo(right, top);
    box.lineTo(0.57, top);
    QPainterPath arrow;
    arrow.moveTo(0.425, 0.64);
    arrow.lineTo(0.425, half);
    // The barbs are one open subpath through the tip, so the round join shapes the point.
    arrow.moveTo(0.27, half + 0.16);
    arrow.lineTo(0.425, half);
    arrow.lineTo(0.58, half + 0.16);
    return {QPainterPath(), united({stroked(box, stroke), stroked(arrow, stroke)})};
}

Drawing squareAndArrowDown(qreal stroke) {
    // The open box of "square.and.arrow.up", the arrow coming down into it.
    const qreal half = stroke / 2, left = half, right = 0.85 - half, top = 0.42, bottom = 1 - half;
    QPainterPath box;
    box.moveTo(0.28, top);
    box.lineTo(left, top);
    box.lineTo(left, bottom);
    box.lineTo(right, bottom);
    box.lineTo(right, top);
    box.lineTo(0.57, top);
    QPainterPath arrow;
    // The shaft runs from the top of the box down to 0.7 inside it, with the barbs meeting at its
    // lower end.
    arrow.moveTo(0.425, half);
    arrow.lineTo(0.425, 0.7);
    arrow.moveTo(0.27, 0.54);
    arrow.lineTo(0.425, 0.7);
    arrow.lineTo(0.58, 0.54);
    return {QPainterPath(), united({stroked(box, stroke), stroked(arrow, stroke)})};
}

Drawing photoWithExclamationBadge(qreal stroke) {
    // A landscape photo in a 1.3 × 1 box with a round badge over its lower right corner; the badge's
    // exclamation mark is the mark layer, cut out when drawn in one colour.
    const qreal half = stroke / 2;
    const QPointF badgeCentre(1.3 - 0.27, 1 - 0.27);
    // The badge's centre is 0.27 from the bottom and right edges, and its radius 0.27 less a
    // quarter stroke.
    const qreal badgeRadius = 0.27 - half / 2;
    QPainterPath mountains;
    mountains.moveTo(0.16, 0.68);
    mountains.lineTo(0.4, 0.42);
    mountains.lineTo(0.56, 0.58);
    mountains.lineTo(0.68, 0.47);
    mountains.lineTo(0.86, 0.66);
    const QPainterPath photo = united({stroked(roundedRect(QRectF(half, 0.06, 1.04, 0.76), 0.12), stroke),
                                       stroked(mountains, stroke), circle({0.72, 0.28}, 0.07)});
    // The photo is cut back 0.07 beyond the badge, so a clear ring separates them. The shape is
    // then photo plus disk, and one colour cuts the mark out of the disk.
    const QPainterPath gap = circle(badgeCentre, badgeRadius + 0.07);
    QPainterPath shape = united({photo.subtracted(gap), circle(badgeCentre, badgeRadius)});
    const qreal width = stroke * 1.1;
    QPainterPath mark = stroked(line(badgeCentre + QPointF(0, -0.13), badgeCentre + QPointF(0, 0.03)), width);
    mark.addEllipse(badgeCentre + QPointF(0, 0.12), width * 0.62, width * 0.62);
    return {shape, mark.simplified()};
}

Drawing sidebarRight(qreal stroke) {
    const QRectF frame = wideFrame(stroke);
    // A divider at x 0.86 splits off the right panel; two short lines at 0.3 and 0.44 stand for
    // its contents.
    return {QPainterPath(), united({stroked(roundedRect(frame, 0.15), stroke),
                                    stroked(line({0.86, frame.top()}, {0.86, frame.bottom()}), stroke),
                                    stroked(line({0.98, 0.3}, {1.1, 0.3}), stroke),
                                    stroked(line({0.98, 0.44}, {1.1, 0.44}), stroke)})};
}

Drawing textDocument(qreal stroke) {
    // The page of "doc" with three lines of text on it, the last one shorter.
    Drawing page = document(stroke);
    QPainterPath lines;
    for (const auto& [y, right] : {std::pair{0.5, 0.56}, std::pair{0.64, 0.56}, std::pair{0.78, 0.42}}) {
        lines.moveTo(0.22, y);
        lines.lineTo(right, y);
    }
    // The lines join the page's mark layer, since document() leaves the shape empty; they are a
    // little thinner than the page outline.
    page.mark = page.mark.united(stroked(lines, stroke * 0.9)).simplified();
    return page;
}

Drawing crossOnCircle(qreal stroke) {
    const qreal arm = 0.16;
    // The shape is a disk filling the box, with the cross as its mark: one colour cuts the cross
    // out, two paint it over the disk.
    return {circle({0.5, 0.5}, 0.5),
            united({stroked(line({0.5 - arm, 0.5 - arm}, {0.5 + arm, 0.5 + arm}), stroke * 1.3),
                    stroked(line({0.5 + arm, 0.5 - arm}, {0.5 - arm, 0.5 + arm}), stroke * 1.3)})};
}

// Built like crossOnCircle, with a check in place of the cross.
Drawing checkmarkOnCircle(qreal stroke) {
    QPainterPath check;
    check.moveTo(0.3, 0.52);
    check.lineTo(0.44, 0.67);
    check.lineTo(0.7, 0.35);
    return {circle({0.5, 0.5}, 0.5), stroked(check, stroke * 1.3)};
}

// The ring version of the question mark, its curl on a 0.24 circle.
Drawing questionMarkInCircle(qreal stroke) {
    QPainterPath question;
    question.moveTo(0.38, 0.4);
    question.arcTo(QRectF(0.38, 0.26, 0.24, 0.24), 180, -270);
    question.lineTo(0.5, 0.6);
    QPainterPath mark = stroked(question, stroke);
    mark.addEllipse(QPointF(0.5, 0.73), stroke * 0.7, stroke * 0.7);
    return {QPainterPath(), united({ring(stroke), mark})};
}

Drawing chevron(qreal stroke, bool backward) {
    // An open angle in a 0.6 × 1 box, pointing left or right.
    const qreal half = stroke / 2, near = half + 0.06, far = 0.6 - half - 0.06;
    QPainterPath angle;
    angle.moveTo(backward ? far : near, half + 0.08);
    angle.lineTo(backward ? near : far, 0.5);
    angle.lineTo(backward ? far : near, 1 - half - 0.08);
    return {QPainterPath(), stroked(angle, stroke * 1.3)};
}

// The stroke width is ignored, so all three weights draw the same gear.
Drawing gear(qreal) {
    // Eight teeth round a wheel, the hole as the mark.
    const QPointF centre(0.5, 0.5);
    QPainterPath shape;
    shape.addEllipse(centre, 0.35, 0.35);
    QPainterPath tooth;
    // One tooth is built above the origin, from 0.49 to 0.29 out. Each copy is turned in 45° steps
    // about the origin, then moved to the centre, overlapping the 0.35 wheel by 0.06.
    tooth.addRoundedRect(QRectF(-0.085, -0.49, 0.17, 0.2), 0.04, 0.04);
    for (int i = 0; i < 8; ++i) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(45.0 * i);
        shape = shape.united(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, 0.14, 0.14);
    // The hole is the mark: cut out with one colour, painted over the wheel with two.
    return {shape.simplified(), hole};
}

Drawing circlingArrows(qreal stroke) {
    // Two arcs round the centre, each ending in an arrowhead, turning clockwise.
    const QPointF centre(0.5, 0.5);
    const qreal radius = 0.34;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arcs, heads;
    // Each arc sweeps 120° clockwise, one from 165° to 45° and the other from −15° to −135°,
    // leaving two 60° gaps ahead of the heads.
    for (const qreal start : {165.0, -15.0}) {
        const qreal sweep = -120;
        QPainterPath arc;
        arc.arcMoveTo(circle, start);
        arc.arcTo(circle, start, sweep);
        arcs.addPath(arc);
        // On screen, clockwise travel at angle θ heads along (sin θ, cos θ).
        const qreal end = (start + sweep) * std::numbers::pi / 180;
        const QPointF tip = arc.currentPosition();
        const QPointF along(std::sin(end), std::cos(end));
        const QPointF across(-along.y(), along.x());
        QPolygonF head;
        // The head reaches 0.13 ahead of the arc's end, and its 0.24-wide base sits 0.03 behind
        // it.
        head << tip + along * 0.13 << tip - along * 0.03 + across * 0.12
             << tip - along * 0.03 - across * 0.12;
        heads.addPolygon(head);
        heads.closeSubpath();
    }
    // The heads are filled triangles rather than strokes, so their points stay sharp.
    return {QPainterPath(), stroked(arcs, stroke * 1.2, Qt::RoundJoin).united(heads).simplified()};
}

Drawing photoOnRectangle(qreal stroke) {
    // A photo (a frame with a hill and a sun) in front of a second frame offset up and to the right, in a
    // 1.25 × 1 box.
    const qreal half = stroke / 2, offset = 0.2;
    // Regular gives a front frame 0.97 × 0.72 at (0.04, 0.24), and the back one the same size at
    // (0.24, 0.04).
    const QRectF front(half, offset + half, 1.25 - offset - stroke, 1 - offset - stroke);
    const QRectF back = front.translated(offset, -offset);
    QPainterPath frontFrame;
    frontFrame.addRoundedRect(front, 0.1, 0.1);
    // Only the parts of the back frame that show beside the front one.
    QPainterPath backFrame;
    backFrame.addRoundedRect(back, 0.1, 0.1);
    QPainterPath cover;
    // The cover is the front frame grown by a whole stroke. Subtracting it removes the back
    // frame's stroke inside the front and leaves a gap of half a stroke beside it.
    cover.addRoundedRect(front.adjusted(-stroke, -stroke, stroke, stroke), 0.1 + stroke, 0.1 + stroke);
    QPainterPath hill;
    hill.moveTo(front.left() + 0.04, front.bottom() - 0.1);
    hill.lineTo(front.left() + 0.32, front.bottom() - 0.42);
    hill.lineTo(front.left() + 0.56, front.bottom() - 0.2);
    hill.lineTo(front.left() + 0.7, front.bottom() - 0.32);
    hill.lineTo(front.right() - 0.04, front.bottom() - 0.1);
    QPainterPath mark = stroked(frontFrame, stroke)
                            .united(stroked(backFrame, stroke).subtracted(cover))
                            .united(stroked(hill, stroke));
    // The sun sits 0.24 in from the front's right edge and 0.2 below its top.
    mark.addEllipse(QPointF(front.right() - 0.24, front.top() + 0.2), 0.08, 0.08);
    return {QPainterPath(), mark.simplified()};
}

// The preview panel's controls.
Drawing cross(qreal stroke) {
    // The arms end 0.1 short of where their caps would meet the box; regular reaches from 0.14 to
    // 0.86.
    const qreal reach = 0.5 - stroke / 2 - 0.1;
    return {QPainterPath(), united({stroked(line({0.5 - reach, 0.5 - reach}, {0.5 + reach, 0.5 + reach}), stroke),
                                    stroked(line({0.5 - reach, 0.5 + reach}, {0.5 + reach, 0.5 - reach}), stroke)})};
}

Drawing squareGrid3(qreal stroke) {
    // Three cells and two gaps fill the box inside the stroke: regular gives cells of (1 − 0.08 −
    // 0.2) / 3 = 0.24.
    const qreal half = stroke / 2, gap = 0.1, cell = (1 - stroke - 2 * gap) / 3;
    QPainterPath cells;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            cells.addRoundedRect(QRectF(half + column * (cell + gap), half + row * (cell + gap), cell, cell),
                                 0.05, 0.05);
    return {QPainterPath(), stroked(cells, stroke)};
}

Drawing fourArrows(qreal stroke) {
    // A cross of two lines with an arrowhead at each of its four ends.
    const qreal half = stroke / 2, head = 0.16;
    QPainterPath arrows = line({0.5, half}, {0.5, 1 - half});
    arrows.addPath(line({half, 0.5}, {1 - half, 0.5}));
    for (const auto& [tip, back] : std::initializer_list<std::pair<QPointF, QPointF>>{
             {{0.5, half}, {0, 1}}, {{0.5, 1 - half}, {0, -1}}, {{half, 0.5}, {1, 0}}, {{1 - half, 0.5}, {-1, 0}}}) {
        // Swapping back's coordinates gives a perpendicular for these axis-aligned directions.
        // Each barb runs 0.16 back and 0.16 out on either side of the tip.
        const QPointF across(back.y(), back.x());
        QPainterPath barb;
        barb.moveTo(tip + back * head + across * head);
        barb.lineTo(tip);
        barb.lineTo(tip + back * head - across * head);
        arrows.addPath(barb);
    }
    return {QPainterPath(), stroked(arrows, stroke)};
}

Drawing lightbulb(qreal stroke) {
    // A bulb over its screw base in a 0.7 × 1 box.
    const qreal half = stroke / 2;
    QPainterPath bulb;
    bulb.moveTo(0.22, 0.72);
    // Four cubics trace the glass from the left neck at x 0.22, over the top, to the right neck at
    // 0.48; closeSubpath draws the bottom across the neck.
    bulb.cubicTo(0.22, 0.56, half, 0.5, half, 0.33);
    bulb.cubicTo(half, 0.14, 0.16, half, 0.35, half);
    bulb.cubicTo(0.54, half, 0.7 - half, 0.14, 0.7 - half, 0.33);
    bulb.cubicTo(0.7 - half, 0.5, 0.48, 0.56, 0.48, 0.72);
    bulb.closeSubpath();
    // Two base lines sit under the bulb; the lower one is shorter, and its caps reach the box's
    // bottom.
    return {QPainterPath(), united({stroked(bulb, stroke), stroked(line({0.24, 0.84}, {0.46, 0.84}), stroke),
                                    stroked(line({0.28, 1 - half}, {0.42, 1 - half}), stroke)})};
}

Drawing squareOnDashedSquare(qreal stroke) {
    // A solid square over the bottom right of a dashed one.
    const qreal half = stroke / 2, side = 0.68;
    QPainterPath back;
    back.addRoundedRect(QRectF(half, half, side, side), 0.12, 0.12);
    QPainterPathStroker dashes;
    dashes.setWidth(stroke);
    dashes.setCapStyle(Qt::FlatCap);
    // The pattern counts in stroke widths, so dash and gap stay 1.6 widths at every weight, 0.128
    // units each for regular.
    dashes.setDashPattern({1.6, 1.6});
    const QRectF front(1 - half - side, 1 - half - side, side, side);
    QPainterPath cover;
    // As in photoOnRectangle, a cover one stroke larger than the front square clears the dashes
    // under and beside it.
    cover.addRoundedRect(front.adjusted(-stroke, -stroke, stroke, stroke), 0.12 + stroke, 0.12 + stroke);
    return {QPainterPath(), united({dashes.createStroke(back).subtracted(cover), stroked(roundedRect(front, 0.12), stroke)})};
}

Drawing playTriangle(qreal) {
    return {QPainterPath(), rounded(QPolygonF({QPointF(0.14, 0.08), QPointF(0.84, 0.5), QPointF(0.14, 0.92)}), 0.05)};
}

// Two filled bars 0.24 wide with a 0.2 gap; the right one ends at 0.74 in the 0.8-wide box.
Drawing pauseBars(qreal) {
    QPainterPath bars;
    bars.addRoundedRect(QRectF(0.06, 0.04, 0.24, 0.92), 0.06, 0.06);
    bars.addRoundedRect(QRectF(0.5, 0.04, 0.24, 0.92), 0.06, 0.06);
    return {QPainterPath(), bars};
}

// Fills the whole unit box, with no inset for a stroke.
Drawing squareFilled(qreal) {
    return {QPainterPath(), roundedRect(QRectF(0, 0, 1, 1), 0.2)};
}

// Built once on first use and never changed, which keeps entry addresses fixed for made()'s
// per-thread cache. Each entry gives aspect, height per point and builder: sun.max at 13 points is
// 14.95 high and as wide.
const std::map<QString, Definition>& definitions() {
    static const std::map<QString, Definition> made = {
        {QStringLiteral("doc"), {0.8, 1.15, document}},
        {QStringLiteral("xmark.octagon.fill"), {1.0, 1.2, crossOnOctagon}},
        {QStringLiteral("exclamationmark.triangle.fill"), {1.12, 1.1, exclamationOnTriangle}},
        {QStringLiteral("checkmark.circle"), {1.0, 1.2, checkmarkInCircle}},
        {QStringLiteral("info.circle"), {1.0, 1.2, infoInCircle}},
        {QStringLiteral("square.dashed"), {1.0, 1.1, dashedSquare}},
        {QStringLiteral("square.stack.3d.up"), {1.0, 1.3, stackedSquares}},
        // The window's sidebar and toolbar.
        {QStringLiteral("square.grid.2x2"), {1.0, 1.0, squareGrid}},
        {QStringLiteral("square.split.2x2"), {1.0, 1.0, squareSplit}},
        {QStringLiteral("water.waves"), {1.2, 0.9, waterWaves}},
        {QStringLiteral("cloud"), {1.4, 0.85, cloud}},
        {QStringLiteral("play.rectangle"), {1.3, 0.9, playRectangle}},
        {QStringLiteral("checkerboard.rectangle"), {1.3, 0.9, checkerboardRectangle}},
        {QStringLiteral("dice"), {1.0, 1.0, dice}},
        {QStringLiteral("exclamationmark.triangle"), {1.12, 1.0, exclamationTriangleOutline}},
        {QStringLiteral("map"), {1.15, 0.95, foldedMap}},
        {QStringLiteral("circle.dashed"), {1.0, 1.05, dashedCircle}},
        {QStringLiteral("questionmark.square.dashed"), {1.0, 1.0, questionMarkInDashedSquare}},
        {QStringLiteral("plus.circle"), {1.0, 1.05, plusInCircle}},
        {QStringLiteral("chevron.down"), {1.7, 0.45, chevronDown}},
        // The contact-sheet preview's pager.
        {QStringLiteral("chevron.left"), {0.6, 1.0, [](qreal stroke) { return chevron(stroke, true); }}},
        {QStringLiteral("chevron.right"), {0.6, 1.0, [](qreal stroke) { return chevron(stroke, false); }}},
        {QStringLiteral("list.bullet"), {1.25, 0.85, bulletList}},
        {QStringLiteral("square"), {1.0, 1.0, squareOutline}},
        {QStringLiteral("sun.min"), {1.0, 1.0, [](qreal stroke) { return sun(stroke, false, false); }}},
        {QStringLiteral("sun.max"), {1.0, 1.15, [](qreal stroke) { return sun(stroke, false, true); }}},
        {QStringLiteral("sun.max.fill"), {1.0, 1.15, [](qreal stroke) { return sun(stroke, true, true); }}},
        {QStringLiteral("arrow.counterclockwise"), {1.0, 1.05, counterclockwiseArrow}},
        {QStringLiteral("plus"), {1.0, 0.95, plus}},
        {QStringLiteral("square.and.arrow.up"), {0.85, 1.2, squareAndArrowUp}},
        {QStringLiteral("sidebar.right"), {1.3, 0.9, sidebarRight}},
        {QStringLiteral("chevron.backward"), {0.6, 1.0, [](qreal stroke) { return chevron(stroke, true); }}},
        {QStringLiteral("chevron.forward"), {0.6, 1.0, [](qreal stroke) { return chevron(stroke, false); }}},
        // Map comparison: the sidebar's map rows and the missing textures' sections.
        {QStringLiteral("doc.text"), {0.8, 1.15, textDocument}},
        {QStringLiteral("xmark.circle.fill"), {1.0, 1.2, crossOnCircle}},
        {QStringLiteral("chevron.right"), {0.6, 1.0, [](qreal stroke) { return chevron(stroke, false); }}},
        {QStringLiteral("checkmark.circle.fill"), {1.0, 1.2, checkmarkOnCircle}},
        {QStringLiteral("questionmark.circle"), {1.0, 1.2, questionMarkInCircle}},
        {QStringLiteral("gearshape"), {1.0, 1.15, gear}},
        {QStringLiteral("arrow.triangle.2.circlepath"), {1.0, 1.15, circlingArrows}},
        // The import sheet and the Import settings tab.
        {QStringLiteral("photo.badge.exclamationmark"), {1.3, 1.0, photoWithExclamationBadge}},
        {QStringLiteral("square.and.arrow.down"), {0.85, 1.2, squareAndArrowDown}},
        // The empty state's drop zone.
        {QStringLiteral("photo.on.rectangle"), {1.25, 1.05, photoOnRectangle}},
        // The preview panel.
        {QStringLiteral("xmark"), {1.0, 0.9, cross}},
        {QStringLiteral("square.grid.3x3"), {1.0, 1.0, squareGrid3}},
        {QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), {1.0, 1.1, fourArrows}},
        {QStringLiteral("lightbulb"), {0.7, 1.2, lightbulb}},
        {QStringLiteral("square.on.square.dashed"), {1.0, 1.1, squareOnDashedSquare}},
        {QStringLiteral("play.fill"), {0.9, 1.0, playTriangle}},
        {QStringLiteral("pause.fill"), {0.8, 1.0, pauseBars}},
        {QStringLiteral("square.fill"), {1.0, 1.0, squareFilled}},
    };
    return made;
}

// Returns null for an unknown name; each public function checks it before drawing.
const Definition* definition(const QString& name) {
    const auto found = definitions().find(name);
    return found == definitions().end() ? nullptr : &found->second;
}

// A symbol's paths at a weight, and the shape with its mark cut out: stroking and cutting cost far more
// than filling, so each is made once per thread (painter paths are not shared between threads).
struct MadeDrawing {
    Drawing drawing;
    QPainterPath cut;
};

MadeDrawing make(const Definition& found, SystemSymbol::Weight weight) {
    Drawing drawing = found.draw(strokeWidth(weight));
    // The one-colour form is the shape minus its mark, or the mark alone for outline symbols,
    // whose shape is empty.
    QPainterPath cut = drawing.shape.isEmpty() ? drawing.mark : drawing.shape.subtracted(drawing.mark);
    return MadeDrawing{std::move(drawing), std::move(cut)};
}

constexpr SystemSymbol::Weight allWeights[] = {SystemSymbol::Weight::light, SystemSymbol::Weight::regular,
                                               SystemSymbol::Weight::bold};
// Writer and reader pin the same stream version, so the paths read back in the layout
// preparedPaths() wrote.
constexpr auto preparedVersion = QDataStream::Qt_6_4;

// The paths the build made (SystemSymbol::preparedPaths), found by name and weight: a start reads them
// instead of making them. Read-only once made, so any thread may look.
class Prepared {
public:
    // Reads only an index: for each entry its name, weight and byte count, recording where its
    // paths start and skipping over them. A missing resource leaves the index empty. A truncated
    // or unreadable one keeps the entries read before the first bad one, and the others are built
    // instead.
    Prepared() {
        const QResource resource(QStringLiteral(":/symbols/prepared-paths"));
        if (!resource.isValid()) return;
        // The bytes stay alive as long as the object, so find() can read entries straight from
        // them.
        bytes_ = resource.uncompressedData();
        QDataStream in(bytes_);
        in.setVersion(preparedVersion);
        quint32 count = 0;
        in >> count;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString name;
            qint32 weight = 0;
            quint32 size = 0;
            in >> name >> weight >> size;
            // The position after the header fields is where this entry's paths begin.
            const qint64 at = in.device()->pos();
            if (in.status() != QDataStream::Ok ||
                in.skipRawData(static_cast<int>(size)) != static_cast<int>(size))
                break;
            entries_.emplace(std::pair{name, weight}, std::pair{at, static_cast<qint64>(size)});
        }
    }

    // Returns nothing for a name and weight not in the index, or whose paths fail to read; made()
    // then builds them.
    std::optional<MadeDrawing> find(const QString& name, SystemSymbol::Weight weight) const {
        const auto found = entries_.find(std::pair{name, static_cast<qint32>(weight)});
        if (found == entries_.end()) return std::nullopt;
        // fromRawData wraps a slice of bytes_ without copying it; the static Prepared outlives
        // every call.
        QDataStream in(
            QByteArray::fromRawData(bytes_.constData() + found->second.first, found->second.second));
        in.setVersion(preparedVersion);
        MadeDrawing drawing;
        in >> drawing.drawing.shape >> drawing.drawing.mark >> drawing.cut;
        if (in.status() != QDataStream::Ok) return std::nullopt;
        return drawing;
    }

private:
    QByteArray bytes_;
    std::map<std::pair<QString, qint32>, std::pair<qint64, qint64>> entries_;
};

// Read once, on the first symbol drawn from any thread; a function-local static is initialised
// thread-safely.
const Prepared& prepared() {
    static const Prepared paths;
    return paths;
}

// Each thread keeps its own paths, keyed by the definition's fixed address and the weight. The
// first request per key takes the prepared paths if present, or else builds them. The reference
// returned stays valid for the thread's life, as std::map never moves its nodes.
const MadeDrawing& made(const QString& name, const Definition& found, SystemSymbol::Weight weight) {
    thread_local std::map<std::pair<const Definition*, SystemSymbol::Weight>, MadeDrawing> drawings;
    const auto key = std::pair{&found, weight};
    auto at = drawings.find(key);
    if (at == drawings.end()) {
        auto drawing = prepared().find(name, weight);
        at = drawings.emplace(key, drawing ? *std::move(drawing) : make(found, weight)).first;
    }
    return at->second;
}

// Whole symbols at a size and in colours, drawn once: windows ask for the same few again and again.
struct ImageKey {
    QString name;
    qreal points;
    qreal scale;
    SystemSymbol::Weight weight;
    QRgb primary;
    // Absent for one-colour images; these sort before any two-colour key whose other fields are
    // equal.
    std::optional<QRgb> secondary;

    // Compares field by field, so a different point size, scale, weight or colour makes a separate
    // entry.
    bool operator<(const ImageKey& other) const {
        return std::tie(name, points, scale, weight, primary, secondary) <
               std::tie(other.name, other.points, other.scale, other.weight, other.primary, other.secondary);
    }
};

class ImageCache {
public:
    // The copy returned shares its pixels with the cached QImage through Qt's implicit sharing.
    std::optional<QImage> find(const ImageKey& key) {
        const std::lock_guard lock(mutex_);
        const auto found = images_.find(key);
        if (found == images_.end()) return std::nullopt;
        return found->second;
    }
    void insert(const ImageKey& key, const QImage& image) {
        const std::lock_guard lock(mutex_);
        // A bound against symbols drawn at ever new sizes; those in use are drawn again once.
        if (images_.size() >= limit) images_.clear();
        // emplace leaves an existing entry in place, so when two threads draw the same key, the
        // first image stays.
        images_.emplace(key, image);
    }

private:
    static constexpr std::size_t limit = 512;
    std::mutex mutex_;
    std::map<ImageKey, QImage> images_;
};

// Shared by every thread; its mutex guards each lookup and insert.
ImageCache& imageCache() {
    static ImageCache cache;
    return cache;
}

} // namespace

bool SystemSymbol::exists(const QString& name) {
    return definition(name) != nullptr;
}

// Names come out in the map's sorted order.
QStringList SystemSymbol::names() {
    QStringList result;
    for (const auto& [name, definition] : definitions())
        result << name;
    return result;
}

// An unknown name gives an empty size. chevron.down at 13 points is 5.85 high and 9.945 wide.
QSizeF SystemSymbol::size(const QString& name, qreal points) {
    const Definition* found = definition(name);
    if (!found) return {};
    const qreal height = points * found->heightPerPoint;
    return {height * found->aspect, height};
}

bool SystemSymbol::paint(QPainter& painter, const QRectF& rect, const QString& name, Weight weight,
                         const QColor& primary, const std::optional<QColor>& secondary) {
    const Definition* found = definition(name);
    // An empty rect draws nothing but still reports a known name as true.
    if (!found || rect.isEmpty()) return found != nullptr;
    // The box is fitted into the rect and centred. A 40 × 20 rect with aspect 1.3 gives a unit of
    // min(30.8, 20) = 20, so the box is 26 × 20 and starts at x 7, y 0.
    const qreal unit = std::min(rect.width() / found->aspect, rect.height());
    const QPointF origin(rect.center().x() - unit * found->aspect / 2, rect.center().y() - unit / 2);
    const auto& [drawing, cut] = made(name, *found, weight);

    // save and restore leave the caller's brush, pen, hints and transform as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(origin);
    painter.scale(unit, unit);
    // With a secondary colour the shape is painted first and the mark over it; with one colour the
    // prebuilt cut is painted, so the mark shows as a hole.
    if (secondary) {
        painter.setBrush(*secondary);
        painter.drawPath(drawing.shape);
        painter.setBrush(primary);
        painter.drawPath(drawing.mark);
    } else {
        painter.setBrush(primary);
        painter.drawPath(cut);
    }
    painter.restore();
    return true;
}

// Writes every symbol at all three weights in the layout Prepared reads: a count, then for each
// entry its name, weight, byte length, and shape, mark and cut paths. Each entry's paths are
// serialised apart first so their length is known and a reader can skip them.
QByteArray SystemSymbol::preparedPaths() {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(preparedVersion);
    const auto& all = definitions();
    // The count is the table's size times the three weights, the number of entries the loop
    // writes.
    out << static_cast<quint32>(all.size() * std::size(allWeights));
    for (const auto& [name, definition] : all) {
        for (const auto weight : allWeights) {
            const MadeDrawing drawing = make(definition, weight);
            QByteArray paths;
            QDataStream pathsOut(&paths, QIODevice::WriteOnly);
            pathsOut.setVersion(preparedVersion);
            pathsOut << drawing.drawing.shape << drawing.drawing.mark << drawing.cut;
            out << name << static_cast<qint32>(weight) << static_cast<quint32>(paths.size());
            out.writeRawData(paths.constData(), static_cast<int>(paths.size()));
        }
    }
    return bytes;
}

QImage SystemSymbol::image(const QString& name, qreal points, qreal scale, Weight weight,
                           const QColor& primary, const std::optional<QColor>& secondary) {
    const QSizeF points2D = size(name, points);
    // Unknown names and non-positive scales give a null image.
    if (points2D.isEmpty() || scale <= 0) return {};
    // Colours go into the key as ARGB, so the same symbol in another colour or at another scale is
    // a separate image.
    const ImageKey key{name,           points,
                       scale,          weight,
                       primary.rgba(), secondary ? std::optional<QRgb>(secondary->rgba()) : std::nullopt};
    if (auto cached = imageCache().find(key)) return *std::move(cached);
    // Pixels are the point size times the scale, rounded, and never under 1 × 1. plus at 13 points
    // and scale 2 is 12.35 points square, 25 pixels a side.
    QImage image((points2D * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // The ratio lets paint() work in points while the image holds the pixels at full resolution.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(), points2D), name, weight, primary, secondary);
    // Ending the painter finishes the drawing before the image is shared with the cache.
    painter.end();
    imageCache().insert(key, image);
    return image;
}

} // namespace texelforge
