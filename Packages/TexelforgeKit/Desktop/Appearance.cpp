/*
 * Dark means a window lightness (0–255 scale) below 128.
 */
#include "TexelforgeKit/Desktop/Appearance.h"

#include <QPalette>

namespace texelforgekit::Appearance {

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace texelforgekit::Appearance
