/*
 * Reads and writes the WAD container: a header of magic, lump count and directory offset, then
 * lump bytes, then a directory of fixed-size entries giving each lump's offset, stored size, type,
 * compression and 16-byte name. read checks the header and every entry before building all lumps
 * at once through a classifier. readDirectory instead keeps only the directory and up to headSize
 * bytes of chosen lumps in a shared DirectoryLumps, which builds each lump when asked. encode
 * streams the header, each lump padded to four bytes, and the directory last through one callback,
 * which both write overloads collect into memory or a file.
 */
#include "RADIdu/Formats/WADFile/WADFile.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Binary/ByteWriter.h"
#include "RADIdu/Binary/LargePages.h"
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

// False for fewer than four bytes; otherwise compares the first four bytes with the magic.
bool startsWith(std::span<const std::uint8_t> data, const std::array<std::uint8_t, 4>& magic) {
    return data.size() >= 4 && std::equal(magic.begin(), magic.end(), data.begin());
}

namespace {

// A classifier looks at a texture's header at most.
constexpr std::int64_t headSize = MipTextureCodec::headerSize;

// A header's lump count and directory offset, both already checked against the file's size.
struct Table {
    std::int64_t count;
    std::int64_t offset;
};

// The lump count and directory offset, checked against the file's size. `header` holds the file's first
// min(size, 12) bytes.
Table checkHeader(std::span<const std::uint8_t> header, std::int64_t size,
                  const std::array<std::uint8_t, 4>& magic) {
    // A file shorter than headerSize is reported as truncated at offset 0. This test comes before
    // the magic, so a short file is never reported as unknown.
    if (size < headerSize) throw WADError::truncated(0, headerSize, size);
    if (!startsWith(header, magic)) throw WADError::unknownFormat();
    const ByteReader reader(header);
    const std::int64_t count = reader.int32(4);
    const std::int64_t directoryOffset = reader.int32(8);
    if (count < 0) throw WADError::invalidLumpCount(count);
    // The directory must start after the header and fit between its offset and the file's end.
    // Dividing the remaining bytes by entrySize compares in whole entries, so count is not
    // multiplied for the test.
    if (directoryOffset < headerSize || directoryOffset > size || count > (size - directoryOffset) / entrySize)
        throw WADError::directoryOutOfBounds(directoryOffset, count * entrySize, size);
    return {count, directoryOffset};
}

// Every entry of the directory's bytes checked against the file's size, in order: the first at fault throws.
// Allocates nothing, so that a directory fails before anything is built for it.
void checkEntries(std::span<const std::uint8_t> table, std::int64_t count, std::int64_t size) {
    const ByteReader reader(table);
    std::int64_t total = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = entrySize * i;
        const std::int64_t offset = reader.int32(at);
        const std::int64_t stored = reader.int32(at + 4);
        // Written as size - offset < stored, so nothing is added. A lump of size 0 at offset ==
        // size is accepted.
        if (offset < 0 || offset > size || stored < 0 || size - offset < stored)
            throw WADError::lumpOutOfBounds(i, offset, stored, size);
        total += stored;
        // The running total of stored sizes may exceed the file only up to twice its size. Past
        // that, the directory is refused as soon as the total crosses the limit.
        if (total > 2 * size) throw WADError::suspiciousDirectory(total, size);
    }
}

// A checked directory's entry at `index`, its lump a slice of `source`; the head not filled in.
DirectoryEntry entryAt(std::span<const std::uint8_t> table, std::size_t index, const std::string& formatID,
                       const std::shared_ptr<FileSource>& source) {
    const ByteReader reader(table);
    // Entry fields read here: offset at 0, stored size at 4, and name at 16 for 16 bytes.
    const auto at = entrySize * static_cast<std::int64_t>(index);
    // The kept header is the entry's bytes from its size field on, as they are.
    return DirectoryEntry{reader.string(at + 16, 16),
                          OriginalEntry(formatID, reader.bytes(at + 8, 24),
                                        FileSlice(source, reader.int32(at), reader.int32(at + 4))),
                          {}};
}

std::uint8_t typeAt(std::span<const std::uint8_t> table, std::size_t index) {
    // Byte 12 of an entry is its type.
    return table[index * static_cast<std::size_t>(entrySize) + 12];
}

std::uint8_t compressionAt(std::span<const std::uint8_t> table, std::size_t index) {
    // Byte 13 of an entry is its compression.
    return table[index * static_cast<std::size_t>(entrySize) + 13];
}

} // namespace

