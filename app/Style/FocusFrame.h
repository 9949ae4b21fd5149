#pragma once
// The frame that shows where the keyboard is, for widgets and items that paint themselves: drawn by the
// widget's style from the option's state, so it appears exactly when that style shows the focus (Fusion's
// once the keyboard moved it there), with a line inside that keeps its contrast in light and dark palettes.
// Main thread only; throws nothing.

class QPainter;
class QRect;
class QStyleOption;
class QWidget;

namespace texelforge::FocusFrame {

// Draws the frame around `rect`, whose inner line shows on the highlight when `onSelection`.
void paint(QPainter& painter, const QStyleOption& from, const QRect& rect, const QWidget* widget,
           bool onSelection = false);

} // namespace texelforge::FocusFrame
