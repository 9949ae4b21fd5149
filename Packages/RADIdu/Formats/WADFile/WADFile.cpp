#include "RADIdu/Formats/WADFile/WADFile.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Binary/ByteWriter.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace radidu::WADFile {

namespace {

// Lumps ahead whose header is fetched while one is classified.
constexpr std::size_t prefetchDistance = 8;

} // namespace

bool startsWith(std::span<const std::uint8_t> data, const std::array<std::uint8_t, 4>& magic) {
    return data.size() >= 4 && std::equal(magic.begin(), magic.end(), data.begin());
}

namespace {

// A classifier looks at a texture's header at most.
constexpr std::int64_t headSize = MipTextureCodec::headerSize;

struct Table {
    std::int64_t count;
    std::int64_t offset;
};

// The lump count and directory offset, checked against the file's size. `header` holds the file's first
// min(size, 12) bytes.
Table checkHeader(std::span<const std::uint8_t> header, std::int64_t size,
                  const std::array<std::uint8_t, 4>& magic) {
    if (size < headerSize) throw WADError::truncated(0, headerSize, size);
    if (!startsWith(header, magic)) throw WADError::unknownFormat();
    const ByteReader reader(header);
    const std::int64_t count = reader.int32(4);
    const std::int64_t directoryOffset = reader.int32(8);
    if (count < 0) throw WADError::invalidLumpCount(count);
    if (directoryOffset < headerSize || directoryOffset > size || count > (size - directoryOffset) / entrySize)
        throw WADError::directoryOutOfBounds(directoryOffset, count * entrySize, size);
    return {count, directoryOffset};
}

// The entries of the directory's bytes, each checked against the file's size; heads not filled in.
std::vector<DirectoryEntry> parseEntries(std::span<const std::uint8_t> table, std::int64_t count, std::int64_t size,
                                         const std::string& formatID, const std::shared_ptr<FileSource>& source) {
    const ByteReader reader(table);
    std::vector<DirectoryEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::int64_t total = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = entrySize * i;
        const std::int64_t offset = reader.int32(at);
        const std::int64_t stored = reader.int32(at + 4);
        const std::uint32_t statedSize = reader.uint32(at + 8);
        const auto nameField = reader.bytes(at + 16, 16);
        if (offset < 0 || offset > size || stored < 0 || size - offset < stored)
            throw WADError::lumpOutOfBounds(i, offset, stored, size);
        total += stored;
        if (total > 2 * size) throw WADError::suspiciousDirectory(total, size);
        entries.push_back(DirectoryEntry{
            reader.string(at + 16, 16),
            OriginalEntry::wad(nameField, reader.uint8(at + 12), reader.uint8(at + 13), reader.uint8(at + 14),
                               reader.uint8(at + 15), statedSize, FileSlice(source, offset, stored), formatID),
            {}});
    }
    return entries;
}

} // namespace

std::optional<Extent> directoryExtent(std::span<const std::uint8_t> header, std::int64_t size) {
    if (size < headerSize || header.size() < static_cast<std::size_t>(headerSize)) return std::nullopt;
    const ByteReader reader(header);
    const std::int64_t count = reader.int32(4);
    const std::int64_t offset = reader.int32(8);
    if (count < 0 || offset < headerSize || offset > size || count > (size - offset) / entrySize) return std::nullopt;
    return Extent{offset, count * entrySize};
}

std::vector<Extent> lumpExtents(std::span<const std::uint8_t> directory, std::int64_t size) {
    // Padding between lumps is read through rather than skipped with a call of its own.
    constexpr std::int64_t joinedGap = 64;
    const ByteReader reader(directory);
    const auto count = static_cast<std::int64_t>(directory.size()) / entrySize;
    std::vector<Extent> lumps;
    lumps.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t offset = reader.int32(entrySize * i);
        const std::int64_t stored = reader.int32(entrySize * i + 4);
        // Reading refuses such an entry; nothing of it is needed.
        if (offset < 0 || offset > size || stored <= 0 || size - offset < stored) continue;
        lumps.push_back({offset, stored});
    }
    if (!std::ranges::is_sorted(lumps, {}, &Extent::offset)) std::ranges::sort(lumps, {}, &Extent::offset);
    std::vector<Extent> joined;
    for (const auto& lump : lumps) {
        if (!joined.empty() && lump.offset <= joined.back().offset + joined.back().count + joinedGap) {
            auto& last = joined.back();
            last.count = std::max(last.count, lump.offset + lump.count - last.offset);
        } else {
            joined.push_back(lump);
        }
    }
    return joined;
}

