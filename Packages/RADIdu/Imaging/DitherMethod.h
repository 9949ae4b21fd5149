#pragma once
// How a picture's colours are spread over the palette when it is quantised. The raw values are the stored
// identifiers. Throws nothing.

#include <array>
#include <optional>
#include <string_view>

namespace radidu {

enum class DitherMethod { none, floydSteinberg, ordered };

// In the order the import sheet offers them.
inline constexpr std::array<DitherMethod, 3> allDitherMethods = {
    DitherMethod::none, DitherMethod::floydSteinberg, DitherMethod::ordered};

inline std::string_view rawValue(DitherMethod method) {
    switch (method) {
    case DitherMethod::none:
        return "none";
    case DitherMethod::floydSteinberg:
        return "floydSteinberg";
    case DitherMethod::ordered:
        return "ordered";
    }
    return {};
}

inline std::optional<DitherMethod> ditherMethodFromRawValue(std::string_view raw) {
    for (const DitherMethod method : allDitherMethods)
        if (rawValue(method) == raw) return method;
    return std::nullopt;
}

} // namespace radidu
