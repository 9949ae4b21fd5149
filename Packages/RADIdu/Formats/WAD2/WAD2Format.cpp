/*
 * Reads and writes WAD2 through the shared WADFile reader and writer, supplying callbacks that
 * decide which entries are textures. recognise is the single test. It accepts uncompressed type
 * 0x44 entries other than the console font. It also accepts entries under a tolerated type whose
 * head has the standard mip layout. The classifier, describer and head filter are all built from
 * the same tolerated set, so a listing and a full read agree. Sizes and exports reuse the original
 * entry's bytes when the lump came from a WAD2 file, and otherwise re-encode through
 * MipTextureCodec.
 */
#include "RADIdu/Formats/WAD2/WAD2Format.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace radidu {

namespace {

// Only an entry of exactly 16384 bytes whose name is "conchars" in any letter case matches, so
// "CONCHARS" does and "conchars2" fails on the length test; such a lump stays opaque even under
// the texture type.
bool isConchars(const std::string& name, std::int64_t size) {
    if (size != 16384 || name.size() != 8) return false;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "conchars";
}

// What an entry's lump is: a texture of this layout (stored under `storedType` when that is not the
// texture type), or else an opaque lump. Classifying and describing both ask it, so they always agree.
struct Recognised {
    std::optional<MipTextureCodec::Layout> layout;
    std::optional<std::uint8_t> storedType;
};

// A compressed entry is never a texture. For type 0x44 the layout may still be empty when the head
// does not fit, and such an entry becomes opaque. A tolerated type must also pass the stricter
// standard-layout test, and its type is then remembered as the stored type.
Recognised recognise(const WADFile::EntryView& entry, const std::set<std::uint8_t>& tolerated) {
    if (entry.compression != 0) return {};
    if (entry.type == WAD2LumpType::mipTexture) {
        if (isConchars(entry.name, entry.byteCount)) return {};
        return {MipTextureCodec::layout(entry.head, entry.byteCount), std::nullopt};
    }
    if (tolerated.count(entry.type) && MipTextureCodec::hasStandardLayout(entry.head, entry.byteCount))
        return {MipTextureCodec::layout(entry.head, entry.byteCount), entry.type};
    return {};
}

WADFile::Classifier classifier(const ReadOptions& options) {
    // The tolerated set is copied into the lambda, so the classifier stays valid after the options
    // it came from are gone.
    return [tolerated = options.toleratedTextureLumpTypes](const UUID& id, WADFile::DirectoryEntry& entry) {
        auto& original = entry.original;
        const std::uint8_t type = original.type();
        const Recognised found = recognise(
            WADFile::EntryView{entry.name, type, original.compression(), original.byteCount(), entry.head},
            tolerated);
        // The texture payload is built over the entry's own slice, so the levels are read from the
        // file's bytes rather than re-encoded.
        LumpPayload payload = found.layout ? LumpPayload(MipTextureCodec::stored(*found.layout, original.slice))
                                           : LumpPayload::opaque(type, original.slice);
        return Lump(id, std::move(entry.name), std::move(payload), std::move(original), found.storedType);
    };
}

WADFile::Describer describer(const ReadOptions& options) {
    return [tolerated = options.toleratedTextureLumpTypes](const WADFile::EntryView& entry) {
        const Recognised found = recognise(entry, tolerated);
        WADFile::LumpShape shape;
        // The shape carries a size only for a recognised texture; an opaque entry leaves it empty.
        if (found.layout) shape.textureSize = TextureSize{found.layout->width, found.layout->height};
        shape.storedTextureType = found.storedType;
        return shape;
    };
}

// The lumps the classifier may take for textures.
WADFile::HeadFilter textureHeads(const ReadOptions& options) {
    // The filter sees only type and compression, so it admits a superset of what recognise
    // accepts; the layout checks still decide.
    return [tolerated = options.toleratedTextureLumpTypes](std::uint8_t type, std::uint8_t compression) {
        return compression == 0 && (type == WAD2LumpType::mipTexture || tolerated.count(type) > 0);
    };
}

// A lump whose original entry came from another format, such as WAD3, does not count, so its size
// and bytes are recomputed rather than copied.
bool hasOwnEntry(const Lump& lump) {
    return lump.originalEntry() && lump.originalEntry()->formatID == WAD2Format::formatID;
}

} // namespace

TextureContainer WAD2Format::read(Bytes data, const std::string& gameProfileID, const ReadOptions& options) const {
    return WADFile::read(std::move(data), magic, formatID, gameProfileID, classifier(options));
}

TextureContainer WAD2Format::read(ByteBuffer data, const std::string& gameProfileID,
                                  const ReadOptions& options) const {
    return WADFile::read(std::move(data), magic, formatID, gameProfileID, classifier(options));
}

TextureDirectory WAD2Format::readDirectory(Bytes data, const std::string& gameProfileID,
                                           const ReadOptions& options) const {
    return WADFile::readDirectory(std::move(data), magic, formatID, gameProfileID, classifier(options),
                                  describer(options), textureHeads(options));
}

TextureDirectory WAD2Format::readDirectory(ByteBuffer data, const std::string& gameProfileID,
                                           const ReadOptions& options) const {
    return WADFile::readDirectory(std::move(data), magic, formatID, gameProfileID, classifier(options),
                                  describer(options), textureHeads(options));
}

