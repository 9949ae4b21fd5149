#pragma once
// The preview light: a look (through the game's colormap, as the software renderer drew, or a smooth
// multiplication) and a light level, 1.0 being normal light. Stored by the preview panel as JSON. A plain
// value; every operation is pure and may run on any thread. Throws nothing.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/Palette.h"

#include <QByteArray>
#include <QJsonValue>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace texelforgekit {

struct Lighting {
    enum class Look : std::uint8_t { modern, software };
    static constexpr std::array<Look, 2> allLooks = {Look::modern, Look::software};

    struct Range {
        double lowerBound;
        double upperBound;
    };
    // What the light controls offer; stored values outside it are used as they are.
    static constexpr Range lightRange = {0.0, 2.0};

    Look look = Look::modern;
    double light = 1.0;

    // Modern look at normal light.
    static const Lighting standard;

    static std::string rawValue(Look look);
    static std::optional<Look> lookFromRawValue(std::string_view rawValue);

    // The colours of a palette as they look under this light. Liquids and skies, and normal light, keep
    // their colours. The software look maps each index through the game's colormap, unless the texture has
    // its own palette or the game has no colormap; otherwise every colour that does not glow for the kind
    // is multiplied by the light.
    radidu::Palette::Colors lit(const radidu::Palette::Colors& colors, const radidu::GameProfile& profile,
                                radidu::SurfaceKind kind, bool ownPalette) const;

    // {"look":…,"light":…} in that order; none when the light is not a finite number, which JSON cannot
    // carry.
    std::optional<QByteArray> jsonData() const;
    // None unless the value is a JSON object; a missing or unknown look reads as modern, a missing or
    // non-numeric light as 1.0.
    static std::optional<Lighting> fromJSON(const QJsonValue& value);
    static std::optional<Lighting> fromJSON(const QByteArray& data);

    bool operator==(const Lighting&) const = default;
    std::size_t hashValue() const;
};

// A channel times a factor, rounded half away from zero and kept within 0 ... 255 (NaN gives 0).
std::uint8_t scaledChannel(double factor, std::uint8_t channel);

} // namespace texelforgekit

template <> struct std::hash<texelforgekit::Lighting> {
    std::size_t operator()(const texelforgekit::Lighting& lighting) const { return lighting.hashValue(); }
};