std::vector<DirectoryEntry> directory(std::span<const std::uint8_t> data, const std::array<std::uint8_t, 4>& magic,
                                      const std::string& formatID, const std::shared_ptr<FileSource>& source) {
    const auto size = static_cast<std::int64_t>(data.size());
    const Table table = checkHeader(data.first(static_cast<std::size_t>(std::min(size, headerSize))), size, magic);
    auto entries = parseEntries(data.subspan(static_cast<std::size_t>(table.offset),
                                             static_cast<std::size_t>(table.count * entrySize)),
                                table.count, size, formatID, source);
    for (auto& entry : entries) {
        const auto& slice = entry.original.slice;
        entry.head = data.subspan(static_cast<std::size_t>(slice.offset()),
                                  static_cast<std::size_t>(std::min(slice.count(), headSize)));
    }
    return entries;
}

std::int64_t fileSize(const TextureContainer& container, const std::function<std::int64_t(const Lump&)>& size) {
    std::int64_t total = headerSize;
    for (const auto& lump : container.lumps) total += (size(lump) + 3) / 4 * 4 + entrySize;
    return total;
}

void encode(const TextureContainer& container, const Layout& layout,
            const std::function<void(std::span<const std::uint8_t>)>& emit) {
    const std::int64_t total = fileSize(container, layout.size);
    if (total > largestFile) throw WADError::tooLarge();
    const auto count = static_cast<std::int64_t>(container.lumps.size());

    ByteWriter header;
    header.bytes(layout.magic);
    header.uint32(static_cast<std::uint32_t>(count));
    header.uint32(static_cast<std::uint32_t>(total - entrySize * count));
    emit(header.data());

    static constexpr std::uint8_t zeros[4] = {0, 0, 0, 0};
    ByteWriter directory;
    directory.reserve(static_cast<std::size_t>(entrySize * count));
    std::int64_t position = headerSize;
    for (const auto& lump : container.lumps) {
        if (position > largestFile) throw WADError::tooLarge();
        std::vector<std::uint8_t> bytes;
        const auto& entry = lump.originalEntry();
        if (entry && entry->formatID == layout.formatID) {
            bytes = entry->bytes(lump.name());
            const auto& kept = entry->header;
            const auto length = static_cast<std::int64_t>(bytes.size());
            directory.uint32(static_cast<std::uint32_t>(position));
            directory.uint32(static_cast<std::uint32_t>(length));
            if (kept.size() >= 4) directory.bytes(std::span(kept).first(4));
            else directory.uint32(static_cast<std::uint32_t>(length));
            for (std::size_t i = 4; i < 8; ++i) directory.uint8(i < kept.size() ? kept[i] : 0);
            if (kept.size() >= 24) directory.bytes(std::span(kept).subspan(8, 16));
            else directory.zeros(16);
        } else {
            EncodedLump encoded = layout.encode(lump);
            bytes = std::move(encoded.bytes);
            const auto length = static_cast<std::uint32_t>(bytes.size());
            directory.uint32(static_cast<std::uint32_t>(position));
            directory.uint32(length);
            directory.uint32(length);
            directory.bytes(std::array<std::uint8_t, 4>{encoded.type, 0, 0, 0});
            directory.string(lump.name(), 16);
        }
        const auto length = static_cast<std::int64_t>(bytes.size());
        if (length > largestFile) throw WADError::tooLarge();
        emit(bytes);
        const std::int64_t padding = (4 - length % 4) % 4;
        if (padding) emit(std::span(zeros, static_cast<std::size_t>(padding)));
        position += length + padding;
    }
    emit(directory.data());
}

std::vector<std::uint8_t> write(const TextureContainer& container, const Layout& layout) {
    std::vector<std::uint8_t> out;
    const std::int64_t total = fileSize(container, layout.size);
    if (total <= largestFile) out.reserve(static_cast<std::size_t>(total));
    encode(container, layout, [&](std::span<const std::uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); });
    return out;
}

