#pragma once
// The few text styles the window's small controls share, made from the font a widget already has so that
// they follow the desktop's size: a caption a step smaller, a callout a touch smaller, a semibold header,
// and digits of equal width for counts and values that change under the reader. Main thread; throws
// nothing.

#include <QFont>

namespace texelforge::ViewFonts {

QFont caption(const QFont& base);
QFont callout(const QFont& base);
// The small semibold text over the sidebar's sections.
QFont sectionHeader(const QFont& base);
// The font itself when its digits already share one width (most desktop fonts' do), else the
// fixed-pitch font at its size: this Qt has no switch for a font's tabular digits.
QFont monospacedDigits(const QFont& font);

} // namespace texelforge::ViewFonts
