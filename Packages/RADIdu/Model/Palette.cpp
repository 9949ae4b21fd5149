/*
 * Converts palettes between their forms: 768 bytes of red, green, blue per colour; colours shared
 * in memory; or colours read from a file slice on each use, where a counted slice's little-endian
 * count is checked first. Drawing builds one 256-entry RGBA table per call, then paints each pixel
 * by copying its four bytes, so a stored palette is read once per image, not once per pixel.
 * Equality avoids reads where slices allow, and hashing is constant so it stays consistent with
 * equality across all storage forms.
 */
#include "RADIdu/Model/Palette.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/Precondition.h"

#include <cstring>
#include <limits>

namespace radidu {

namespace {

using Colors = Palette::Colors;
using Owned = std::shared_ptr<const Colors>;
using Entry = std::array<std::uint8_t, 4>;
using Lookup = std::array<Entry, Palette::colorCount>;

// Precondition: at least 768 bytes. Colour i is made of bytes 3i, 3i+1 and 3i+2, so colour 2 comes
// from bytes 6 to 8.
Colors colorsFromBytes(std::span<const std::uint8_t> bytes) {
    Colors colors;
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    return colors;
}

Palette::Bytes bytesFromColors(const Colors& colors) {
    Palette::Bytes bytes(static_cast<std::size_t>(Palette::byteCount));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        bytes[3 * i] = colors[i].r;
        bytes[3 * i + 1] = colors[i].g;
        bytes[3 * i + 2] = colors[i].b;
    }
    return bytes;
}

// The ramp is built on the first call and kept; a function-local static is initialised only once,
// even with several threads.
const Colors& greyColors() {
    static const Colors colors = [] {
        Colors ramp;
        for (std::size_t i = 0; i < ramp.size(); ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            ramp[i] = {v, v, v};
        }
        return ramp;
    }();
    return colors;
}

// The table pairs each colour with alphaOf(index): colour (10, 20, 30) at an index whose alpha is
// 255 becomes {10, 20, 30, 255}.
Lookup lookup(const Colors& colors, const auto& alphaOf) {
    Lookup table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = {colors[i].r, colors[i].g, colors[i].b, alphaOf(static_cast<std::uint8_t>(i))};
    }
    return table;
}

// One pass over the pixels through a finished lookup table; unreadable pixels draw as index 0.
RGBAImage paint(const IndexedImage& image, const Lookup& table) {
    // This keeps pixelCount * 4 from overflowing when the output is sized.
    precondition(image.pixelCount() <= std::numeric_limits<std::int64_t>::max() / 4, "image too large");
    RGBAImage::Bytes out(static_cast<std::size_t>(image.pixelCount()) * 4);
    const bool painted = image.withPixels([&](std::span<const std::uint8_t> pixels) {
        std::uint8_t* target = out.data();
        for (const std::uint8_t index : pixels) {
            std::memcpy(target, table[index].data(), 4);
            target += 4;
        }
    });
    // When the pixels cannot be read, every pixel takes table[0], as index 0 would.
    if (!painted) {
        for (std::size_t at = 0; at < out.size(); at += 4)
            std::memcpy(out.data() + at, table[0].data(), 4);
    }
    return RGBAImage(image.width(), image.height(), std::move(out));
}

} // namespace

Palette::Palette(const Colors& colors) : storage_(std::make_shared<const Colors>(colors)) {}

Palette Palette::fromData(std::span<const std::uint8_t> data) {
    if (static_cast<std::int64_t>(data.size()) != byteCount) {
        throw WADError::invalidPalette(static_cast<std::int64_t>(data.size()));
    }
    return Palette(colorsFromBytes(data));
}

Palette Palette::stored(FileSlice slice) {
    precondition(slice.source() != nullptr && slice.count() == byteCount, "a stored palette is 768 bytes");
    return Palette(Stored{std::move(slice), false});
}