namespace {

[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// 0 on success, else errno.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

void write(const TextureContainer& container, const Layout& layout, const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throwFileError("cannot create file", path, errno);

    constexpr std::size_t flushAt = 1 << 20;
    std::vector<std::uint8_t> buffer;
    buffer.reserve(flushAt + 4096);
    int writeError = 0;
    std::optional<WADError> encodeError;
    try {
        encode(container, layout, [&](std::span<const std::uint8_t> piece) {
            if (writeError) return;
            buffer.insert(buffer.end(), piece.begin(), piece.end());
            if (buffer.size() >= flushAt) {
                writeError = writeAll(fd, buffer);
                buffer.clear();
            }
        });
    } catch (const WADError& e) {
        encodeError = e;
    }
    if (!encodeError && !writeError) writeError = writeAll(fd, buffer);
    const int closed = ::close(fd);
    const int closeError = closed == 0 ? 0 : errno;
    if (encodeError) throw *encodeError;
    if (writeError) throwFileError("cannot write file", path, writeError);
    if (closeError) throwFileError("cannot close file", path, closeError);
}

TextureContainer read(ByteBuffer data, const std::array<std::uint8_t, 4>& magic, const std::string& formatID,
                      const std::string& gameProfileID, const Classifier& classify) {
    // The source owns the bytes; the directory's views point into its buffer.
    const std::span<const std::uint8_t> view = data.bytes();
    auto source = FileSource::pending(std::move(data));
    std::vector<DirectoryEntry> entries = directory(view, magic, formatID, source);
    source.reset();
    // Classifying reads only the 40-byte headers and makes slices, well under a microsecond a lump; spread
    // over threads, the slices' shared reference count becomes the bottleneck, so this stays on one thread.
    std::vector<Lump> lumps;
    lumps.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The lumps' headers lie far apart in the file's bytes: ask for the next ones early.
        if (i + prefetchDistance < entries.size()) __builtin_prefetch(entries[i + prefetchDistance].head.data());
        lumps.push_back(classify(UUID(), entries[i]));
    }
    return TextureContainer(std::move(lumps), formatID, gameProfileID);
}

namespace {

// The entry's lump classified, its facts taken, and the lump moved into the decoder that hands it out: a
// directory may have a million entries, and a copy of each lump would only cost time.
void addEntry(TextureDirectory& directory, DirectoryEntry& entry, const Classifier& classify) {
    const std::int64_t byteCount = entry.original.byteCount();
    Lump lump = classify(UUID(), entry);
    LumpFacts facts = lump.facts();
    directory.entries.emplace_back(std::move(facts), byteCount, [lump = std::move(lump)] { return lump; });
}

} // namespace

TextureDirectory readDirectory(std::vector<std::uint8_t> data, const std::array<std::uint8_t, 4>& magic,
                               const std::string& formatID, const std::string& gameProfileID,
                               const Classifier& classify) {
    const std::span<const std::uint8_t> view(data);
    auto source = FileSource::inMemory(std::move(data));
    std::vector<DirectoryEntry> entries = directory(view, magic, formatID, source);
    TextureDirectory result{{}, formatID, gameProfileID};
    result.entries.reserve(entries.size());
    // The bytes stay in memory, so the lump classified now is the very lump a decoder would build.
    for (auto& entry : entries)
        addEntry(result, entry, classify);
    return result;
}

TextureDirectory readDirectory(const std::shared_ptr<FileSource>& source, const std::array<std::uint8_t, 4>& magic,
                               const std::string& formatID, const std::string& gameProfileID,
                               const Classifier& classify, const HeadFilter& wantsHead) {
    const std::int64_t size = source->count();
    const std::string& fileName = source->fileName();
    const auto header = source->read(0, std::min(size, headerSize), fileName);
    const Table table = checkHeader(header, size, magic);
    const auto directoryBytes = source->read(table.offset, table.count * entrySize, fileName);
    std::vector<DirectoryEntry> entries = parseEntries(directoryBytes, table.count, size, formatID, source);

    // Every entry is checked before any lump is read, so a damaged directory fails as it does from bytes.
    std::vector<DirectoryEntry*> wanted;
    for (auto& entry : entries)
        if (wantsHead(entry.original)) wanted.push_back(&entry);
    std::vector<std::uint8_t> heads(wanted.size() * static_cast<std::size_t>(headSize));
    std::vector<FileSource::Range> ranges;
    ranges.reserve(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        auto& entry = *wanted[i];
        const auto& slice = entry.original.slice;
        const auto head = std::span(heads).subspan(i * static_cast<std::size_t>(headSize),
                                                   static_cast<std::size_t>(std::min(slice.count(), headSize)));
        ranges.push_back({slice.offset(), head, &entry.name});
        entry.head = head;
    }
    source->read(ranges);

    TextureDirectory result{{}, formatID, gameProfileID};
    result.entries.reserve(entries.size());
    // The lumps' slices read from the file on demand; a decoder hands out the lump classified now.
    for (auto& entry : entries)
        addEntry(result, entry, classify);
    return result;
}

} // namespace radidu::WADFile

