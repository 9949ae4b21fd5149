#pragma once
// The texts of import settings that the import sheet and the Import settings tab share: the dithering
// methods' titles and a dithering strength as a whole percentage in the user's locale. Main thread (the
// translations); throws nothing.

#include "RADIdu/Imaging/DitherMethod.h"

#include <QString>

namespace texelforge::ImportOptionTexts {

QString ditherTitle(radidu::DitherMethod method);
// 0.5 is "50%" in English; the strength is clamped to 0 … 1 as conversion uses it.
QString percent(double strength);

// A strength in 0 … 1 and the position of a slider over 0 … sliderSteps that stands for it.
inline constexpr int sliderSteps = 1000;
int sliderValue(double strength);
double strength(int sliderValue);

} // namespace texelforge::ImportOptionTexts
