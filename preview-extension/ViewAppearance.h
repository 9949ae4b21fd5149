#pragma once
// What the preview's views take from their window: the light or dark appearance (the kit's rule that the
// application follows too, over the widget's palette), the pixels per point of the window they are shown
// in, and the dark palette that `--dark` puts on a preview. Main thread; throws nothing.

#include <QPalette>

class QWidget;

namespace texelforge::ViewAppearance {

// Without a window of its own, a view renders for a screen of two pixels per point.
inline constexpr qreal scaleWithoutWindow = 2;

bool isDark(const QWidget& widget);
// The device pixel ratio of the widget's window, or scaleWithoutWindow when it has none yet.
qreal backingScale(const QWidget& widget);
// A palette of the dark appearance, for drawing a dark preview on any desktop.
QPalette darkPalette();

} // namespace texelforge::ViewAppearance