// Finds where the directory lies, by the same tests as checkHeader, but returns nullopt instead of
// throwing and does not check the magic. It needs all headerSize bytes of the header.
std::optional<Extent> directoryExtent(std::span<const std::uint8_t> header, std::int64_t size) {
    if (size < headerSize || header.size() < static_cast<std::size_t>(headerSize)) return std::nullopt;
    const ByteReader reader(header);
    const std::int64_t count = reader.int32(4);
    const std::int64_t offset = reader.int32(8);
    if (count < 0 || offset < headerSize || offset > size || count > (size - offset) / entrySize) return std::nullopt;
    return Extent{offset, count * entrySize};
}

// Byte ranges the lumps cover, sorted by offset and joined where gaps are at most joinedGap bytes,
// so a caller can read them with few calls. Example: lumps at 100 for 50 bytes and at 200 for 20
// bytes give one range at 100 for 120, since 200 <= 100 + 50 + 64.
std::vector<Extent> lumpExtents(std::span<const std::uint8_t> directory, std::int64_t size) {
    // Padding between lumps is read through rather than skipped with a call of its own.
    constexpr std::int64_t joinedGap = 64;
    const ByteReader reader(directory);
    // Trailing bytes short of a whole entry are ignored.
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
    // Sorting is skipped when the directory already lists lumps in file order.
    if (!std::ranges::is_sorted(lumps, {}, &Extent::offset)) std::ranges::sort(lumps, {}, &Extent::offset);
    std::vector<Extent> joined;
    for (const auto& lump : lumps) {
        if (!joined.empty() && lump.offset <= joined.back().offset + joined.back().count + joinedGap) {
            auto& last = joined.back();
            // max keeps the range as it is when a lump lies wholly inside one already joined.
            last.count = std::max(last.count, lump.offset + lump.count - last.offset);
        } else {
            joined.push_back(lump);
        }
    }
    return joined;
}

// The written file's length: the header, each lump rounded up to four bytes, and one directory
// entry per lump. Example: a 10-byte lump adds 12 plus entrySize.
std::int64_t fileSize(const TextureContainer& container, const std::function<std::int64_t(const Lump&)>& size) {
    std::int64_t total = headerSize;
    for (const auto& lump : container.lumps) total += (size(lump) + 3) / 4 * 4 + entrySize;
    return total;
}

void encode(const TextureContainer& container, const Layout& layout,
            const std::function<void(std::span<const std::uint8_t>)>& emit) {
    const std::int64_t total = fileSize(container, layout.size);
    // Checked before anything is emitted, so an oversized container produces no output.
    if (total > largestFile) throw WADError::tooLarge();
    const auto count = static_cast<std::int64_t>(container.lumps.size());

    ByteWriter header;
    header.bytes(layout.magic);
    header.uint32(static_cast<std::uint32_t>(count));
    // The directory follows all padded lumps, so its offset is the total less the entries.
    header.uint32(static_cast<std::uint32_t>(total - entrySize * count));
    emit(header.data());

    static constexpr std::uint8_t zeros[4] = {0, 0, 0, 0};
    ByteWriter directory;
    directory.reserve(static_cast<std::size_t>(entrySize * count));
    std::int64_t position = headerSize;
    for (const auto& lump : container.lumps) {
        // Positions are written as 32-bit fields, so each lump's start is checked against
        // largestFile as well.
        if (position > largestFile) throw WADError::tooLarge();
        std::vector<std::uint8_t> bytes;
        const auto& entry = lump.originalEntry();
        // A lump still carrying an entry read from this same format has its bytes and most of its
        // entry fields written back. Other lumps are encoded afresh by the layout.
        if (entry && entry->formatID == layout.formatID) {
            bytes = entry->bytes(lump.name());
            const auto& kept = entry->header;
            const auto length = static_cast<std::int64_t>(bytes.size());
            directory.uint32(static_cast<std::uint32_t>(position));
            directory.uint32(static_cast<std::uint32_t>(length));
            // Kept header bytes 0 to 3 fill the field after the stored size; a shorter kept header
            // writes the length there instead. Bytes 4 to 7 fill the next field, with zero where
            // missing, and bytes 8 to 23 are the kept name, or 16 zeros.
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
            // The length goes into both size fields.
            directory.uint32(length);
            // The type byte followed by three zero bytes fills the type and compression field.
            directory.bytes(std::array<std::uint8_t, 4>{encoded.type, 0, 0, 0});
            directory.string(lump.name(), 16);
        }
        const auto length = static_cast<std::int64_t>(bytes.size());
        // Each lump on its own is also limited to largestFile.
        if (length > largestFile) throw WADError::tooLarge();
        emit(bytes);
        // Bytes needed to reach the next multiple of four. Example: length 10 gives (4 - 2) % 4 =
        // 2, and length 12 gives 0.
        const std::int64_t padding = (4 - length % 4) % 4;
        if (padding) emit(std::span(zeros, static_cast<std::size_t>(padding)));
        position += length + padding;
    }
    // The directory comes last, where the header's directory offset points.
    emit(directory.data());
}

