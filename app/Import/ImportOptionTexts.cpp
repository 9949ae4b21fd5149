/*
 * Dithering strengths are converted between doubles, slider positions and locale percentages, all
 * through the same clamp to 0 … 1.
 */
#include "Import/ImportOptionTexts.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace texelforge::ImportOptionTexts {

namespace {

// NaN and the infinities give 0; any other value is clamped to 0 … 1.
double clamped(double strength) {
    return std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : 0.0;
}

} // namespace

QString ditherTitle(radidu::DitherMethod method) {
    switch (method) {
    case radidu::DitherMethod::none:
        return QCoreApplication::translate("ImportOptionTexts", "None");
    case radidu::DitherMethod::floydSteinberg:
        return QCoreApplication::translate("ImportOptionTexts", "Floyd–Steinberg");
    case radidu::DitherMethod::ordered:
        return QCoreApplication::translate("ImportOptionTexts", "Ordered (Bayer 4×4)");
    }
    return {};
}

QString percent(double strength) {
    const QLocale locale;
    // Rounded to a whole percent: 0.456 gives 46, followed by the locale's percent sign.
    return locale.toString(static_cast<int>(std::lround(clamped(strength) * 100))) + locale.percent();
}

int sliderValue(double strength) {
    return static_cast<int>(std::lround(clamped(strength) * sliderSteps));
}

double strength(int sliderValue) {
    // The slider value is clamped first, so 1200 gives 1.0 and 250 gives 0.25.
    return static_cast<double>(std::clamp(sliderValue, 0, sliderSteps)) / sliderSteps;
}

} // namespace texelforge::ImportOptionTexts
