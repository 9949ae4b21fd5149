#pragma once
// Light and dark 8-point squares behind images with see-through pixels, the top-left square dark. The
// caller picks the pair of colours (the window's theme pair, or the preview panel's own). Drawn with two
// fills whatever the size: the light background, then one path holding every dark square; squares cut by
// the right or bottom edge are clipped there. Main thread for the widget, any thread for the painter;
// throws nothing.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace texelforge {

class Checkerboard : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal squareSize = 8;

    Checkerboard(QColor light, QColor dark, QWidget* parent = nullptr);

    const QColor& light() const { return light_; }
    const QColor& dark() const { return dark_; }
    void setColors(QColor light, QColor dark);

    // The dark squares of an area of this size, from its top-left corner, whole squares at the edges.
    static QPainterPath darkSquares(const QSizeF& size);
    // The pattern over `rect`, starting at its top-left corner and clipped to it.
    static void paint(QPainter& painter, const QRectF& rect, const QColor& light, const QColor& dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor light_;
    QColor dark_;
};

} // namespace texelforge
