/*
 * Implements the preview light: its look's string form, applying it to a 256-entry palette, its
 * JSON form and its hash. lit takes one of three paths: the colours unchanged, a colormap lookup
 * for the software look, or per-channel multiplication through scaledChannel that skips glowing
 * indices. jsonData writes both fields and fromJSON reads them back, falling back to the default
 * field by field. hashValue hashes the look and the light's bit pattern.
 */
#include "TexelforgeKit/Rendering/Lighting.h"

#include "RADIdu/Binary/Hasher.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <bit>
#include <charconv>
#include <cmath>

namespace texelforgekit {

using radidu::Palette;
using radidu::SurfaceKind;

// Default member values: the modern look at light 1.0.
const Lighting Lighting::standard = Lighting{};

std::string Lighting::rawValue(Look look) {
    switch (look) {
    case Look::modern:
        return "modern";
    case Look::software:
        return "software";
    }
    // Reached only for a Look outside its two enumerators.
    return "modern";
}

// Exact, case-sensitive match, so "Software" gives none.
std::optional<Lighting::Look> Lighting::lookFromRawValue(std::string_view rawValue) {
    for (const Look candidate : allLooks) {
        if (Lighting::rawValue(candidate) == rawValue) return candidate;
    }
    return std::nullopt;
}

// Example: factor 1.5 on channel 100 gives 150, and factor 0.5 on channel 3 gives 1.5, which
// lround makes 2.
std::uint8_t scaledChannel(double factor, std::uint8_t channel) {
    const double value = factor * channel;
    // Clamped before rounding: lround of a huge or NaN value has no meaningful result. Rounding is
    // monotone and the bounds are whole, so this equals clamping the rounded value.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint8_t>(std::lround(value));
}

Palette::Colors Lighting::lit(const Palette::Colors& colors, const radidu::GameProfile& profile,
                              SurfaceKind kind, bool ownPalette) const {
    // Liquid and sky kinds and a light of exactly 1.0 return the input colours under either look.
    if (kind == SurfaceKind::liquid || kind == SurfaceKind::sky || light == 1.0) return colors;
    if (look == Look::software && !ownPalette) {
        if (const auto colormap = profile.colormap()) {
            // The light becomes a colormap row once; each index i then takes the colour of the
            // index the colormap gives for i in that row.
            const std::int64_t level = radidu::Colormap::level(light);
            Palette::Colors result;
            for (std::size_t i = 0; i < result.size(); ++i)
                result[i] = colors[colormap->index(static_cast<std::uint8_t>(i), level)];
            return result;
        }
    }
    // Reached by the modern look, and by the software look when the texture has its own palette or
    // the profile has no colormap.
    Palette::Colors result = colors;
    for (std::size_t i = 0; i < result.size(); ++i) {
        // Indices the profile marks fullbright for this kind keep their colour at any light.
        if (profile.isFullbright(static_cast<std::uint8_t>(i), kind)) continue;
        auto& color = result[i];
        color = {scaledChannel(light, color.r), scaledChannel(light, color.g), scaledChannel(light, color.b)};
    }
    return result;
}

std::optional<QByteArray> Lighting::jsonData() const {
    if (!std::isfinite(light)) return std::nullopt;
    // Written by hand: a QJsonObject would sort "light" before "look".
    char number[32];
    // to_chars without a format writes the shortest text that reads back as the same double, so
    // fromJSON restores the light exactly; 32 bytes fit any double.
    const auto written = std::to_chars(number, number + sizeof number, light);
    QByteArray out = "{\"look\":\"";
    out += QByteArray::fromStdString(rawValue(look));
    out += "\",\"light\":";
    out += QByteArray(number, static_cast<qsizetype>(written.ptr - number));
    out += '}';
    return out;
}

std::optional<Lighting> Lighting::fromJSON(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    Lighting result;
    const QJsonValue storedLook = object.value(QStringLiteral("look"));
    if (storedLook.isString()) {
        // An unknown look string is ignored and modern is kept, rather than rejecting the whole
        // object.
        if (const auto known = lookFromRawValue(storedLook.toString().toStdString())) result.look = *known;
    }
    const QJsonValue storedLight = object.value(QStringLiteral("light"));
    // Only a JSON number replaces the default 1.0; a string such as "1.5" is ignored.
    if (storedLight.isDouble()) result.light = storedLight.toDouble();
    return result;
}

std::optional<Lighting> Lighting::fromJSON(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Malformed text and a top-level array or scalar are rejected before any field is read.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return fromJSON(QJsonValue(document.object()));
}

std::size_t Lighting::hashValue() const {
    radidu::Hasher hasher;
    hasher.combine(static_cast<std::int64_t>(look));
    // 0.0 and -0.0 are equal, so they must hash alike.
    const double normalised = light == 0 ? 0.0 : light;
    // After signed zeros are folded, the double's raw bits go into the hash together with the
    // look.
    hasher.combine(std::bit_cast<std::int64_t>(normalised));
    return hasher.finalize();
}

} // namespace texelforgekit
