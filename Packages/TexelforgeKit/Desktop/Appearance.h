#pragma once
// The light or the dark appearance, told from the palette something is drawn with: the one rule of the
// application's windows and the file-manager preview, so that both draw tiles the same way on one desktop.
// Throws nothing.

class QPalette;

namespace texelforgekit::Appearance {

// The dark appearance: a window colour whose lightness is below the middle.
bool isDark(const QPalette& palette);

} // namespace texelforgekit::Appearance
