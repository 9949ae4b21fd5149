/*
 * Maps each of the three size choices to its raw text, its translated title and its
 * radidu::SizeMode, each through a switch. fromRawValue() scans allCases and compares each case's
 * rawValue() with the input.
 */
#include "Shortcuts/SizeModeOption.h"

namespace texelforge {

// This order is the order fromRawValue() tries the cases in.
const std::array<SizeModeOption, 3> SizeModeOption::allCases{scale, crop, keep};

std::optional<SizeModeOption> SizeModeOption::fromRawValue(std::string_view rawValue) {
    // The comparison is exact and case-sensitive, so "Scale" or " scale" yields none.
    for (const auto option : allCases) {
        if (option.rawValue() == rawValue) return option;
    }
    return std::nullopt;
}

std::string SizeModeOption::rawValue() const {
    switch (value_) {
    case scale:
        return "scale";
    case crop:
        return "crop";
    case keep:
        // keep breaks out to the return after the switch, so every path through the function
        // returns a text.
        break;
    }
    return "keep";
}

QString SizeModeOption::typeDisplayName() {
    //: Shortcuts: the size option's type
    return tr("Size");
}

QString SizeModeOption::title() const {
    switch (value_) {
    case scale:
        //: Shortcuts: size option
        return tr("Scale to nearest valid size");
    case crop:
        //: Shortcuts: size option
        return tr("Crop to valid size");
    case keep:
        break;
    }
    //: Shortcuts: size option
    return tr("Keep size when valid");
}

// The mapping is one to one: scale gives scaleToNearest, crop gives cropToMultiple and keep gives
// keepSize.
radidu::SizeMode SizeModeOption::sizeMode() const {
    switch (value_) {
    case scale:
        return radidu::SizeMode::scaleToNearest;
    case crop:
        return radidu::SizeMode::cropToMultiple;
    case keep:
        break;
    }
    return radidu::SizeMode::keepSize;
}

} // namespace texelforge
