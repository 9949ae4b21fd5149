#pragma once
// The desktop's own style, with one change to the palettes it gives the application: secondary text and
// links made readable on the window and base colours (Theme::readablePalette), light or dark, whichever
// colour scheme the desktop has. Its standard icons are the base style's, made when first drawn
// (DeferredIcon). Fusion's window toolbar is drawn as Fusion draws it, pixel for pixel, with its two lines
// filled rather than stroked: Qt hands every pixel of a stroked line to its painting threads as a span of
// its own, which costs the first paint milliseconds. Over Fusion, bare or inside the desktop's own proxy
// style (qt6ct's), the focus shows as FocusFrame's line, which stands out in dark palettes too: the focus
// frame (without Fusion's fill over what it frames), and the outline of a focused button, field or slider
// handle in its colour. Installed once at start; the palette follows the desktop's changes. Main thread;
// throws nothing.

#include <QProxyStyle>

namespace texelforge {

class ReadableStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps a new instance of the application's present style.
    static void install();

    using QProxyStyle::polish;
    void polish(QPalette& palette) override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    explicit ReadableStyle(QStyle* base);
    bool isFusion() const;
};

} // namespace texelforge
