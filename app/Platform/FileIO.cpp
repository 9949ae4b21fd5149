#include "Platform/FileIO.h"

#include "Platform/FileError.h"

#include "RADIdu/Concurrency/ParallelLoop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace texelforge::FileIO {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

struct Descriptor {
    int fd;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// What readAll reads at once on each thread: small enough that busy cores leave their share to others.
constexpr std::int64_t readPiece = std::int64_t{2} << 20;
// Pieces an observer looks at are read smaller, so that each is still in the core's own cache when it does.
constexpr std::int64_t observedPiece = std::int64_t{256} << 10;

// Advice for the whole pages of `page` bytes inside a buffer, so that no other allocation's memory changes;
// a refusal (an older kernel, huge pages turned off) only leaves things as they were.
void adviseWholePages(const std::uint8_t* data, std::size_t count, std::uintptr_t page, int advice) {
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + count) & ~(page - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

// Fresh memory costs a fault and a zeroed page for every 4 KiB, far more than the copy of the file into it;
// huge pages make that one fault for every 2 MiB.
void adviseHugePages(const std::uint8_t* data, std::size_t count) {
    adviseWholePages(data, count, std::uintptr_t{2} << 20, MADV_HUGEPAGE);
}

// Runs at least this long are faulted in by one call before a read fills them, not a fault per page.
constexpr std::size_t prefaultSize = std::size_t{64} << 10;

void prefault(std::uint8_t* data, std::size_t count) {
    if (count < prefaultSize) return;
    adviseWholePages(data, count, static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
}

// The parts within the file's first `end` bytes. Joined, in file order with those that touch or overlap made
// one: one read for a run of lumps stored back to back, and not a byte more than the parts name.
std::vector<radidu::WADFile::Extent> partsToRead(const std::vector<radidu::WADFile::Extent>& parts,
                                                 std::int64_t end, bool joined) {
    std::vector<radidu::WADFile::Extent> runs;
    for (const auto& part : parts) {
        const std::int64_t offset = std::clamp<std::int64_t>(part.offset, 0, end);
        const std::int64_t count = std::min(part.count, end - offset);
        if (count > 0) runs.push_back({offset, count});
    }
    if (!joined) return runs;
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (kept > 0 && runs[i].offset <= runs[kept - 1].offset + runs[kept - 1].count) {
            auto& last = runs[kept - 1];
            last.count = std::max(last.count, runs[i].offset + runs[i].count - last.offset);
        } else {
            runs[kept++] = runs[i];
        }
    }
    runs.resize(kept);
    return runs;
}

} // namespace

std::int64_t readAt(int descriptor, std::int64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(descriptor, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t readAtInPieces(int descriptor, std::int64_t offset, std::span<std::uint8_t> out,
                            std::int64_t piece, const PieceObserver& observer) {
    piece = std::max<std::int64_t>(piece, 1);
    const auto size = static_cast<std::int64_t>(out.size());
    const auto count = static_cast<std::size_t>((size + piece - 1) / piece);
    struct Result {
        std::int64_t got = 0;
        int error = 0;
    };
    std::vector<Result> results(count);
    radidu::parallelFor(count, [&](std::size_t i) {
        const std::int64_t start = static_cast<std::int64_t>(i) * piece;
        const std::int64_t length = std::min(piece, size - start);
        const std::int64_t got =
            readAt(descriptor, offset + start,
                   out.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
        // errno belongs to the thread that read.
        results[i] = got < 0 ? Result{0, errno} : Result{got, 0};
        if (observer && got > 0)
            observer(offset + start, out.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(got)));
    });
    // As one read from the start would have: up to the first piece that failed or met the end.
    for (std::size_t i = 0; i < count; ++i) {
        if (results[i].error != 0) {
            errno = results[i].error;
            return -1;
        }
        const std::int64_t start = static_cast<std::int64_t>(i) * piece;
        if (results[i].got < std::min(piece, size - start)) return start + results[i].got;
    }
    return size;
}

namespace {

// A file opened for a whole read: checked, previewed, its size within the limit.
struct Opened {
    Descriptor file{-1};
    std::int64_t size = 0;
    // The preview's bytes, when there was an inspection.
    std::array<std::uint8_t, previewLength> head{};
    std::int64_t headCount = -1;
};

// A folder says so; a device, pipe or socket is just not a file.
[[noreturn]] void notAFile(const std::filesystem::path& path, const struct stat& st) {
    throw FileError(FileError::Kind::readCorruptFile, path,
                    S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory) : std::error_code());
}

Opened openWhole(const std::filesystem::path& path, const std::function<void(const Preview&)>& inspect,
                 std::int64_t sizeLimit) {
    // Paths also come from other processes (a second launch): a device, pipe or socket is not even opened,
    // since opening some of them does something. The check after opening still decides.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) notAFile(path, st);
    // Non-blocking, so that a pipe put there meanwhile does not wait for a writer; never a controlling
    // terminal.
    Opened opened;
    opened.file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened.file.fd < 0) throw FileError(FileError::Kind::read, path, lastError());
    if (::fstat(opened.file.fd, &st) != 0) throw FileError(FileError::Kind::read, path, lastError());
    if (!S_ISREG(st.st_mode)) notAFile(path, st);
    opened.size = static_cast<std::int64_t>(st.st_size);

    // Looked at through the same descriptor as the read, so that the file judged is the file read.
    if (inspect) {
        const std::int64_t got = readAt(opened.file.fd, 0, opened.head);
        if (got < 0) throw FileError(FileError::Kind::read, path, lastError());
        opened.headCount = got;
        inspect(Preview{opened.size, std::span<const std::uint8_t>(opened.head.data(), static_cast<std::size_t>(got))});
    }
    if (opened.size > sizeLimit)
        throw FileError(FileError::Kind::read, path, std::make_error_code(std::errc::file_too_large));
    return opened;
}

[[noreturn]] void throwNoMemory(const std::filesystem::path& path) {
    throw FileError(FileError::Kind::read, path, std::make_error_code(std::errc::not_enough_memory));
}

// The whole of an opened file into `out` (of its size): in pieces on every core for a large one.
std::int64_t readOpened(const Opened& opened, std::span<std::uint8_t> out) {
    return opened.size >= piecewiseReadSize ? readAtInPieces(opened.file.fd, 0, out, readPiece)
                                            : readAt(opened.file.fd, 0, out);
}

} // namespace

Bytes readAll(const std::filesystem::path& path, const std::function<void(const Preview&)>& inspect,
              std::int64_t sizeLimit) {
    const Opened opened = openWhole(path, inspect, sizeLimit);
    Bytes bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(opened.size));
        if (opened.size >= piecewiseReadSize) adviseHugePages(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<std::size_t>(opened.size));
    } catch (const std::bad_alloc&) {
        throwNoMemory(path);
    } catch (const std::length_error&) {
        throwNoMemory(path);
    }
    const std::int64_t got = readOpened(opened, bytes);
    if (got < 0) throw FileError(FileError::Kind::read, path, lastError());
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