std::vector<std::uint8_t> write(const TextureContainer& container, const Layout& layout) {
    std::vector<std::uint8_t> out;
    const std::int64_t total = fileSize(container, layout.size);
    // Reserving is skipped for an oversized total; encode then throws tooLarge before emitting
    // anything.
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
    // Creates or truncates the file. The 0666 mode is further narrowed by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throwFileError("cannot create file", path, errno);

    // Output gathers in a buffer that is written out each time it reaches 1 MiB.
    constexpr std::size_t flushAt = 1 << 20;
    std::vector<std::uint8_t> buffer;
    buffer.reserve(flushAt + 4096);
    int writeError = 0;
    std::optional<WADError> encodeError;
    try {
        encode(container, layout, [&](std::span<const std::uint8_t> piece) {
            // After a failed write, further pieces are dropped while encode runs to its end.
            if (writeError) return;
            buffer.insert(buffer.end(), piece.begin(), piece.end());
            if (buffer.size() >= flushAt) {
                writeError = writeAll(fd, buffer);
                buffer.clear();
            }
        });
    } catch (const WADError& e) {
        // The error is held rather than rethrown, so the file is closed first.
        encodeError = e;
    }
    // The final partial buffer is written only when nothing has failed.
    if (!encodeError && !writeError) writeError = writeAll(fd, buffer);
    const int closed = ::close(fd);
    const int closeError = closed == 0 ? 0 : errno;
    // An encoding error is reported ahead of any write or close error.
    if (encodeError) throw *encodeError;
    if (writeError) throwFileError("cannot write file", path, writeError);
    if (closeError) throwFileError("cannot close file", path, closeError);
}

// Builds every lump at once from bytes held in memory. The header and all entries are checked
// first, then each entry goes through classify together with its head.
TextureContainer read(ByteBuffer data, const std::array<std::uint8_t, 4>& magic, const std::string& formatID,
                      const std::string& gameProfileID, const Classifier& classify) {
    // The source owns the bytes; the views below point into its buffer.
    const std::span<const std::uint8_t> view = data.bytes();
    // view and size are taken before data is moved into the source.
    const auto size = static_cast<std::int64_t>(view.size());
    auto source = FileSource::pending(std::move(data));
    // Only min(size, headerSize) bytes are passed, so a short file reaches the truncated check
    // instead of forming an out-of-range span.
    const Table table = checkHeader(view.first(static_cast<std::size_t>(std::min(size, headerSize))), size, magic);
    const auto directory =
        view.subspan(static_cast<std::size_t>(table.offset), static_cast<std::size_t>(table.count * entrySize));
    // Every entry is checked before any lump is built, so the slices and heads below stay inside
    // the file.
    checkEntries(directory, table.count, size);
    const auto count = static_cast<std::size_t>(table.count);
    // The first min(stored size, headSize) bytes of lump i, taken straight from the file's bytes.
    const auto headOf = [&](std::size_t i) {
        const ByteReader reader(directory);
        const auto at = entrySize * static_cast<std::int64_t>(i);
        return view.subspan(static_cast<std::size_t>(reader.int32(at)),
                            static_cast<std::size_t>(std::min<std::int64_t>(reader.int32(at + 4), headSize)));
    };
    // Each entry goes straight into its lump. Classifying reads only the 40-byte headers and makes slices,
    // well under a microsecond a lump; spread over threads, the slices' shared reference count becomes the
    // bottleneck, so this stays on one thread.
    std::vector<Lump> lumps;
    lumps.reserve(count);
    LargePages::advise(lumps);
    for (std::size_t i = 0; i < count; ++i) {
        // The lumps' headers lie far apart in the file's bytes: ask for the next ones early.
        if (i + prefetchDistance < count) __builtin_prefetch(headOf(i + prefetchDistance).data());
        DirectoryEntry entry = entryAt(directory, i, formatID, source);
        entry.head = headOf(i);
        // Lumps are appended in directory order.
        lumps.push_back(classify(UUID(), entry));
    }
    return TextureContainer(std::move(lumps), formatID, gameProfileID);
}

