/*
 * Encodes ImportOptions as an ordered JSON object and decodes them from either nlohmann JSON
 * flavour through one template. Decoding checks the type of each key that is present and turns bad
 * values into nlohmann exceptions. The hash covers the same six fields as the defaulted equality.
 */
#include "RADIdu/Imaging/ImportOptions.h"

#include "RADIdu/Binary/Hasher.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace radidu {

namespace {

// A null counts as absent, so a key set to null keeps its default.
template <typename Json> const Json* presentValue(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

// Each checker throws type_error 302 naming the key instead of letting get<>() convert. For
// example, 1 given for a boolean, or "0.5" given for a number, is refused.
template <typename Json> bool boolean(const Json& value, const char* key) {
    if (!value.is_boolean())
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be a boolean",
                                                 &value);
    return value.template get<bool>();
}

template <typename Json> std::string string(const Json& value, const char* key) {
    if (!value.is_string())
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be a string",
                                                 &value);
    return value.template get<std::string>();
}

template <typename Json> double number(const Json& value, const char* key) {
    if (!value.is_number())
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be a number",
                                                 &value);
    return value.template get<double>();
}

// A whole number that fits 64 bits; a fraction (512.5) or an out-of-range value is refused rather than cut.
template <typename Json> std::int64_t integer(const Json& value, const char* key) {
    // An unsigned value above the int64 maximum, such as 2^63, falls through to the throw.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.template get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(unsignedValue);
    } else if (value.is_number_integer()) {
        return value.template get<std::int64_t>();
    } else if (value.is_number_float()) {
        // For example, 512.0 is taken as 512, while 512.5 and 1e19 are refused.
        const double d = value.template get<double>();
        // 2^63 itself is out of range; every double below it in magnitude converts exactly.
        if (std::trunc(d) == d && std::fabs(d) < 9223372036854775808.0) return static_cast<std::int64_t>(d);
    }
    throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be an integer", &value);
}

// Options start from their defaults, and keys not named below are ignored.
template <typename Json> ImportOptions decode(const Json& json) {
    if (!json.is_object())
        throw nlohmann::json::type_error::create(302, "import options must be an object", &json);
    ImportOptions options;
    if (const auto* value = presentValue(json, "sizeMode")) {
        const auto mode = sizeModeFromRawValue(string(*value, "sizeMode"));
        // A string that names nothing is other_error 501, told apart from a non-string, which is
        // type_error 302.
        if (!mode) throw nlohmann::json::other_error::create(501, "\"sizeMode\" names no size mode", value);
        options.sizeMode = *mode;
    }
    if (const auto* value = presentValue(json, "dither")) {
        const auto method = ditherMethodFromRawValue(string(*value, "dither"));
        if (!method)
            throw nlohmann::json::other_error::create(501, "\"dither\" names no dither method", value);
        options.dither = *method;
    }
    if (const auto* value = presentValue(json, "ditherStrength"))
        options.ditherStrength = number(*value, "ditherStrength");
    if (const auto* value = presentValue(json, "avoidFullbrights"))
        options.avoidFullbrights = boolean(*value, "avoidFullbrights");
    if (const auto* value = presentValue(json, "maxDimension"))
        options.maxDimension = integer(*value, "maxDimension");
    if (const auto* value = presentValue(json, "transparency"))
        options.transparency = boolean(*value, "transparency");
    return options;
}

} // namespace

nlohmann::ordered_json ImportOptions::encoded() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["sizeMode"] = std::string(rawValue(sizeMode));
    json["dither"] = std::string(rawValue(dither));
    json["ditherStrength"] = ditherStrength;
    json["avoidFullbrights"] = avoidFullbrights;
    // An unset limit is left out rather than written as null; decoding the missing key gives
    // nullopt again, so encoding and decoding round-trip.
    if (maxDimension) json["maxDimension"] = *maxDimension;
    json["transparency"] = transparency;
    return json;
}

ImportOptions ImportOptions::decoded(const nlohmann::json& json) {
    return decode(json);
}

ImportOptions ImportOptions::decoded(const nlohmann::ordered_json& json) {
    return decode(json);
}

std::size_t ImportOptions::hashValue() const {
    Hasher hasher;
    // Enums hash by their underlying value.
    hasher.combine(static_cast<std::int64_t>(sizeMode));
    hasher.combine(static_cast<std::int64_t>(dither));
    // Adding +0.0 turns -0.0 into +0.0, so values that compare equal hash alike.
    hasher.combine(std::bit_cast<std::int64_t>(ditherStrength + 0.0));
    hasher.combine(avoidFullbrights);
    // The presence flag is hashed beside value_or(0), so an unset limit and a limit of 0 hash
    // apart.
    hasher.combine(maxDimension.has_value());
    hasher.combine(maxDimension.value_or(0));
    hasher.combine(transparency);
    return hasher.finalize();
}

// These adapters let nlohmann find the conversions by argument-dependent lookup; encoding exists
// only for ordered_json.
void to_json(nlohmann::ordered_json& json, const ImportOptions& options) {
    json = options.encoded();
}

void from_json(const nlohmann::json& json, ImportOptions& options) {
    options = ImportOptions::decoded(json);
}

void from_json(const nlohmann::ordered_json& json, ImportOptions& options) {
    options = ImportOptions::decoded(json);
}

} // namespace radidu
