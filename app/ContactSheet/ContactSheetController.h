#pragma once
// The application's side of contact sheets.

#include <variant>

namespace texelforge {

namespace ContactSheetController {

// A contact sheet's gamma: a fixed value, or the one derived from how light the textures are.
struct GammaChoice {
    struct Automatic {
        bool operator==(const Automatic&) const = default;
    };
    std::variant<double, Automatic> value;

    static GammaChoice fixed(double gamma) { return {gamma}; }
    static GammaChoice automatic() { return {Automatic{}}; }

    bool operator==(const GammaChoice&) const = default;
};

} // namespace ContactSheetController

} // namespace texelforge
