#include "App/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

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

struct Definition {
    // Width over height.
    qreal aspect;
    // Height over the point size.
    qreal heightPerPoint;
    std::function<Drawing(qreal stroke)> draw;
};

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
    return outline.united(stroked(outline, 2 * radius)).simplified();
}

QPolygonF regularPolygon(int corners, QPointF centre, qreal radius, qreal startAngle) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const qreal angle = startAngle + 2 * std::numbers::pi * i / corners;
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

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
    return {shape, stroked(cross, stroke * 1.25)};
}

Drawing exclamationOnTriangle(qreal stroke) {
    // A triangle in a 1.12 × 1 box; its corners' arcs reach the box's edges.
    const qreal radius = 0.1;
    QPolygonF triangle;
    triangle << QPointF(0.56, radius) << QPointF(1.12 - radius, 1 - radius) << QPointF(radius, 1 - radius);
    QPainterPath shape = rounded(triangle, radius);
    const qreal width = stroke * 1.2;
    QPainterPath bar;
    bar.moveTo(0.56, 0.36);
    bar.lineTo(0.56, 0.63);
    QPainterPath mark = stroked(bar, width);
    mark.addEllipse(QPointF(0.56, 0.79), width * 0.62, width * 0.62);
    return {shape, mark.simplified()};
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

Drawing gear(qreal) {
    // Eight teeth round a wheel, the hole as the mark.
    const QPointF centre(0.5, 0.5);
    QPainterPath shape;
    shape.addEllipse(centre, 0.35, 0.35);
    QPainterPath tooth;
    tooth.addRoundedRect(QRectF(-0.085, -0.49, 0.17, 0.2), 0.04, 0.04);
    for (int i = 0; i < 8; ++i) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(45.0 * i);
        shape = shape.united(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, 0.14, 0.14);
    return {shape.simplified(), hole};
}

Drawing circlingArrows(qreal stroke) {
    // Two arcs round the centre, each ending in an arrowhead, turning clockwise.
    const QPointF centre(0.5, 0.5);
    const qreal radius = 0.34;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arcs, heads;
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
        head << tip + along * 0.13 << tip - along * 0.03 + across * 0.12
             << tip - along * 0.03 - across * 0.12;
        heads.addPolygon(head);
        heads.closeSubpath();
    }
    return {QPainterPath(), stroked(arcs, stroke * 1.2, Qt::RoundJoin).united(heads).simplified()};
}

const std::map<QString, Definition>& definitions() {
    static const std::map<QString, Definition> made = {
        {QStringLiteral("doc"), {0.8, 1.15, document}},
        {QStringLiteral("xmark.octagon.fill"), {1.0, 1.2, crossOnOctagon}},
        {QStringLiteral("exclamationmark.triangle.fill"), {1.12, 1.1, exclamationOnTriangle}},
        {QStringLiteral("chevron.backward"), {0.6, 1.0, [](qreal stroke) { return chevron(stroke, true); }}},
        {QStringLiteral("chevron.forward"), {0.6, 1.0, [](qreal stroke) { return chevron(stroke, false); }}},
        {QStringLiteral("gearshape"), {1.0, 1.15, gear}},
        {QStringLiteral("arrow.triangle.2.circlepath"), {1.0, 1.15, circlingArrows}},
    };
    return made;
}

const Definition* definition(const QString& name) {
    const auto found = definitions().find(name);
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
    if (!found) return {};
    const qreal height = points * found->heightPerPoint;
    return {height * found->aspect, height};
}

bool SystemSymbol::paint(QPainter& painter, const QRectF& rect, const QString& name, Weight weight,
                         const QColor& primary, const std::optional<QColor>& secondary) {
    const Definition* found = definition(name);
    if (!found || rect.isEmpty()) return found != nullptr;
    const qreal unit = std::min(rect.width() / found->aspect, rect.height());
    const QPointF origin(rect.center().x() - unit * found->aspect / 2, rect.center().y() - unit / 2);
    Drawing drawing = found->draw(strokeWidth(weight));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(origin);
    painter.scale(unit, unit);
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
    QImage image((points2D * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(), points2D), name, weight, primary, secondary);
    return image;
}

} // namespace texelforge