Palette Palette::storedAfterCount(FileSlice slice) {
    precondition(slice.source() != nullptr && slice.count() == countSize + byteCount,
                 "a counted palette is 770 bytes");
    return Palette(Stored{std::move(slice), true});
}

const Palette& Palette::greyRamp() {
    static const Palette ramp(greyColors());
    return ramp;
}

Colors Palette::readColors(const std::string& name) const {
    // Owned colours are copied out. Stored ones are read here, so each call reads the file again.
    if (const auto* owned = std::get_if<Owned>(&storage_)) return **owned;
    const auto& stored = std::get<Stored>(storage_);
    const Bytes bytes = stored.slice.data(name);
    if (!stored.counted) return colorsFromBytes(bytes);
    // The count is little-endian: bytes 00 01 give 256, the only value that keeps the stored
    // colours.
    const unsigned count = bytes[0] | static_cast<unsigned>(bytes[1]) << 8;
    if (count != colorCount) return greyColors();
    return colorsFromBytes(std::span(bytes).subspan(countSize));
}

Palette::Bytes Palette::readData(const std::string& name) const {
    if (const auto* stored = std::get_if<Stored>(&storage_)) {
        Bytes bytes = stored->slice.data(name);
        // Only the count is dropped; unlike readColors, its value is not checked.
        if (stored->counted) bytes.erase(bytes.begin(), bytes.begin() + countSize);
        return bytes;
    }
    return bytesFromColors(*std::get<Owned>(storage_));
}

std::optional<Colors> Palette::colorsIfReadable() const {
    try {
        return readColors("");
    } catch (const WADError&) {
        return std::nullopt;
    }
}

Colors Palette::colors() const {
    return colorsIfReadable().value_or(Colors{});
}

RGB8 Palette::operator[](std::uint8_t index) const {
    if (const auto* owned = std::get_if<Owned>(&storage_)) return (**owned)[index];
    return colors()[index];
}

Palette::Bytes Palette::data() const {
    return bytesFromColors(colors());
}

RGBAImage Palette::rgba(const IndexedImage& image, const std::set<std::uint8_t>& transparentIndices) const {
    // The array is value-initialised to false, so only the listed indices become transparent.
    std::array<bool, colorCount> transparent{};
    for (const std::uint8_t index : transparentIndices)
        transparent[index] = true;
    return paint(image,
                 lookup(colors(), [&](std::uint8_t i) -> std::uint8_t { return transparent[i] ? 0 : 255; }));
}

RGBAImage Palette::rgba(const IndexedImage& image, const Alpha& alpha) const {
    return paint(image, lookup(colors(), [&](std::uint8_t i) { return alpha[i]; }));
}

bool Palette::operator==(const Palette& other) const {
    const auto* mine = std::get_if<Stored>(&storage_);
    const auto* theirs = std::get_if<Stored>(&other.storage_);
    // When both are owned, the colours themselves decide.
    if (!mine && !theirs) return *std::get<Owned>(storage_) == *std::get<Owned>(other.storage_);
    // Same form: the raw stored bytes decide (provably equal without a read where possible).
    if (mine && theirs && mine->counted == theirs->counted) return mine->slice == theirs->slice;
    // Counted against not counted: by colours, two unreadable palettes being equal.
    if (mine && theirs) return colorsIfReadable() == other.colorsIfReadable();
    // Owned against stored: an unreadable stored palette equals nothing.
    const auto storedColors = mine ? colorsIfReadable() : other.colorsIfReadable();
    // Exactly one side is stored here, so the other side is the owned one.
    const Colors& owned = mine ? *std::get<Owned>(other.storage_) : *std::get<Owned>(storage_);
    return storedColors && *storedColors == owned;
}

std::size_t Palette::hashValue() const {
    Hasher hasher;
    // Every palette hashes alike, so palettes that compare equal in any storage form also hash
    // equal, without a read.
    hasher.combine(colorCount);
    return hasher.finalize();
}

} // namespace radidu
