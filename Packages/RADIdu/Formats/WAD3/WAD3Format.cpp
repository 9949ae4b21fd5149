/*
 * Reads and writes WAD3 through WADFile. A texture is an uncompressed 0x43 entry whose mip layout
 * is followed by a counted palette block. paletteBlock locates that block from the last level.
 * recognise applies it for both the classifier and the describer, so a listing and a full read
 * agree. storedTexture attaches the palette as a slice of the same byte source. Read options are
 * ignored because WAD3 has no tolerated types. Writing appends a count of 256, the colours (the
 * grey ramp when the texture has none) and two zero bytes.
 */
#include "RADIdu/Formats/WAD3/WAD3Format.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Binary/ByteWriter.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

namespace radidu {

namespace {

// The 2-byte count and 768 colour bytes; reading does not require the two trailing bytes that
// paletteBlockSize includes.
constexpr std::int64_t countedPaletteSize = 770;

struct TextureWithBlock {
    MipTextureCodec::Layout layout;
    std::int64_t blockStart;
};

// The levels' layout and where the palette block starts, when the count and colours lie within the lump
// of `size` bytes that begins with `head`.
std::optional<TextureWithBlock> paletteBlock(std::span<const std::uint8_t> head, std::int64_t size) {
    const auto layout = MipTextureCodec::layout(head, size);
    if (!layout) return std::nullopt;
    // The block starts right after the smallest level, which is width/8 × height/8 bytes. For
    // 64×32 that level is 8×4 = 32 bytes, so the block begins at offsets[3] + 32.
    const std::int64_t start = layout->offsets[3] + (layout->width >> 3) * (layout->height >> 3);
    // start is compared with size first, so size - start is never negative when the room for the
    // 770 bytes is tested.
    if (start > size || size - start < countedPaletteSize) return std::nullopt;
    return TextureWithBlock{*layout, start};
}

std::optional<TextureWithBlock> paletteBlock(std::span<const std::uint8_t> bytes) {
    return paletteBlock(bytes, static_cast<std::int64_t>(bytes.size()));
}

std::uint16_t colourCount(std::span<const std::uint8_t> bytes, std::int64_t blockStart) {
    // The caller must pass a blockStart from paletteBlock, which guarantees the two count bytes
    // lie inside the data.
    return ByteReader(bytes).uint16(blockStart);
}

MipTexture storedTexture(const TextureWithBlock& found, const FileSlice& slice) {
    MipTexture texture = MipTextureCodec::stored(found.layout, slice);
    // The palette slice covers the count and the colours, 770 bytes from the block start, in the
    // same source as the levels.
    texture.palette =
        Palette::storedAfterCount(FileSlice(slice.source(), slice.offset() + found.blockStart, countedPaletteSize));
    return texture;
}

bool hasOwnEntry(const Lump& lump) {
    return lump.originalEntry() && lump.originalEntry()->formatID == WAD3Format::formatID;
}

bool isTextureEntry(std::uint8_t type, std::uint8_t compression) {
    return type == WAD3LumpType::mipTexture && compression == 0;
}

// The texture an entry holds, if any: classifying and describing both ask it, so they always agree.
std::optional<TextureWithBlock> recognise(std::uint8_t type, std::uint8_t compression,
                                          std::span<const std::uint8_t> head, std::int64_t byteCount) {
    // Classification does not check that the count is 256; only decodeLump and decodeOwned reject
    // other counts.
    if (!isTextureEntry(type, compression)) return std::nullopt;
    return paletteBlock(head, byteCount);
}

const WADFile::Describer describe = [](const WADFile::EntryView& entry) {
    WADFile::LumpShape shape;
    if (const auto found = recognise(entry.type, entry.compression, entry.head, entry.byteCount))
        shape.textureSize = TextureSize{found->layout.width, found->layout.height};
    return shape;
};

const WADFile::Classifier classify = [](const UUID& id, WADFile::DirectoryEntry& entry) {
    auto& original = entry.original;
    if (const auto found = recognise(original.type(), original.compression(), entry.head, original.byteCount())) {
        auto payload = LumpPayload(storedTexture(*found, original.slice));
        return Lump(id, std::move(entry.name), std::move(payload), std::move(original));
    }
    auto payload = LumpPayload::opaque(original.type(), original.slice);
    return Lump(id, std::move(entry.name), std::move(payload), std::move(original));
};

} // namespace

const Palette& WAD3Format::fallbackPalette() { return Palette::greyRamp(); }

// Options go unnamed: every game reads WAD3 the same way.
TextureContainer WAD3Format::read(Bytes data, const std::string& gameProfileID, const ReadOptions&) const {
    return WADFile::read(std::move(data), magic, formatID, gameProfileID, classify);
}

TextureContainer WAD3Format::read(ByteBuffer data, const std::string& gameProfileID, const ReadOptions&) const {
    return WADFile::read(std::move(data), magic, formatID, gameProfileID, classify);
}

TextureDirectory WAD3Format::readDirectory(Bytes data, const std::string& gameProfileID, const ReadOptions&) const {
    return WADFile::readDirectory(std::move(data), magic, formatID, gameProfileID, classify, describe,
                                  isTextureEntry);
}

TextureDirectory WAD3Format::readDirectory(ByteBuffer data, const std::string& gameProfileID,
                                           const ReadOptions&) const {
    return WADFile::readDirectory(std::move(data), magic, formatID, gameProfileID, classify, describe,
                                  isTextureEntry);
}

TextureDirectory WAD3Format::readDirectory(const std::shared_ptr<FileSource>& source,
                                           const std::string& gameProfileID, const ReadOptions&) const {
    return WADFile::readDirectory(source, magic, formatID, gameProfileID, classify, describe, isTextureEntry);
}

WADFile::Layout WAD3Format::layout() const {
    return {magic, formatID, [this](const Lump& lump) { return encodedSize(lump); },
            [](const Lump& lump) -> EncodedLump {
                if (const auto* opaque = lump.payload().opaqueLump())
                    return {opaque->type, opaque->bytes.data(lump.name())};
                // A texture is always written as 0x43 and re-encoded with a palette block, even
                // when it was read from another format.
                return {WAD3LumpType::mipTexture, encode(*lump.mipTexture(), lump.name())};
            }};
}

TextureContainerFormat::Bytes WAD3Format::write(const TextureContainer& container) const {
    return WADFile::write(container, layout());
}

void WAD3Format::write(const TextureContainer& container, const std::filesystem::path& path) const {
    WADFile::write(container, layout(), path);
}

std::int64_t WAD3Format::encodedSize(const Lump& lump) const {
    // An unedited lump from a WAD3 file reports its original entry size; otherwise the codec's
    // header size is swapped for the fixed 812 added here.
    if (hasOwnEntry(lump)) return lump.originalEntry()->byteCount();
    if (const auto* opaque = lump.payload().opaqueLump()) return opaque->bytes.count();
    return MipTextureCodec::encodedSize(*lump.mipTexture()) - MipTextureCodec::headerSize + 812;
}

std::int64_t WAD3Format::fileSize(const TextureContainer& container) const {
    return WADFile::fileSize(container, [this](const Lump& lump) { return encodedSize(lump); });
}

EncodedLump WAD3Format::encodeLump(const Lump& lump) const {
    // A lump from a WAD3 file is exported with its original type and bytes; every other lump goes
    // through the file encoder.
    if (hasOwnEntry(lump)) return {lump.originalEntry()->type(), lump.originalEntry()->bytes(lump.name())};
    return layout().encode(lump);
}

Lump WAD3Format::decodeLump(const std::string& name, std::uint8_t type, Bytes bytes) const {
    std::optional<TextureWithBlock> found;
    if (type == WAD3LumpType::mipTexture) {
        found = paletteBlock(bytes);
        // Outside bytes must declare exactly 256 colours, otherwise they become an opaque lump
        // under the given type.
        if (found && colourCount(bytes, found->blockStart) != 256) found.reset();
    }
    FileSlice slice(std::move(bytes));
    if (found) return Lump(UUID(), name, LumpPayload(storedTexture(*found, slice)));
    return Lump(UUID(), name, LumpPayload::opaque(type, slice));
}

std::optional<MipTexture> WAD3Format::decodeOwned(std::span<const std::uint8_t> bytes) {
    const auto found = paletteBlock(bytes);
    if (!found || colourCount(bytes, found->blockStart) != 256) return std::nullopt;
    auto texture = MipTextureCodec::decode(bytes);
    if (!texture) return std::nullopt;
    // The colours start two bytes past the block start, after the count; paletteBlock has already
    // ensured 770 bytes remain from there.
    const auto colours = bytes.subspan(static_cast<std::size_t>(found->blockStart + 2), 768);
    texture->palette = Palette::fromData(colours);
    return texture;
}

TextureContainerFormat::Bytes WAD3Format::encode(const MipTexture& texture, const std::string& name) {
    Bytes levels = MipTextureCodec::encode(texture, name);
    const Bytes colours = (texture.palette ? *texture.palette : fallbackPalette()).readData(name);
    ByteWriter writer;
    // Reserves room for the levels plus the 772-byte palette block so the writer does not grow
    // while appending.
    writer.reserve(levels.size() + paletteBlockSize);
    writer.bytes(levels);
    writer.uint16(256);
    writer.bytes(colours);
    // Two zero bytes close the block, making it paletteBlockSize long.
    writer.uint16(0);
    return writer.take();
}

OpaqueLumpKind WAD3Format::describeOpaque(std::uint8_t type, const FileSlice& bytes) const {
    // Picture lumps share the WAD2 size check; a palette kind is never reported, because WAD3
    // palettes live inside textures.
    if (type == WAD3LumpType::qpic)
        if (auto picture = WAD2Format::pictureSize(bytes)) return *picture;
    return OpaqueLumpKind::raw(bytes.count());
}

} // namespace radidu
