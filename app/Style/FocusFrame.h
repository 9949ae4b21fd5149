#pragma once
// The mark that shows where the keyboard is: a line one pixel wide with rounded corners, in the accent
// colour made to stand at least 3:1 from the window, base and button colours that Tab stops stand on (over
// the selection, the highlighted text's colour, as it stands from the selection's), light or dark. It is
// only a line, nothing inside it, so that a texture it goes round keeps its exact colours. Items and
// widgets that paint themselves draw it with paint(); the application's style draws it for Qt's own
// widgets. Main thread only; throws nothing.

#include <QColor>
#include <QPalette>

class QPainter;
class QRect;
class QStyleOption;

namespace texelforge::FocusFrame {

// The least contrast of the mark against what it stands on.
inline constexpr double contrast = 3.0;

// The mark's colour in `palette`'s `group`, on the selection's colour when `onSelection`.
QColor colour(const QPalette& palette, QPalette::ColorGroup group, bool onSelection = false);

// The colour group an option is drawn in.
QPalette::ColorGroup group(const QStyleOption& option);

// Strokes the mark along the inside of `rect`: its outermost pixels.
void stroke(QPainter& painter, const QRect& rect, const QColor& colour);

// The mark of an item or a self-painted widget, `inset` pixels inside `rect`, once the keyboard moved the
// focus (as the style shows it): `from` gives the state and the palette. A pixel in, an item's mark keeps
// off its neighbours and lies on a selected row's own colour.
void paint(QPainter& painter, const QStyleOption& from, const QRect& rect, bool onSelection = false,
           int inset = 1);

} // namespace texelforge::FocusFrame
