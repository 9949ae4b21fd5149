#pragma once
// Reading a user's file into memory the program owns, with pread: never mapped, since another program
// truncating a mapped file kills the reader on Linux. Throws FileError.

#include "RADIdu/Binary/ByteBuffer.h"
#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/WADFile/WADFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace texelforge {

namespace FileIO {

using Bytes = std::vector<std::uint8_t>;

// What a reader may look at before a file is read whole: its size and its first bytes (at most
// `previewLength`, fewer for a shorter file).
struct Preview {
    std::int64_t size = 0;
    std::span<const std::uint8_t> head;
};
constexpr std::int64_t previewLength = 64;

// A file larger than this is never read whole: every format read here addresses its contents with 32-bit
// offsets.
constexpr std::int64_t defaultSizeLimit = std::int64_t{1} << 32;

// The whole file as it is now (a file shortened meanwhile gives what was there). `inspect`, when given,
// sees the preview first and may throw to refuse the file before anything else is read or allocated. A
// folder, device or pipe throws FileError::Kind::readCorruptFile; a file larger than `sizeLimit`, memory
// that cannot be had, and any other failure FileError::Kind::read.
Bytes readAll(const std::filesystem::path& path, const std::function<void(const Preview&)>& inspect = {},
              std::int64_t sizeLimit = defaultSizeLimit);

// The same into memory that is not filled before the file is read into it (a file of 40 MB read on every
// core takes less time than filling 40 MB on one).
radidu::ByteBuffer readAllUnfilled(const std::filesystem::path& path,
                                   const std::function<void(const Preview&)>& inspect = {},
                                   std::int64_t sizeLimit = defaultSizeLimit);

// What readParts read: a buffer of the file's size of which only the parts read hold the file's bytes (the
// rest was never filled and is never to be looked at), and the descriptor it was read through, still open,
// with the file's identity when the reading began.
struct Parts {
    radidu::ByteBuffer bytes;
    radidu::FileSource::Origin origin;
    // Whether every byte of `bytes` was read: the plan named them all, and none came short.
    bool whole = false;
};
// Asked with the buffer as read so far (at first only the preview's bytes) for the next parts to read;
// none ends the reading.
using PartsPlan = std::function<std::vector<radidu::WADFile::Extent>(const radidu::ByteBuffer& bytes)>;

// Shown each stretch of a file right after it is read, on the thread that read it (several at once), while
// its bytes are still in the processor's cache: the file offset and the bytes read there.
using PieceObserver = std::function<void(std::int64_t offset, std::span<const std::uint8_t> bytes)>;

// Only the parts of a file that `plan` names, with the checks, preview and errors of readAllUnfilled. Parts
// are clipped to the file; a file shortened meanwhile ends where a part came short, and nothing after that
// is read. `observer`, when given, sees every part as it is read (a large one piece by piece).
Parts readParts(const std::filesystem::path& path, const std::function<void(const Preview&)>& inspect,
                const PartsPlan& plan, std::int64_t sizeLimit = defaultSizeLimit,
                const PieceObserver& observer = {});

// The stretches of the first `size` bytes of a file that none of `parts` covers, in file order.
std::vector<radidu::WADFile::Extent> uncovered(std::vector<radidu::WADFile::Extent> parts, std::int64_t size);

// Reads from `offset` until `out` is full or the file ends, repeating short and interrupted reads. Returns
// the number of bytes read, or -1 with errno set.
std::int64_t readAt(int descriptor, std::int64_t offset, std::span<std::uint8_t> out);

// The same, in pieces of `piece` bytes read at once on the core's threads (the calling thread among them):
// a file in the page cache is copied on every core. Where the file ends within a piece, the bytes up to
// there count and nothing after them; a piece that fails before that gives -1, with its errno.
std::int64_t readAtInPieces(int descriptor, std::int64_t offset, std::span<std::uint8_t> out,
                            std::int64_t piece, const PieceObserver& observer = {});

// From this size on, readAll reads in pieces.
constexpr std::int64_t piecewiseReadSize = std::int64_t{4} << 20;

} // namespace FileIO

} // namespace texelforge
