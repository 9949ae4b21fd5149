/*
 * Reads the texture side of a compiled Quake-family map from its whole file. detect picks the
 * format from the first four bytes, and lumpRange and lumpBytes locate lumps through the header's
 * offset-and-length table. forEachEntry walks the texture lump's directory and turns each slot
 * into one Entry alternative, which read, names and gameClues fold into their results through an
 * Overloaded visitor. The entities lump is parsed leniently, so its damage only empties WAD paths
 * and world keys.
 */
#include "RADIdu/Formats/BSP/MapTextures.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Formats/MAP/MapFile.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include <algorithm>
#include <array>

namespace radidu::MapTextures {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool startsWith(Bytes data, std::array<std::uint8_t, 4> magic) {
    // Succeeds only when at least four bytes exist and they all match.
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
}

Format formatOf(Bytes data) {
    const auto detection = detect(data);
    if (!detection) throw WADError::unknownFormat();
    if (const auto* other = std::get_if<Detection::Unsupported>(&detection->value))
        throw WADError::unsupportedFormat(other->name);
    return std::get<Detection::Supported>(detection->value).format;
}

struct LumpRange {
    std::int64_t offset, length;
};

LumpRange lumpRange(Bytes data, int index) {
    const ByteReader reader(data);
    // The 120 bytes of lump entries after the version field are checked as one range before any
    // single entry is read.
    reader.checkRange(4, headerSize - 4);
    const std::int64_t offset = reader.int32(4 + 8 * index);
    const std::int64_t length = reader.int32(8 + 8 * index);
    const std::int64_t fileSize = reader.count();
    // For example, fileSize 1000 with offset 900 and length 200 fails because 100 < 200, while
    // offset 1000 with length 0 passes.
    if (offset < 0 || length < 0 || offset > fileSize || fileSize - offset < length)
        throw WADError::lumpOutOfBounds(index, offset, length, fileSize);
    return {offset, length};
}

Bytes lumpBytes(Bytes data, int index) {
    const auto range = lumpRange(data, index);
    // A zero-length lump returns an empty span without calling subspan, so an offset equal to the
    // file size is accepted.
    if (range.length == 0) return {};
    return data.subspan(static_cast<std::size_t>(range.offset), static_cast<std::size_t>(range.length));
}

// The world entity as MAP text; a damaged entities lump only costs the map its WAD list and world keys.
std::optional<MapFile> entities(Bytes data) {
    try {
        return MapFile::read(lumpBytes(data, entitiesLump));
    } catch (const WADError&) {
        return std::nullopt;
    }
}

// One slot of the texture directory.
struct Unreadable {
    std::string name;
};
struct Referenced {
    std::string name;
};
struct Embedded {
    std::string name;
    // From the texture's start to the end of the texture lump.
    Bytes bytes;
    std::int64_t width, height;
};
struct Empty {};
using Entry = std::variant<Unreadable, Referenced, Embedded, Empty>;

std::string slotName(std::int64_t slot) {
    std::string name = "#";
    name += std::to_string(slot);
    return name;
}

Entry entryAt(Bytes lump, std::int64_t offset, std::int64_t slot) {
    // The caller keeps the offset at least a mip header's size before the lump's end, so this view
    // always holds the header.
    const ByteReader texture(lump.subspan(static_cast<std::size_t>(offset)));
    std::string name;
    try {
        name = texture.string(0, 16);
    } catch (const WADError&) {
        // A missing name becomes the slot's marker, for example "#7".
        name = slotName(slot);
    }
    bool noPixels = true;
    // Offsets 24, 28, 32 and 36 are the four mip levels' pixel offsets; all zero means no pixels
    // in the map. A field that cannot be read counts as pixels, which leaves the decision to
    // layout.
    for (std::int64_t at = 24; at <= 36; at += 4) {
        try {
            if (texture.uint32(at) != 0) noPixels = false;
        } catch (const WADError&) {
            noPixels = false;
        }
    }
    if (noPixels) return Referenced{std::move(name)};
    if (const auto layout = MipTextureCodec::layout(texture.data()))
        return Embedded{std::move(name), texture.data(), layout->width, layout->height};
    return Unreadable{std::move(name)};
}

// Hands each entry of the texture lump to `visitor`, in directory order. Entries are made one at a time, so
// a huge directory costs no more than its results.
template <typename Visit> void forEachEntry(Bytes lump, Visit&& visitor) {
    const auto visit = [&](Entry entry) { std::visit(visitor, std::move(entry)); };
    // An empty texture lump lists nothing instead of failing on the count read.
    if (lump.empty()) return;
    const ByteReader reader(lump);
    const std::int64_t size = reader.count();
    const std::int64_t count = reader.int32(0);
    // The count must leave room for its 4-byte offsets: a 100-byte lump allows at most 24.
    if (count < 0 || count > (size - 4) / 4) throw WADError::invalidLumpCount(count);
    // Compilers may point several slots at one texture; it is listed once. One bit per possible offset.
    std::vector<bool> met;
    for (std::int64_t slot = 0; slot < count; ++slot) {
        const std::int64_t offset = reader.int32(4 + 4 * slot);
        // An offset of -1 marks an unused slot.
        if (offset == -1) {
            visit(Empty{});
        } else if (offset < 0 || offset > size - MipTextureCodec::headerSize) {
            visit(Unreadable{slotName(slot)});
        } else {
            // Allocated on the first valid offset, with one bit for each start that still fits a
            // header. A repeated offset gets no visit, so it appears in no list and no count.
            if (met.empty()) met.resize(static_cast<std::size_t>(size - MipTextureCodec::headerSize + 1));
            if (met[static_cast<std::size_t>(offset)]) continue;
            met[static_cast<std::size_t>(offset)] = true;
            visit(entryAt(lump, offset, slot));
        }
    }
}

// Merges the lambdas' call operators into one visitor, and the deduction guide lets
// Overloaded{...} take the lambdas directly.
template <typename... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

std::vector<std::string> Names::all() const {
    std::vector<std::string> result = embedded;
    result.insert(result.end(), referenced.begin(), referenced.end());
    return result;
}

std::int64_t faceRecordSize(Format format) {
    switch (format) {
    case Format::bsp2:
    case Format::bsp2Precursor:
        return 28;
    case Format::bsp29:
    case Format::bsp30:
        return 20;
    }
    // Reached only for a value outside the enumerators.
    return 20;
}

std::optional<Detection> detect(std::span<const std::uint8_t> data) {
    // 29 and 30 are matched as little-endian 4-byte versions and the rest as ASCII magics; other
    // engines' maps are named for the user.
    if (startsWith(data, {0x1D, 0, 0, 0})) return Detection::supported(Format::bsp29);
    if (startsWith(data, {'B', 'S', 'P', '2'})) return Detection::supported(Format::bsp2);
    if (startsWith(data, {'2', 'P', 'S', 'B'})) return Detection::supported(Format::bsp2Precursor);
    if (startsWith(data, {0x1E, 0, 0, 0})) return Detection::supported(Format::bsp30);
    if (startsWith(data, {'I', 'B', 'S', 'P'})) return Detection::unsupported("Quake 2 or Quake 3 map");
    if (startsWith(data, {'Q', 'B', 'S', 'P'})) return Detection::unsupported("Quake 2 map");
    if (startsWith(data, {'V', 'B', 'S', 'P'})) return Detection::unsupported("Source engine map");
    return std::nullopt;
}

Contents read(std::span<const std::uint8_t> data) {
    // The format is checked first, so unknown or unsupported bytes throw before any lump is read.
    Contents result{formatOf(data), {}, {}, 0, {}};
    const Bytes lump = lumpBytes(data, texturesLump);
    const auto lumpSize = static_cast<std::int64_t>(lump.size());
    // Only BSP 30 textures carry their own palette, so only they are decoded by WAD3Format.
    const bool ownPalettes = result.format == Format::bsp30;
    // Pixels the embedded textures claim so far: a damaged directory must not make us copy far more than
    // the lump holds.
    std::int64_t expected = 0;
    forEachEntry(lump, Overloaded{
                           [&](const Empty&) { ++result.emptyEntries; },
                           [&](const Referenced& e) { result.referencedNames.push_back(e.name); },
                           [&](const Unreadable& e) { result.unreadableNames.push_back(e.name); },
                           [&](const Embedded& e) {
                               const std::int64_t w = e.width, h = e.height;
                               // For example, 64×64 claims 4096+1024+256+64 = 5440, plus 768 in
                               // BSP 30 for 6208; once the running sum exceeds twice the lump, the
                               // call throws before decoding more.
                               expected += w * h + (w / 2) * (h / 2) + (w / 4) * (h / 4) + (w / 8) * (h / 8);
                               if (ownPalettes) expected += 768;
                               if (expected > 2 * lumpSize)
                                   throw WADError::suspiciousDirectory(expected, lumpSize);
                               auto texture = ownPalettes ? WAD3Format::decodeOwned(e.bytes)
                                                          : MipTextureCodec::decode(e.bytes);
                               // A texture whose decode yields nothing is listed in
                               // unreadableNames.
                               if (texture)
                                   result.textures.emplace_back(e.name, std::move(*texture));
                               else
                                   result.unreadableNames.push_back(e.name);
                           },
                       });
    return result;
}

Names names(std::span<const std::uint8_t> data) {
    Names result{formatOf(data), {}, {}, 0, {}, {}};
    forEachEntry(lumpBytes(data, texturesLump),
                 Overloaded{
                     [&](const Empty&) { ++result.emptyEntries; },
                     [&](const Referenced& e) { result.referenced.push_back(e.name); },
                     [&](const Unreadable& e) { result.unreadableNames.push_back(e.name); },
                     [&](const Embedded& e) { result.embedded.push_back(e.name); },
                 });
    // wadPaths stay empty when the entities cannot be parsed.
    if (auto map = entities(data)) result.wadPaths = std::move(map->wadPaths);
    return result;
}

GameClues gameClues(std::span<const std::uint8_t> data) {
    const Format format = formatOf(data);
    // Any remainder is dropped: a 100-byte faces lump gives 5 in BSP 29 and 3 in BSP2.
    const std::int64_t faceBytes = lumpRange(data, facesLump).length;
    // Both ranges are checked before the entities are parsed: either failing fails the call anyway.
    const Bytes models = lumpBytes(data, modelsLump);
    auto map = entities(data);
    return GameClues{format, std::vector<std::uint8_t>(models.begin(), models.end()),
                     faceBytes / faceRecordSize(format),
                     map ? std::move(map->worldspawnKeys) : std::set<std::string>{}};
}

} // namespace radidu::MapTextures