namespace {

// The lumps of a listing, classified anew from the directory's bytes and the heads kept of them: what each
// lump holds besides its bytes, about 36 bytes an entry and 40 more for a texture.
class DirectoryLumps final : public LumpDecoder {
public:
    // Marks an entry whose head was not kept.
    static constexpr std::uint32_t noHead = 0xFFFFFFFF;

    DirectoryLumps(std::shared_ptr<FileSource> source, std::vector<std::uint8_t> table,
                   std::vector<std::uint32_t> headAt, std::vector<std::uint8_t> heads, std::string formatID,
                   Classifier classify)
        : source_(std::move(source)), table_(std::move(table)), headAt_(std::move(headAt)),
          heads_(std::move(heads)), formatID_(std::move(formatID)), classify_(std::move(classify)) {}

    // There is one headAt_ slot per entry, so this is the entry count.
    std::size_t count() const { return headAt_.size(); }
    std::int64_t byteCount(std::size_t index) const {
        return ByteReader(table_).int32(entrySize * static_cast<std::int64_t>(index) + 4);
    }
    std::string name(std::size_t index) const {
        return ByteReader(table_).string(entrySize * static_cast<std::int64_t>(index) + 16, 16);
    }
    // What the format makes of the entry named `name`, its lump not built.
    LumpShape shape(std::size_t index, const std::string& name, const Describer& describe) const {
        // The head handed to describe is the kept bytes, up to the lump's size or headSize, or
        // empty for an entry without a kept head.
        const std::int64_t count = byteCount(index);
        std::span<const std::uint8_t> head;
        if (const std::uint32_t at = headAt_[index]; at != noHead)
            head = std::span(heads_).subspan(at, static_cast<std::size_t>(std::min(count, headSize)));
        return describe(EntryView{name, typeAt(table_, index), compressionAt(table_, index), count, head});
    }

    // Builds the lump for entry `index` on demand, with the given id, from the kept table and
    // heads.
    Lump lump(std::size_t index, const UUID& id) const override {
        DirectoryEntry entry = entryAt(table_, index, formatID_, source_);
        if (const std::uint32_t at = headAt_[index]; at != noHead) {
            const std::int64_t length = std::min(entry.original.byteCount(), headSize);
            entry.head = std::span(heads_).subspan(at, static_cast<std::size_t>(length));
        }
        return classify_(id, entry);
    }

private:
    std::shared_ptr<FileSource> source_;
    // The directory's bytes, owned here.
    std::vector<std::uint8_t> table_;
    // Offset of each entry's head within heads_, or noHead.
    std::vector<std::uint32_t> headAt_;
    // Kept heads, one headSize slot each. A head shorter than headSize leaves the rest of its slot
    // as zeros.
    std::vector<std::uint8_t> heads_;
    std::string formatID_;
    Classifier classify_;
};

// Where each wanted entry's head goes in one buffer: `noHead` for the others. The buffer's size is the
// returned count times headSize.
std::vector<std::uint32_t> headPlaces(std::span<const std::uint8_t> table, std::size_t count,
                                      const HeadFilter& wantsHead, std::size_t& wanted) {
    // Example: of four entries, wanting 1 and 3 gives noHead, 0, noHead, 40, with wanted set to 2.
    std::vector<std::uint32_t> places(count, DirectoryLumps::noHead);
    wanted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!wantsHead(typeAt(table, i), compressionAt(table, i))) continue;
        places[i] = static_cast<std::uint32_t>(wanted * static_cast<std::size_t>(headSize));
        ++wanted;
    }
    return places;
}

// Every entry's facts, from what `describe` makes of it, each entry decoded by `lumps` when asked.
TextureDirectory listing(const std::shared_ptr<const DirectoryLumps>& lumps, const Describer& describe,
                         const std::string& formatID, const std::string& gameProfileID) {
    TextureDirectory result{{}, formatID, gameProfileID};
    result.entries.reserve(lumps->count());
    LargePages::advise(result.entries);
    for (std::size_t i = 0; i < lumps->count(); ++i) {
        LumpFacts facts;
        facts.name = lumps->name(i);
        const LumpShape shape = lumps->shape(i, facts.name, describe);
        facts.textureSize = shape.textureSize;
        facts.storedTextureType = shape.storedTextureType;
        // Each entry holds the shared decoder and its own index, so a lump is built only when an
        // entry asks for it.
        result.entries.emplace_back(std::move(facts), lumps->byteCount(i), lumps, i);
    }
    return result;
}

} // namespace

