#pragma once
// The 256 colours of a texture or a game: in memory, or read on every use from the opened file as 768
// bytes, or as 770 bytes led by a 16-bit colour count ("counted"). readColors and readData throw
// WADError::unreadable when a stored palette can no longer be read, fromData throws
// WADError::invalidPalette; the drawing conveniences (colors, operator[], data, rgba) fall back to black.

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Model/RGB8.h"
#include "RADIdu/Model/RGBAImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace radidu {

class IndexedImage;

class Palette {
public:
    static constexpr std::int64_t colorCount = 256;
    static constexpr std::int64_t byteCount = 768;
    // The width of the count in front of a counted palette.
    static constexpr std::int64_t countSize = 2;

    using Colors = std::array<RGB8, colorCount>;
    using Bytes = std::vector<std::uint8_t>;
    using Alpha = std::array<std::uint8_t, colorCount>;

    explicit Palette(const Colors& colors);
    // Red, green, blue of each colour in turn. Throws WADError::invalidPalette unless exactly 768 bytes.
    static Palette fromData(std::span<const std::uint8_t> data);
    // Precondition: the slice holds 768 bytes.
    static Palette stored(FileSlice slice);
    // The count, then 768 colour bytes. Precondition: the slice holds 770 bytes.
    static Palette storedAfterCount(FileSlice slice);
    // Colour i is (i, i, i); made once.
    static const Palette& greyRamp();

    // The colours; a counted palette whose count is not 256 gives the grey ramp. Throws
    // WADError::unreadable(name) when a stored palette cannot be read.
    Colors readColors(const std::string& name) const;
    // The 768 bytes to write into a file: a counted palette's stored bytes after the count as they are
    // (whatever the count says), else the bytes of readColors. Throws as readColors.
    Bytes readData(const std::string& name) const;

    // readColors, or black when unreadable.
    Colors colors() const;
    // One colour of readColors, black when unreadable. Reads a stored palette on every call: for many
    // look-ups, take colors() once.
    RGB8 operator[](std::uint8_t index) const;
    // The bytes of readColors, or 768 zeros when unreadable.
    Bytes data() const;
    bool isOwned() const { return storage_.index() == 0; }
    // The slice of a stored palette (null when owned), and whether it starts with a colour count.
    const FileSlice* storedSlice() const {
        const auto* stored = std::get_if<Stored>(&storage_);
        return stored ? &stored->slice : nullptr;
    }
    bool isCounted() const {
        const auto* stored = std::get_if<Stored>(&storage_);
        return stored && stored->counted;
    }

    // The image in these colours: alpha 0 for the given indices, 255 for the rest. Unreadable pixels count
    // as index 0, an unreadable palette as black.
    RGBAImage rgba(const IndexedImage& image, const std::set<std::uint8_t>& transparentIndices) const;
    // The same with alpha[index] as each pixel's alpha.
    RGBAImage rgba(const IndexedImage& image, const Alpha& alpha) const;

    // By colours, proving stored palettes equal without a read where source and offset or lineage allow;
    // see the .cpp for the mixed cases.
    bool operator==(const Palette& other) const;
    // A constant: never reads.
    std::size_t hashValue() const;

private:
    struct Stored {
        FileSlice slice;
        bool counted;
    };
    // Owned colours are shared between copies, never changed: a texture's palette then costs its lumps a
    // pointer instead of 768 bytes, and copying one copies no colours.
    using Storage = std::variant<std::shared_ptr<const Colors>, Stored>;

    explicit Palette(Storage storage) : storage_(std::move(storage)) {}
    std::optional<Colors> colorsIfReadable() const;

    Storage storage_;
};

} // namespace radidu

template <> struct std::hash<radidu::Palette> {
    std::size_t operator()(const radidu::Palette& palette) const { return palette.hashValue(); }
};
