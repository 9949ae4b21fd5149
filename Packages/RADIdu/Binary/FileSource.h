#pragma once
// The shared byte source of one opened file or in-memory buffer, and value slices of it.
//
// A source made from a file's bytes starts pending (bytes in memory). Binding moves it to read on demand
// from a private clone of the file, so later changes of the file cannot reach it; when no clone can be
// made the caller keeps the bytes in memory instead. A source opened on a file reads it on demand from the
// start and holds none of it in memory (previews and thumbnails read only what they draw). Reads from a
// file check that it still has the identity it was bound or opened with. Reads throw WADError::unreadable;
// opening throws std::filesystem::filesystem_error.
// Any thread may read at any time; reads from a file happen outside every lock.

#include "RADIdu/Binary/ByteBuffer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace radidu {

class FileSource {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The identity of a file when it was bound.
    struct Generation {
        std::int64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const Generation&) const = default;
    };

    // The file a pending source's bytes were read through: its descriptor, kept open, and its identity when
    // the reading began. Lets binding go without reading the file again. Copies share the descriptor, which
    // closes with the last of them.
    struct Origin {
        std::shared_ptr<const int> descriptor;
        Generation generation;

        // Takes the descriptor over; an origin without one when its identity cannot be had.
        static Origin of(int descriptor);
        explicit operator bool() const { return descriptor != nullptr; }
        // Whether the descriptor's file is still as it was, and `path` still names it.
        bool isCurrent(const std::filesystem::path& path) const;
    };

    // Makes a private descriptor holding the file's bytes as they are now (a clone), or returns -1.
    using CloneMaker = std::function<int(const std::filesystem::path&)>;

    // A pending source: may later be bound to the file its bytes were read from.
    static std::shared_ptr<FileSource> pending(ByteBuffer data);
    // A source that stays in memory and can never be bound.
    static std::shared_ptr<FileSource> inMemory(ByteBuffer data);
    // A source reading the file at `path` itself, opened read-only. Opening never blocks (no waiting for
    // the writer of a FIFO) and takes regular files only: a folder throws at once with the code EISDIR,
    // anything else that is no regular file (FIFO, device, socket) with std::errc::not_supported.
    static std::shared_ptr<FileSource> open(const std::filesystem::path& path);

    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();

    std::int64_t count() const { return count_; }

    // The bytes offset ..< offset + count. Throws WADError::unreadable(name) when the range lies outside the
    // source, the bound file no longer matches its generation, or the read fails.
    Bytes read(std::int64_t offset, std::int64_t count, const std::string& name) const;
    // The same into a caller's buffer of exactly the range's size.
    void read(std::int64_t offset, std::span<std::uint8_t> out, const std::string& name) const;
    // One range of a read of many: `out.size()` bytes from `offset`, named `name` in errors.
    struct Range {
        std::int64_t offset;
        std::span<std::uint8_t> out;
        const std::string* name;
    };
    // Many ranges at once, for the small pieces a directory's readers want of thousands of lumps: the bound
    // file's identity is checked once before and once after them all, and ranges that touch or nearly touch
    // (in offset order) are read with one call. Throws as the single read does, naming the range at fault
    // (the first, when the file changed).
    void read(std::span<const Range> ranges) const;
    // The bytes of a source still held in memory (pending or in memory), shared so that they outlive a later
    // bind; null for a source reading a file. Lets readers look at them without copying.
    std::shared_ptr<const ByteBuffer> bytesInMemory() const;

    // Switches a pending source to reading from the file at `path`: from a clone when `cloning` (no
    // fallback to the file itself when no clone can be made), else from the file itself. Binding succeeds
    // only when the file's size and ten sampled windows match the pending bytes.
    bool bind(const std::filesystem::path& path, bool cloning);
    // The same for bytes read through `origin`, reading nothing: binding succeeds only while `path` still
    // names that file unchanged since (and it has the pending bytes' size), from a clone taken while it was
    // so when `cloning`, else from the origin's descriptor.
    bool bind(const std::filesystem::path& path, bool cloning, const Origin& origin);

    // Turns a pending source into one that stays in memory, keeping the bytes it holds.
    void keepInMemory();

    // A range of this source whose bytes another source holds too, from `at`.
    struct Shared {
        std::int64_t offset;
        std::int64_t count;
        std::shared_ptr<FileSource> source;
        std::int64_t at;
    };
    // A range of this source that something reads.
    struct Extent {
        std::int64_t offset;
        std::int64_t count;
    };
    // Lets go of the bytes a source holds in memory: from then on each range of `shared` is read from its
    // other source (the caller proves the bytes equal) and the rest of the `used` ranges from a copy of
    // their own. Only for a source that nothing will read outside `used`: those bytes go with the buffer.
    // False, with nothing changed, for a source that holds no bytes in memory or a used range outside it.
    bool shareBytes(std::span<const Shared> shared, std::span<const Extent> used);

    bool isBoundToFile() const;
    bool isPending() const;
    // True in memory; for a file, whether it still has the device, inode, size and times it was bound with.
    bool isIntact() const;
    std::int64_t fileReadCount() const;
    // The bytes read from the file so far.
    std::int64_t fileBytesRead() const;
    // The last component of an opened file's path, named in errors of reads that belong to no lump; empty
    // for other sources.
    const std::string& fileName() const { return fileName_; }

    // The clone step, replaceable so tests can bind to a clone on file systems that cannot clone.
    static void setCloneMaker(CloneMaker maker);
    static int systemClone(const std::filesystem::path& path);
    // A full private copy into an unlinked temporary file: the bound-to-clone behaviour on any file system.
    static int copyClone(const std::filesystem::path& path);

