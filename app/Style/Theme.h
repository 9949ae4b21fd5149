#pragma once
// The colours and the one font that several views share, so that checkerboards behind see-through images,
// the preview's canvas and marks, texture names, warnings and errors look the same everywhere. Colours that
// follow the light or dark appearance are resolved from the palette they are drawn with, at drawing time:
// a view repaints on QEvent::PaletteChange and gets the other pair without being rebuilt. Main thread
// (fonts need the running application); throws nothing.

#include <QColor>
#include <QFont>

class QPalette;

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

// The desktop's fixed-pitch font at its own size: texture names being edited.
const QFont& nameFont();
// Readable on light and dark backgrounds alike.
QColor warning();
QColor error();

} // namespace texelforge::Theme
