/*
 * Maps each of the three dithering cases to its raw name, shown title and the conversion's
 * DitherMethod, each through a switch over the case.
 */
#include "Shortcuts/DitherOption.h"

namespace texelforge {

const std::array<DitherOption, 3> DitherOption::allCases{none, floydSteinberg, ordered};

// Compares the text exactly with each case's raw value in allCases order, so "ordered" gives the
// third case and "Ordered" or any other text gives none.
std::optional<DitherOption> DitherOption::fromRawValue(std::string_view rawValue) {
    for (const auto option : allCases) {
        if (option.rawValue() == rawValue) return option;
    }
    return std::nullopt;
}

std::string DitherOption::rawValue() const {
    switch (value_) {
    case none:
        return "none";
    case floydSteinberg:
        return "floydSteinberg";
    case ordered:
        // The last case breaks to the return after the switch, so the function ends in a return on
        // every path.
        break;
    }
    return "ordered";
}

QString DitherOption::typeDisplayName() {
    //: Shortcuts: the dithering option's type
    return tr("Dithering");
}

QString DitherOption::title() const {
    switch (value_) {
    case none:
        //: Shortcuts: no dithering
        return tr("None");
    case floydSteinberg:
        return tr("Floyd–Steinberg");
    case ordered:
        break;
    }
    //: Shortcuts: dithering option
    return tr("Ordered (Bayer 4×4)");
}

radidu::DitherMethod DitherOption::ditherMethod() const {
    switch (value_) {
    case none:
        return radidu::DitherMethod::none;
    case floydSteinberg:
        return radidu::DitherMethod::floydSteinberg;
    case ordered:
        break;
    }
    return radidu::DitherMethod::ordered;
}

} // namespace texelforge