radidu::ByteBuffer readAllUnfilled(const std::filesystem::path& path,
                                   const std::function<void(const Preview&)>& inspect, std::int64_t sizeLimit) {
    const Opened opened = openWhole(path, inspect, sizeLimit);
    radidu::ByteBuffer bytes;
    try {
        bytes = radidu::ByteBuffer::uninitialized(static_cast<std::size_t>(opened.size));
    } catch (const std::bad_alloc&) {
        throwNoMemory(path);
    }
    if (opened.size >= piecewiseReadSize) adviseHugePages(bytes.data(), bytes.size());
    const std::int64_t got = readOpened(opened, bytes.bytes());
    if (got < 0) throw FileError(FileError::Kind::read, path, lastError());
    bytes.shrink(static_cast<std::size_t>(got));
    return bytes;
}

std::vector<radidu::WADFile::Extent> uncovered(std::vector<radidu::WADFile::Extent> parts,
                                               std::int64_t size) {
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    std::vector<radidu::WADFile::Extent> gaps;
    std::int64_t at = 0;
    for (const auto& part : parts) {
        if (at >= size || part.offset >= size) break;
        if (part.count <= 0) continue;
        if (part.offset > at) gaps.push_back({at, part.offset - at});
        at = std::max(at, part.offset + part.count);
    }
    if (at < size) gaps.push_back({at, size - at});
    return gaps;
}

Parts readParts(const std::filesystem::path& path, const std::function<void(const Preview&)>& inspect,
                const PartsPlan& plan, std::int64_t sizeLimit, const PieceObserver& observer) {
    Opened opened = openWhole(path, inspect, sizeLimit);
    Parts parts;
    try {
        parts.bytes = radidu::ByteBuffer::uninitialized(static_cast<std::size_t>(opened.size));
    } catch (const std::bad_alloc&) {
        throwNoMemory(path);
    }
    // The identity now, before anything else is read: a change from here on makes binding refuse.
    const int descriptor = opened.file.fd;
    parts.origin = radidu::FileSource::Origin::of(std::exchange(opened.file.fd, -1));
    if (!parts.origin) throw FileError(FileError::Kind::read, path, lastError());

    std::int64_t end = opened.size;
    std::int64_t filled = 0;
    if (opened.headCount >= 0) {
        filled = std::min(opened.headCount, end);
        std::copy_n(opened.head.data(), filled, parts.bytes.data());
    } else {
        filled = readAt(descriptor, 0, parts.bytes.bytes().first(static_cast<std::size_t>(std::min(end, previewLength))));
        if (filled < 0) throw FileError(FileError::Kind::read, path, lastError());
    }
    // The preview came short of the size the file had: it was shortened meanwhile.
    if (filled < std::min(end, previewLength)) end = filled;
    std::vector<radidu::WADFile::Extent> read{{0, filled}};

    bool shortened = end < opened.size;
    while (!shortened) {
        const auto next = plan(parts.bytes);
        if (next.empty()) break;
        // An observer sees each part as it was named, while its bytes are still in the cache.
        for (const auto& [offset, count] : partsToRead(next, end, !observer)) {
            const auto out = parts.bytes.bytes().subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
            if (count >= piecewiseReadSize) adviseHugePages(out.data(), out.size());
            prefault(out.data(), out.size());
            const bool inPieces = count >= piecewiseReadSize;
            const std::int64_t got =
                inPieces ? readAtInPieces(descriptor, offset, out, observer ? observedPiece : readPiece, observer)
                         : readAt(descriptor, offset, out);
            if (got < 0) throw FileError(FileError::Kind::read, path, lastError());
            if (observer && got > 0 && !inPieces) observer(offset, out.first(static_cast<std::size_t>(got)));
            read.push_back({offset, got});
            if (got < count) {
                end = offset + got;
                shortened = true;
                break;
            }
        }
    }
    if (end < opened.size) parts.bytes.shrink(static_cast<std::size_t>(end));
    parts.whole = uncovered(std::move(read), end).empty();
    return parts;
}

} // namespace texelforge::FileIO
