#pragma once
// The conversion settings of one imported picture: how its size is fitted, how it is dithered and how
// strongly, whether the game's fullbright colours are avoided, the user's own size limit, and whether
// see-through textures get the game's transparent index. A value compared and hashed by all six fields,
// stored as JSON (an object with the keys "sizeMode", "dither", "ditherStrength", "avoidFullbrights",
// "maxDimension", "transparency", in that order; "maxDimension" only when set). Decoding throws
// nlohmann::json::exception: type_error for a value of the wrong type, other_error for a name that is no
// size mode or dither method. Encoding throws nothing.

#include "RADIdu/Imaging/DitherMethod.h"
#include "RADIdu/Imaging/SizeMode.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace radidu {

struct ImportOptions {
    SizeMode sizeMode = SizeMode::scaleToNearest;
    DitherMethod dither = DitherMethod::floydSteinberg;
    // Kept as given; conversion uses it clamped to 0 ... 1.
    double ditherStrength = 0.5;
    bool avoidFullbrights = true;
    // The user's limit for the longer side, on top of the game's own import limit.
    std::optional<std::int64_t> maxDimension;
    bool transparency = true;

    // The JSON form, keys in their fixed order.
    nlohmann::ordered_json encoded() const;
    // Each key that is missing or null takes its default.
    static ImportOptions decoded(const nlohmann::json& json);
    static ImportOptions decoded(const nlohmann::ordered_json& json);

    bool operator==(const ImportOptions&) const = default;
    std::size_t hashValue() const;
};

// For nlohmann's conversions (`json.get<ImportOptions>()`, `nlohmann::ordered_json j = options`).
void to_json(nlohmann::ordered_json& json, const ImportOptions& options);
void from_json(const nlohmann::json& json, ImportOptions& options);
void from_json(const nlohmann::ordered_json& json, ImportOptions& options);

} // namespace radidu

template <> struct std::hash<radidu::ImportOptions> {
    std::size_t operator()(const radidu::ImportOptions& options) const { return options.hashValue(); }
};