private:
    struct Data {
        std::shared_ptr<const ByteBuffer> bytes;
        bool bindable;
    };
    struct File {
        int descriptor;
        Generation generation;
    };
    // What a source reads once it shared its bytes: stretches of it, in order and disjoint, each read from
    // another source or from bytes of its own.
    struct Stretch {
        std::int64_t offset;
        std::int64_t count;
        std::shared_ptr<FileSource> source;
        std::shared_ptr<const ByteBuffer> bytes;
        std::int64_t at;
    };
    using Stretches = std::shared_ptr<const std::vector<Stretch>>;
    using Backing = std::variant<Data, File, Stretches>;

    FileSource(ByteBuffer data, bool bindable);
    FileSource(File file, std::string fileName);
    Backing backing() const;
    static void readStretches(const std::vector<Stretch>& stretches, std::int64_t offset,
                              std::span<std::uint8_t> out, const std::string& name);
    // The stretches that read [offset, offset + count) of this source, where it can be read; none where it
    // can't.
    std::vector<Stretch> stretchesOf(std::int64_t offset, std::int64_t count,
                                     const std::shared_ptr<FileSource>& self) const;

    mutable std::mutex backingLock_;
    Backing backing_;
    const std::int64_t count_;
    const std::string fileName_;
    mutable std::mutex readsLock_;
    mutable std::int64_t fileReads_ = 0;
    mutable std::int64_t fileBytesRead_ = 0;
};

// A range of a source, with a random lineage: two slices of equal lineage and count hold equal bytes.
class FileSlice {
public:
    FileSlice(std::shared_ptr<FileSource> source, std::int64_t offset, std::int64_t count);
    // All of `data`, in a new in-memory source.
    explicit FileSlice(FileSource::Bytes data);
    // A slice with every field given (used to carry a lineage over to new bytes proven equal).
    FileSlice(std::shared_ptr<FileSource> source, std::int64_t offset, std::int64_t count, std::uint64_t lineage);

    const std::shared_ptr<FileSource>& source() const { return source_; }
    std::int64_t offset() const { return offset_; }
    std::int64_t count() const { return count_; }
    std::uint64_t lineage() const { return lineage_; }

    FileSlice prefix(std::int64_t n) const;
    FileSource::Bytes data(const std::string& name) const;

    // Equal without reading when counts match and (same source and offset, or same lineage); otherwise
    // both are read and compared, and a failed read makes them unequal.
    bool operator==(const FileSlice& other) const;
    // Proven equal without any read.
    bool provablyEqual(const FileSlice& other) const;

    static std::uint64_t newLineage();

private:
    std::shared_ptr<FileSource> source_;
    std::int64_t offset_;
    std::int64_t count_;
    std::uint64_t lineage_;
};

} // namespace radidu
