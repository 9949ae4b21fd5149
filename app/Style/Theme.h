#pragma once
// The colours and the one font that several views share, so that checkerboards behind see-through images,
// the preview's canvas and marks, texture names, warnings and errors look the same everywhere. Colours that
// follow the light or dark appearance are resolved from the palette they are drawn with, at drawing time:
// a view repaints on QEvent::PaletteChange and gets the other pair without being rebuilt. Main thread
// (fonts need the running application); throws nothing.

#include <QColor>
#include <QFont>
#include <QPalette>

#include <vector>

namespace texelforge::Theme {

// The dark appearance: the kit's rule (a window colour whose lightness is below the middle), which the
// file-manager preview follows too.
bool isDark(const QPalette& palette);

// Behind see-through images in the window.
namespace Checkerboard {
// White level 0.92 in the light appearance, 0.34 in the dark.
QColor light(const QPalette& palette);
// White level 0.80 in the light appearance, 0.26 in the dark.
QColor dark(const QPalette& palette);
// The quaternary fill around the image of a preview box: a touch of the text colour over the window's.
QColor surroundings(const QPalette& palette);
} // namespace Checkerboard

// The preview panel, the same in both appearances.
namespace QuickLook {
// sRGB grey, white level 0.11.
QColor canvas();
// White at opacity 0.8: centre-tile marks, decal and sky outlines.
QColor tileOutline();
// Yellow at opacity 0.55: the half-offset view's guides.
QColor offsetGuide();
// The accent colour: the selected frame of the animation strip.
QColor frameStripSelection(const QPalette& palette);
// sRGB greys, white levels 0.34 and 0.26.
QColor checkerLight();
QColor checkerDark();

// The preview panel's text styles, at fixed pixel sizes: the panel keeps one look whatever the desktop's
// font size, as its layout counts on them. The family is the desktop's; `monospaced` takes its fixed
// font's.
QFont title3(bool monospaced = false);
QFont headline(bool monospaced = false);
QFont callout();
QFont caption();
} // namespace QuickLook

// A fixed-pitch font at the desktop's fixed font size: texture names. The desktop's fixed font when it
// draws every glyph at one advance, else the first installed family that does.
const QFont& nameFont();
// Symbols' colours, at least 3:1 on light and dark backgrounds alike.
QColor warning();
QColor error();
// The same hues as text on the palette's window and base: at least 4.5:1, darker or lighter as needed.
QColor warningText(const QPalette& palette);
QColor errorText(const QPalette& palette);

// The contrast ratio of two opaque colours, 1 to 21, as readability guidelines count it.
double contrast(const QColor& a, const QColor& b);
// The colour, or the nearest of its hue towards black or white, that keeps `minimum` against each
// background; a translucent colour is first laid over the first background.
QColor readable(const QColor& colour, const std::vector<QColor>& backgrounds, double minimum = 4.5);
// The palette with secondary text (placeholder text) and links readable, at 4.5:1 on its window and base
// colours in each colour group; the other roles as they were.
QPalette readablePalette(QPalette palette);

} // namespace texelforge::Theme
