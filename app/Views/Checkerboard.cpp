/*
 * Paints the pattern by filling the whole rect light and then drawing one path of dark squares
 * over it. The widget keeps its two colours, repaints only when either changes, and lets mouse
 * events pass to whatever lies beneath it.
 */
#include "Views/Checkerboard.h"

#include <QPainter>

#include <cmath>
#include <utility>

namespace texelforge {

Checkerboard::Checkerboard(QColor light, QColor dark, QWidget* parent)
    : QWidget(parent), light_(std::move(light)), dark_(std::move(dark)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Checkerboard::setColors(QColor light, QColor dark) {
    if (light == light_ && dark == dark_) return;
    light_ = std::move(light);
    dark_ = std::move(dark);
    update();
}

QPainterPath Checkerboard::darkSquares(const QSizeF& size) {
    QPainterPath path;
    if (size.isEmpty()) return path;
    // Rounded up so a partly covered row or column still gets squares: a 20 by 12 area gives 3
    // columns (ceil 2.5) and 2 rows (ceil 1.5), and paint's clip trims the overhang.
    const auto rows = static_cast<int>(std::ceil(size.height() / squareSize));
    const auto columns = static_cast<int>(std::ceil(size.width() / squareSize));
    for (int row = 0; row < rows; ++row) {
        // Starting at row % 2 staggers the rows: row 0 fills columns 0, 2, 4 and row 1 fills
        // columns 1, 3.
        for (int column = row % 2; column < columns; column += 2)
            path.addRect(column * squareSize, row * squareSize, squareSize, squareSize);
    }
    return path;
}

void Checkerboard::paint(QPainter& painter, const QRectF& rect, const QColor& light, const QColor& dark) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, light);
    painter.translate(rect.topLeft());
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    QPainterPath squares = darkSquares(rect.size());
    squares.setFillRule(Qt::WindingFill);
    painter.drawPath(squares);
    painter.restore();
}

void Checkerboard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), light_, dark_);
}

} // namespace texelforge
