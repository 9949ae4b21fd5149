#pragma once
// The textures of a compiled map of the Quake family: the mip textures it embeds, the names of those it only
// refers to, the WADs its world entity lists, and the clues that tell its game. Works on the whole file's
// bytes and never opens a file (listed WAD paths are data). Reading throws WADError.

#include "RADIdu/Model/Lump.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace radidu::MapTextures {

// The compiled-map formats read; the raw values are the texts shown to users.
enum class Format { bsp29, bsp2, bsp2Precursor, bsp30 };

inline std::string_view rawValue(Format format) {
    switch (format) {
    case Format::bsp29:
        return "BSP 29";
    case Format::bsp2:
        return "BSP2";
    case Format::bsp2Precursor:
        return "2PSB";
    case Format::bsp30:
        return "BSP 30";
    }
    return {};
}

inline std::optional<Format> formatFromRawValue(std::string_view raw) {
    for (Format f : {Format::bsp29, Format::bsp2, Format::bsp2Precursor, Format::bsp30})
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

// What kind of compiled map some bytes are: one this reader reads, or one of another engine, named for the
// user.
struct Detection {
    struct Supported {
        Format format;
        bool operator==(const Supported&) const = default;
    };
    struct Unsupported {
        std::string name;
        bool operator==(const Unsupported&) const = default;
    };
    std::variant<Supported, Unsupported> value;

    static Detection supported(Format format) { return {Supported{format}}; }
    static Detection unsupported(std::string name) { return {Unsupported{std::move(name)}}; }
    bool operator==(const Detection&) const = default;
};

// What `read` returns; every list keeps the order of the map's texture directory.
struct Contents {
    Format format;
    // The embedded textures that decode, each a new lump with a new id and its pixels copied out of the map.
    std::vector<Lump> textures;
    // Textures whose pixels the map leaves to a WAD.
    std::vector<std::string> referencedNames;
    std::int64_t emptyEntries = 0;
    // Entries that could not be read or decoded ("#" and the slot number when even the name is missing).
    std::vector<std::string> unreadableNames;
};

// What `names` returns: no pixels decoded.
struct Names {
    Format format;
    // Entries that carry a valid mip texture layout.
    std::vector<std::string> embedded;
    std::vector<std::string> referenced;
    std::int64_t emptyEntries = 0;
    std::vector<std::string> unreadableNames;
    // As the world entity lists them; empty when the entities cannot be read.
    std::vector<std::string> wadPaths;

    // Embedded names, then referenced ones.
    std::vector<std::string> all() const;
    bool operator==(const Names&) const = default;
};

// What game detection looks at.
struct GameClues {
    Format format;
    // The whole models lump, uninterpreted.
    std::vector<std::uint8_t> models;
    std::int64_t faceCount = 0;
    // Lower case; empty when the entities cannot be read.
    std::set<std::string> worldspawnKeys;
    bool operator==(const GameClues&) const = default;
};

// Lumps of the map's directory that are read.
constexpr int entitiesLump = 0;
constexpr int texturesLump = 2;
constexpr int facesLump = 7;
constexpr int modelsLump = 14;
constexpr std::int64_t lumpCount = 15;
// Version or magic, then offset and length of each lump.
constexpr std::int64_t headerSize = 4 + lumpCount * 8;

// The bytes of one face record, by which the faces lump's length is divided.
std::int64_t faceRecordSize(Format format);

// Nothing when the bytes are no compiled map. Never throws.
std::optional<Detection> detect(std::span<const std::uint8_t> data);

// Throws unknownFormat, unsupportedFormat(name), truncated, lumpOutOfBounds, invalidLumpCount, or
// suspiciousDirectory when the embedded textures claim far more pixels than the texture lump holds.
// A single bad texture is named in unreadableNames instead.
Contents read(std::span<const std::uint8_t> data);

// Throws as `read` does, except suspiciousDirectory; the entities lump never makes it throw.
Names names(std::span<const std::uint8_t> data);

// Throws unknownFormat, unsupportedFormat(name), truncated, or lumpOutOfBounds for the faces or models lump;
// the entities lump never makes it throw.
GameClues gameClues(std::span<const std::uint8_t> data);

} // namespace radidu::MapTextures