TextureDirectory WAD2Format::readDirectory(const std::shared_ptr<FileSource>& source,
                                           const std::string& gameProfileID, const ReadOptions& options) const {
    return WADFile::readDirectory(source, magic, formatID, gameProfileID, classifier(options),
                                  describer(options), textureHeads(options));
}

WADFile::Layout WAD2Format::layout() const {
    // The file encoder writes an unrepaired tolerated texture back under its stored type, so
    // saving keeps the type the file already had.
    return {magic, formatID, [this](const Lump& lump) { return encodedSize(lump); },
            [](const Lump& lump) -> EncodedLump {
                if (const auto* opaque = lump.payload().opaqueLump())
                    return {opaque->type, opaque->bytes.data(lump.name())};
                return {lump.storedTextureType().value_or(WAD2LumpType::mipTexture),
                        MipTextureCodec::encode(*lump.mipTexture(), lump.name())};
            }};
}

TextureContainerFormat::Bytes WAD2Format::write(const TextureContainer& container) const {
    return WADFile::write(container, layout());
}

void WAD2Format::write(const TextureContainer& container, const std::filesystem::path& path) const {
    WADFile::write(container, layout(), path);
}

std::int64_t WAD2Format::encodedSize(const Lump& lump) const {
    // An unedited lump from a WAD2 file reports its entry's original byte count, so the listed
    // size matches the file exactly.
    if (hasOwnEntry(lump)) return lump.originalEntry()->byteCount();
    if (const auto* opaque = lump.payload().opaqueLump()) return opaque->bytes.count();
    return MipTextureCodec::encodedSize(*lump.mipTexture());
}

std::int64_t WAD2Format::fileSize(const TextureContainer& container) const {
    return WADFile::fileSize(container, [this](const Lump& lump) { return encodedSize(lump); });
}

EncodedLump WAD2Format::encodeLump(const Lump& lump) const {
    if (hasOwnEntry(lump)) {
        const auto& entry = *lump.originalEntry();
        // Unlike the file encoder, an export always labels a tolerated texture 0x44 while keeping
        // its original bytes, so the receiver sees a plain texture.
        const std::uint8_t type = lump.storedTextureType() ? WAD2LumpType::mipTexture : entry.type();
        return {type, entry.bytes(lump.name())};
    }
    if (const auto* opaque = lump.payload().opaqueLump()) return {opaque->type, opaque->bytes.data(lump.name())};
    return {WAD2LumpType::mipTexture, MipTextureCodec::encode(*lump.mipTexture(), lump.name())};
}

Lump WAD2Format::decodeLump(const std::string& name, std::uint8_t type, Bytes bytes) const {
    const auto size = static_cast<std::int64_t>(bytes.size());
    std::optional<MipTextureCodec::Layout> layout;
    // Outside bytes get no tolerated types, so anything that is not 0x44, or is the console font,
    // becomes opaque even when its layout would fit.
    if (type == WAD2LumpType::mipTexture && !isConchars(name, size)) layout = MipTextureCodec::layout(bytes);
    FileSlice slice(std::move(bytes));
    if (layout) return Lump(UUID(), name, LumpPayload(MipTextureCodec::stored(*layout, slice)));
    return Lump(UUID(), name, LumpPayload::opaque(type, slice));
}

void WAD2Format::repairStoredTextureType(Lump& lump) const {
    if (!lump.storedTextureType()) return;
    lump.setStoredTextureType(std::nullopt);
    auto& entry = lump.mutableOriginalEntry();
    // The kept header is patched as well when it is long enough, so the retained entry no longer
    // carries the tolerated type byte.
    if (entry && entry->formatID == formatID && entry->header.size() > 4) entry->header[4] = WAD2LumpType::mipTexture;
}

std::optional<OpaqueLumpKind> WAD2Format::pictureSize(const FileSlice& bytes) {
    std::vector<std::uint8_t> head;
    try {
        // A prefix read that throws, or that yields fewer than 8 bytes, simply means no picture
        // size.
        head = bytes.prefix(8).data("");
    } catch (const WADError&) {
        return std::nullopt;
    }
    if (head.size() < 8) return std::nullopt;
    const ByteReader reader(head);
    const std::int64_t width = reader.int32(0), height = reader.int32(4);
    if (width < 1 || height < 1) return std::nullopt;
    // The pixels must fit after the 8-byte header: a 4×2 picture needs 8 more bytes, 16 in all, so
    // a 15-byte lump fails. Both factors are 32-bit values held in 64 bits, so the product cannot
    // overflow.
    if (bytes.count() - 8 < width * height) return std::nullopt;
    return OpaqueLumpKind::picture(width, height);
}

OpaqueLumpKind WAD2Format::describeOpaque(std::uint8_t type, const FileSlice& bytes) const {
    // A picture lump whose size does not check out falls through to raw, and a palette counts only
    // at exactly 768 bytes.
    if (type == WAD2LumpType::qpic)
        if (auto picture = pictureSize(bytes)) return *picture;
    if (type == WAD2LumpType::palette && bytes.count() == 768) return OpaqueLumpKind::palette();
    return OpaqueLumpKind::raw(bytes.count());
}

} // namespace radidu
