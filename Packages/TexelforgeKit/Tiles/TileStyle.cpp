/*
 * Builds the light and dark tile styles from sRGB components given as fractions from 0 to 1. The
 * constructor picks each colour by the dark flag and moves the caller's three fonts into place.
 * Metrics and the other fonts keep their in-class defaults.
 */
#include "TexelforgeKit/Tiles/TileStyle.h"

#include <utility>

namespace texelforgekit {

namespace {

// Each component is converted to float, as QColor::fromRgbF takes it.
QColor rgba(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}

// Uses the same value for all three channels; alpha defaults to opaque, so grey(0, 0.05) is black
// at 5 % opacity.
QColor grey(double white, double alpha = 1) {
    return rgba(white, white, white, alpha);
}

} // namespace

TileStyle::TileStyle(bool dark, QFont nameFont_, QFont detailFont_, QFont titleFont_)
    : tileBackground(dark ? grey(1, 0.06) : grey(0, 0.05)), name(dark ? grey(0.95) : grey(0.11)),
      secondary(dark ? grey(0.63) : grey(0.43)), separator(dark ? grey(1, 0.12) : grey(0, 0.12)),
      warning(dark ? rgba(1, 0.62, 0.04, 1) : rgba(0.78, 0.42, 0, 1)),
      checkerLight(dark ? grey(0.34) : grey(0.92)), checkerDark(dark ? grey(0.26) : grey(0.8)),
      nameFont(std::move(nameFont_)), detailFont(std::move(detailFont_)), titleFont(std::move(titleFont_)),
      page(dark ? grey(0.11) : grey(1)), link(dark ? rgba(0.78, 0.61, 0.94, 1) : rgba(0.49, 0.24, 0.66, 1)) {}

} // namespace texelforgekit