TextureDirectory readDirectory(ByteBuffer data, const std::array<std::uint8_t, 4>& magic,
                               const std::string& formatID, const std::string& gameProfileID,
                               const Classifier& classify, const Describer& describe, const HeadFilter& wantsHead) {
    const auto size = static_cast<std::int64_t>(data.size());
    const std::span<const std::uint8_t> view = data.bytes();
    const Table table = checkHeader(view.first(static_cast<std::size_t>(std::min(size, headerSize))), size, magic);
    const auto directory =
        view.subspan(static_cast<std::size_t>(table.offset), static_cast<std::size_t>(table.count * entrySize));
    checkEntries(directory, table.count, size);
    const auto count = static_cast<std::size_t>(table.count);
    std::size_t wanted = 0;
    auto headAt = headPlaces(directory, count, wantsHead, wanted);
    // One headSize slot per wanted entry, zero-filled.
    std::vector<std::uint8_t> heads(wanted * static_cast<std::size_t>(headSize));
    const ByteReader reader(directory);
    for (std::size_t i = 0; i < count; ++i) {
        if (headAt[i] == DirectoryLumps::noHead) continue;
        const auto at = entrySize * static_cast<std::int64_t>(i);
        // Heads are copied out of the file's bytes before data is moved into the source.
        const auto head = view.subspan(static_cast<std::size_t>(reader.int32(at)),
                                       static_cast<std::size_t>(std::min<std::int64_t>(reader.int32(at + 4), headSize)));
        std::copy(head.begin(), head.end(), heads.begin() + headAt[i]);
    }
    // The decoder keeps its own copy of the directory's bytes.
    std::vector<std::uint8_t> kept(directory.begin(), directory.end());
    // The bytes stay in memory, so every lump decoded later reads what was read now.
    auto source = FileSource::inMemory(std::move(data));
    const auto lumps = std::make_shared<const DirectoryLumps>(std::move(source), std::move(kept), std::move(headAt),
                                                              std::move(heads), formatID, classify);
    return listing(lumps, describe, formatID, gameProfileID);
}

TextureDirectory readDirectory(const std::shared_ptr<FileSource>& source, const std::array<std::uint8_t, 4>& magic,
                               const std::string& formatID, const std::string& gameProfileID,
                               const Classifier& classify, const Describer& describe, const HeadFilter& wantsHead) {
    const std::int64_t size = source->count();
    const std::string& fileName = source->fileName();
    // At most headerSize bytes are read, so a short file still reaches the truncated check.
    const auto header = source->read(0, std::min(size, headerSize), fileName);
    const Table table = checkHeader(header, size, magic);
    // Read after checkHeader, so its offset and length fit in the file.
    auto directory = source->read(table.offset, table.count * entrySize, fileName);
    // Every entry is checked before any lump is read, so a damaged directory fails as it does from bytes.
    checkEntries(directory, table.count, size);
    const auto count = static_cast<std::size_t>(table.count);
    std::size_t wanted = 0;
    auto headAt = headPlaces(directory, count, wantsHead, wanted);
    std::vector<std::uint8_t> heads(wanted * static_cast<std::size_t>(headSize));
    // Read a batch at a time, so that the names the ranges carry for errors are made for a batch only.
    constexpr std::size_t batch = 4096;
    // Each range points at one of these names. The vector is sized once and never grows, so those
    // pointers stay valid, and its slots are reused for each batch.
    std::vector<std::string> names(std::min(wanted, batch));
    std::vector<FileSource::Range> ranges;
    ranges.reserve(names.size());
    const ByteReader reader(directory);
    for (std::size_t i = 0; i < count; ++i) {
        if (headAt[i] != DirectoryLumps::noHead) {
            const auto at = entrySize * static_cast<std::int64_t>(i);
            const std::int64_t length = std::min<std::int64_t>(reader.int32(at + 4), headSize);
            // The slot for this range is the range's position in the current batch.
            auto& name = names[ranges.size()];
            name = reader.string(at + 16, 16);
            ranges.push_back({reader.int32(at),
                              std::span(heads).subspan(headAt[i], static_cast<std::size_t>(length)), &name});
        }
        // Reads a batch once it is full, and whatever remains once the last entry is passed.
        if (ranges.size() == batch || (i + 1 == count && !ranges.empty())) {
            source->read(ranges);
            ranges.clear();
        }
    }

    // The decoder shares the source, so lumps built later read from it.
    const auto lumps = std::make_shared<const DirectoryLumps>(source, std::move(directory), std::move(headAt),
                                                              std::move(heads), formatID, classify);
    return listing(lumps, describe, formatID, gameProfileID);
}

} // namespace radidu::WADFile
