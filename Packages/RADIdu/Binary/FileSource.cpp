/*
 * Serves reads through a FileSource backed by one of three kinds: bytes held in memory, an open
 * descriptor checked against the file's device, inode, size and modification time, or a sorted
 * list of stretches reading from shared buffers or other sources. A pending in-memory source may
 * later be bound to the file or a clone of it, kept in memory, or turned into stretches by
 * shareBytes. Each read works on a copy of the backing taken under backingLock_, so a concurrent
 * bind or share never changes its kind mid-read. FileSlice names a range of a source, with a
 * lineage that can prove two slices equal without reading them.
 */
#include "RADIdu/Binary/FileSource.h"

#include "RADIdu/Formats/WADError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace radidu {

namespace {

// Guards the clone step so setCloneMaker and cloneOf always see a whole function object.
std::mutex cloneMakerLock;
FileSource::CloneMaker& cloneMakerSlot() {
    // A function-local static, so systemClone is in place before the first call from anywhere.
    static FileSource::CloneMaker maker = &FileSource::systemClone;
    return maker;
}

// A clone of the file by the clone step in force, or -1.
int cloneOf(const std::filesystem::path& path) {
    // The maker is copied under the lock and called outside it, so a slow clone never holds back
    // setCloneMaker or other clones.
    FileSource::CloneMaker maker;
    {
        std::lock_guard lock(cloneMakerLock);
        maker = cloneMakerSlot();
    }
    return maker(path);
}

// Two equal generations mean the same file, the same size and the same modification time; every
// freshness check in this file compares these.
FileSource::Generation generationOf(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

// Fills `out` from `offset`, repeating short and interrupted reads. False on an error or an early end.
bool preadFully(int fd, std::int64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // pread returning 0 means the file ended before out was filled.
        if (n == 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Ten windows of at most 4096 bytes spread over the data, the first at 0 and the last ending at its end.
bool sameSamples(const ByteBuffer& data, int fd) {
    const auto n = static_cast<std::int64_t>(data.size());
    if (n == 0) return true;
    // For 100000 bytes: len is 4096, span is 95904, and the offsets are 0, 10656, …, 95904. For
    // 1000 bytes the window is all the data, read ten times at offset 0.
    const std::int64_t len = std::min<std::int64_t>(n, 4096);
    const std::int64_t span = n - len;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(len));
    for (std::int64_t i = 0; i < 10; ++i) {
        const std::int64_t offset = span * i / 9;
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        // A short read counts as a mismatch: unlike preadFully, nothing is retried.
        if (got != len) return false;
        if (std::memcmp(buffer.data(), data.data() + offset, buffer.size()) != 0) return false;
    }
    return true;
}

int openReadOnly(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// An unlinked temporary file on the same file system as `path`, open for writing and reading.
int openAnonymousBeside(const std::filesystem::path& path) {
    // A bare file name has no parent, so the temporary file goes in the current folder.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Some file systems have no anonymous files: fall back to a named one, unlinked at once.
        std::string name = (folder / ".texelforge-clone-XXXXXX").string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        // The open descriptor stays usable after its name is removed.
        if (fd >= 0) ::unlink(name.c_str());
    }
    return fd;
}

// Reopens read-only through /proc so the clone cannot be written through the descriptor we keep.
int reopenReadOnly(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The writable descriptor is closed whether or not this open succeeds; on failure -1 is
    // returned.
    const int ro = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return ro;
}

} // namespace

std::shared_ptr<FileSource> FileSource::pending(ByteBuffer data) {
    // Bindable: bind and keepInMemory may still change this source's backing.
    return std::shared_ptr<FileSource>(new FileSource(std::move(data), true));
}

std::shared_ptr<FileSource> FileSource::inMemory(ByteBuffer data) {
    // Not bindable, so either bind overload refuses it.
    return std::shared_ptr<FileSource>(new FileSource(std::move(data), false));
}

std::shared_ptr<FileSource> FileSource::open(const std::filesystem::path& path) {
    int fd;
    do {
        // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw std::filesystem::filesystem_error("cannot open file", path,
                                                std::error_code(errno, std::generic_category()));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw std::filesystem::filesystem_error("cannot open file", path,
                                                std::error_code(error, std::generic_category()));
    }
    // Only regular files are accepted: a directory reports is_a_directory, and anything else
    // reports not_supported.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::filesystem::filesystem_error(
            "not a regular file", path,
            std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::not_supported));
    }
    // The size fstat gave here becomes count_, which bounds every later read; only the last part
    // of the path is kept as the name.
    return std::shared_ptr<FileSource>(new FileSource(File{fd, generationOf(st)}, path.filename().string()));
}

FileSource::FileSource(ByteBuffer data, bool bindable)
    : backing_(Data{nullptr, bindable}), count_(static_cast<std::int64_t>(data.size())) {
    // count_ was taken from data before this move into the shared buffer that the Data owns.
    std::get<Data>(backing_).bytes = std::make_shared<const ByteBuffer>(std::move(data));
}

FileSource::FileSource(File file, std::string fileName)
    : backing_(file), count_(file.generation.size), fileName_(std::move(fileName)) {}

FileSource::~FileSource() {
    // Only a File backing owns its descriptor; held buffers and stretches are freed through their
    // shared pointers.
    if (const auto* file = std::get_if<File>(&backing_)) ::close(file->descriptor);
}

FileSource::Backing FileSource::backing() const {
    // Returns a copy, so a reader keeps the buffers of its snapshot alive even if the backing is
    // replaced meanwhile.
    std::lock_guard lock(backingLock_);
    return backing_;
}

FileSource::Bytes FileSource::read(std::int64_t offset, std::int64_t count, const std::string& name) const {
    // Written as offset > count_ - count, so large values cannot overflow as offset + count could;
    // name only labels the error.
    if (offset < 0 || count < 0 || offset > count_ - count) throw WADError::unreadable(name);
    Bytes out(static_cast<std::size_t>(count));
    read(offset, out, name);
    return out;
}

void FileSource::read(std::int64_t offset, std::span<std::uint8_t> out, const std::string& name) const {
    const auto count = static_cast<std::int64_t>(out.size());
    if (offset < 0 || offset > count_ - count) throw WADError::unreadable(name);
    // From here on the read uses this snapshot, not backing_.
    const Backing current = backing();
    if (const auto* data = std::get_if<Data>(&current)) {
        // The bounds were already checked against count_, which equals the held buffer's size.
        std::copy_n(data->bytes->data() + offset, out.size(), out.data());
        return;
    }
    if (const auto* stretches = std::get_if<Stretches>(&current))
        return readStretches(**stretches, offset, out, name);
    const auto& file = std::get<File>(current);
    {
        std::lock_guard lock(readsLock_);
        // Counted before any check, so a read that then fails still shows in fileReadCount.
        ++fileReads_;
        fileBytesRead_ += count;
    }
    const auto unchanged = [&] {
        struct stat st {};
        return ::fstat(file.descriptor, &st) == 0 && generationOf(st) == file.generation;
    };
    // Checked before reading, so a file changed since it was opened or bound is refused even for
    // an empty read.
    if (!unchanged()) throw WADError::unreadable(name);
    if (count == 0) return;
    if (!preadFully(file.descriptor, offset, out)) throw WADError::unreadable(name);
    // A write that began during the read has already moved the file's times: the bytes may be mixed.
    if (!unchanged()) throw WADError::unreadable(name);
}

void FileSource::read(std::span<const Range> ranges) const {
    if (ranges.empty()) return;
    for (const auto& range : ranges) {
        // Every range is checked before any byte is copied, so one bad range leaves all outputs
        // untouched.
        if (range.offset < 0 || range.offset > count_ - static_cast<std::int64_t>(range.out.size()))
            throw WADError::unreadable(*range.name);
    }
    const Backing current = backing();
    if (const auto* data = std::get_if<Data>(&current)) {
        for (const auto& range : ranges)
            std::copy_n(data->bytes->data() + range.offset, range.out.size(), range.out.data());
        return;
    }
    if (const auto* stretches = std::get_if<Stretches>(&current)) {
        for (const auto& range : ranges)
            readStretches(**stretches, range.offset, range.out, *range.name);
        return;
    }
    const auto& file = std::get<File>(current);
    const auto unchanged = [&] {
        struct stat st {};
        return ::fstat(file.descriptor, &st) == 0 && generationOf(st) == file.generation;
    };
    // Errors that concern the whole batch are reported under the first range's name.
    if (!unchanged()) throw WADError::unreadable(*ranges.front().name);

    // A gap this small costs less to read through than a call of its own.
    constexpr std::int64_t joinedGap = 256;
    // Sorts an index list, so ranges keeps the caller's order. The stable sort keeps equal offsets
    // in their given order and is skipped when the ranges are already sorted.
    std::vector<std::size_t> order(ranges.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (!std::ranges::is_sorted(order, {}, [&](std::size_t i) { return ranges[i].offset; }))
        std::ranges::stable_sort(order, {}, [&](std::size_t i) { return ranges[i].offset; });
    std::vector<std::uint8_t> joined;
    std::int64_t calls = 0;
    std::int64_t bytes = 0;
    for (std::size_t first = 0; first < order.size();) {
        const Range& start = ranges[order[first]];
        std::int64_t end = start.offset + static_cast<std::int64_t>(start.out.size());
        std::size_t last = first + 1;
        // Sorted ranges [0,100), [300,400) and [1000,1010): 300 ≤ 100 + 256, so one pread covers 0
        // to 400, while 1000 lies past 400 + 256 and gets a call of its own.
        while (last < order.size() && ranges[order[last]].offset <= end + joinedGap) {
            const Range& next = ranges[order[last]];
            // max keeps end right when a range lies inside an earlier, longer one.
            end = std::max(end, next.offset + static_cast<std::int64_t>(next.out.size()));
            ++last;
        }
        const std::int64_t length = end - start.offset;
        ++calls;
        // bytes includes the gaps read through.
        bytes += length;
        if (last == first + 1) {
            // A lone range reads straight into its output; an empty one makes no call but is still
            // counted.
            if (length > 0 && !preadFully(file.descriptor, start.offset, start.out)) throw WADError::unreadable(*start.name);
        } else {
            // joined is reused across groups and grows to the largest group.
            joined.resize(static_cast<std::size_t>(length));
            if (!preadFully(file.descriptor, start.offset, joined)) throw WADError::unreadable(*start.name);
            for (std::size_t k = first; k < last; ++k) {
                const Range& range = ranges[order[k]];
                std::copy_n(joined.data() + (range.offset - start.offset), range.out.size(), range.out.data());
            }
        }
        first = last;
    }
    {
        // The counters are added only after all reads succeed; a throwing pread leaves this batch
        // uncounted.
        std::lock_guard lock(readsLock_);
        fileReads_ += calls;
        fileBytesRead_ += bytes;
    }
    // A write that began during the reads has already moved the file's times: the bytes may be mixed.
    if (!unchanged()) throw WADError::unreadable(*ranges.front().name);
}

// Non-null only while the bytes are held whole, pending or kept; after bind or shareBytes it
// returns null.
std::shared_ptr<const ByteBuffer> FileSource::bytesInMemory() const {
    std::lock_guard lock(backingLock_);
    const auto* data = std::get_if<Data>(&backing_);
    return data ? data->bytes : nullptr;
}

// Adopts the file at path, or a clone of it, only while this source is still pending and the file
// has count_ bytes matching the ten sample windows. Otherwise it closes the descriptor and leaves
// the backing as it was.
bool FileSource::bind(const std::filesystem::path& path, bool cloning) {
    const int fd = cloning ? cloneOf(path) : openReadOnly(path);
    if (fd < 0) return false;

    {
        std::lock_guard lock(backingLock_);
        if (const auto* data = std::get_if<Data>(&backing_); data && data->bindable) {
            struct stat st {};
            // Sampling runs under backingLock_, so no other bind or share can replace the bytes
            // being compared.
            if (::fstat(fd, &st) == 0 && static_cast<std::int64_t>(st.st_size) == count_ &&
                sameSamples(*data->bytes, fd)) {
                // From here reads go to the descriptor, and the held buffer is freed once no
                // snapshot holds it.
                backing_ = File{fd, generationOf(st)};
                return true;
            }
        }
    }
    ::close(fd);
    return false;
}

FileSource::Origin FileSource::Origin::of(int descriptor) {
    // A negative descriptor gives an empty Origin, which tests false.
    if (descriptor < 0) return {};
    struct stat st {};
    // A failed fstat closes the descriptor, so of takes ownership either way.
    if (::fstat(descriptor, &st) != 0) {
        ::close(descriptor);
        return {};
    }
    // Copies of the Origin share the descriptor, which is closed when the last copy goes.
    return {std::shared_ptr<const int>(new int(descriptor),
                                       [](const int* fd) {
                                           ::close(*fd);
                                           delete fd;
                                       }),
            generationOf(st)};
}

// True only when both the opened file and whatever path names now match the generation recorded at
// opening.
bool FileSource::Origin::isCurrent(const std::filesystem::path& path) const {
    if (!descriptor) return false;
    struct stat opened {}, named {};
    return ::fstat(*descriptor, &opened) == 0 && generationOf(opened) == generation &&
           ::stat(path.c_str(), &named) == 0 && generationOf(named) == generation;
}

// Trusts origin's generation in place of sampling. It needs this source to be pending and origin
// to have count_ bytes and still be current at path.
bool FileSource::bind(const std::filesystem::path& path, bool cloning, const Origin& origin) {
    if (!isPending() || !origin || origin.generation.size != count_ || !origin.isCurrent(path)) return false;
    int fd = -1;
    if (cloning) {
        fd = cloneOf(path);
        // A write while the clone was made has moved the file's times.
        if (fd >= 0 && !origin.isCurrent(path)) {
            ::close(fd);
            fd = -1;
        }
    } else {
        // A duplicate of origin's descriptor, so this source owns one that the Origin's closing
        // leaves open.
        fd = ::fcntl(*origin.descriptor, F_DUPFD_CLOEXEC, 0);
    }
    if (fd < 0) return false;
    struct stat st {};
    std::lock_guard lock(backingLock_);
    if (const auto* data = std::get_if<Data>(&backing_);
        data && data->bindable && ::fstat(fd, &st) == 0 && static_cast<std::int64_t>(st.st_size) == count_) {
        backing_ = File{fd, generationOf(st)};
        return true;
    }
    ::close(fd);
    return false;
}

void FileSource::keepInMemory() {
    // The pending bytes are the source's own (taken by value, never handed out for writing): they stay as
    // they are, and copying them would only cost time and memory.
    std::lock_guard lock(backingLock_);
    // Only a pending source changes: its same shared buffer becomes non-bindable, so bind will
    // refuse it from now on.
    if (const auto* data = std::get_if<Data>(&backing_); data && data->bindable) backing_ = Data{data->bytes, false};
}

// Expects stretches sorted by offset and not overlapping. upper_bound finds the first stretch that
// starts after offset, and stepping back gives the one that may contain it.
void FileSource::readStretches(const std::vector<Stretch>& stretches, std::int64_t offset,
                               std::span<std::uint8_t> out, const std::string& name) {
    const std::int64_t end = offset + static_cast<std::int64_t>(out.size());
    auto stretch = std::upper_bound(stretches.begin(), stretches.end(), offset,
                                    [](std::int64_t at, const Stretch& s) { return at < s.offset; });
    if (stretch != stretches.begin()) --stretch;
    // With stretches [0,10) and [10,30), a read at offset 8 of count 5 takes 2 bytes from the
    // first and 3 from the second.
    for (std::int64_t position = offset; position < end; ++stretch) {
        // What nothing was known to read went with the buffer.
        if (stretch == stretches.end() || position < stretch->offset ||
            position - stretch->offset >= stretch->count)
            throw WADError::unreadable(name);
        const std::int64_t n = std::min(end, stretch->offset + stretch->count) - position;
        const auto into =
            out.subspan(static_cast<std::size_t>(position - offset), static_cast<std::size_t>(n));
        // at is where the stretch begins in its own bytes or source, so from moves it on by how
        // far position lies into the stretch.
        const std::int64_t from = stretch->at + (position - stretch->offset);
        if (stretch->bytes)
            std::copy_n(stretch->bytes->data() + from, into.size(), into.data());
        else
            stretch->source->read(from, into, name);
        position += n;
    }
}

// Tells where [offset, offset + count) of this source can be read. A source not made of stretches
// is one stretch reading from itself, which is why self must be this source's own pointer;
// otherwise the stretches are clipped to the range.
std::vector<FileSource::Stretch> FileSource::stretchesOf(std::int64_t offset, std::int64_t count,
                                                         const std::shared_ptr<FileSource>& self) const {
    const Backing current = backing();
    const auto* stretches = std::get_if<Stretches>(&current);
    if (!stretches) return {Stretch{offset, count, self, nullptr, offset}};
    std::vector<Stretch> found;
    for (const auto& stretch : **stretches) {
        const std::int64_t begin = std::max(offset, stretch.offset);
        // Clipping: a stretch [20,40) at 100, asked for [30,50), gives [30,40) at 110.
        const std::int64_t end = std::min(offset + count, stretch.offset + stretch.count);
        if (begin < end)
            found.push_back(
                {begin, end - begin, stretch.source, stretch.bytes, stretch.at + (begin - stretch.offset)});
    }
    return found;
}

// Turns held bytes into stretches. Ranges named in shared read from other intact sources, used
// bytes nothing else supplies go into one compact buffer, and unused bytes are dropped. Returns
// false and changes nothing if no bytes are held, a used extent lies outside, or the backing
// changed meanwhile.
bool FileSource::shareBytes(std::span<const Shared> shared, std::span<const Extent> used) {
    const auto inside = [](std::int64_t offset, std::int64_t count, std::int64_t size) {
        return offset >= 0 && count >= 0 && offset <= size - count;
    };
    std::shared_ptr<const ByteBuffer> held;
    {
        std::lock_guard lock(backingLock_);
        // held keeps the buffer alive through the work below, which runs without the lock.
        if (const auto* data = std::get_if<Data>(&backing_)) held = data->bytes;
    }
    if (!held) return false;
    for (const auto& extent : used)
        if (!inside(extent.offset, extent.count, count_)) return false;

    // Read from elsewhere, in order, each reading from a source that holds its bytes itself (never through
    // another that shared them); what no other source can give stays with the copies.
    std::vector<Stretch> elsewhere;
    std::map<const FileSource*, bool> intact;
    for (const auto& range : shared) {
        // Ranges with no source, pointing back at this source, or lying outside either source are
        // skipped rather than failing the call.
        if (!range.source || range.source.get() == this || !inside(range.offset, range.count, count_) ||
            !inside(range.at, range.count, range.source->count()))
            continue;
        // isIntact is asked once per source: try_emplace first inserts false, and the real answer
        // is filled in only on insertion.
        const auto known = intact.try_emplace(range.source.get(), false);
        if (known.second) known.first->second = range.source->isIntact();
        if (!known.first->second) continue;
        for (auto stretch : range.source->stretchesOf(range.at, range.count, range.source)) {
            // Moves the stretch from the other source's offsets to this one's: with range.offset
            // 100 and range.at 40, a stretch at 50 becomes 110.
            stretch.offset += range.offset - range.at;
            elsewhere.push_back(std::move(stretch));
        }
    }
    std::ranges::sort(elsewhere, {}, &Stretch::offset);
    std::vector<Stretch> disjoint;
    // After sorting, a stretch that overlaps one already taken is dropped whole, so the earlier
    // start wins and the rest stay disjoint.
    for (auto& stretch : elsewhere)
        if (stretch.count > 0 &&
            (disjoint.empty() || stretch.offset >= disjoint.back().offset + disjoint.back().count))
            disjoint.push_back(std::move(stretch));

    // The used bytes that stay: the used ranges joined, less what is read from elsewhere.
    std::vector<Extent> wanted(used.begin(), used.end());
    std::ranges::sort(wanted, {}, &Extent::offset);
    std::vector<Extent> joined;
    for (const auto& extent : wanted) {
        if (extent.count == 0) continue;
        // Overlapping or touching extents join: [0,10), [5,20) and [20,30) become [0,30).
        if (!joined.empty() && extent.offset <= joined.back().offset + joined.back().count)
            joined.back().count =
                std::max(joined.back().offset + joined.back().count, extent.offset + extent.count) -
                joined.back().offset;
        else
            joined.push_back(extent);
    }
    std::vector<Extent> own;
    std::size_t next = 0;
    for (const auto& extent : joined) {
        const std::int64_t end = extent.offset + extent.count;
        for (std::int64_t position = extent.offset; position < end;) {
            // next only moves forward because both lists are sorted, so all of this is one pass.
            while (next < disjoint.size() && disjoint[next].offset + disjoint[next].count <= position)
                ++next;
            if (next == disjoint.size() || disjoint[next].offset >= end) {
                own.push_back({position, end - position});
                break;
            }
            // For joined [0,100) and disjoint [20,30), [50,60), this yields own [0,20), [30,50),
            // [60,100).
            if (disjoint[next].offset > position) own.push_back({position, disjoint[next].offset - position});
            position = disjoint[next].offset + disjoint[next].count;
        }
    }

    std::int64_t keptBytes = 0;
    for (const auto& extent : own)
        keptBytes += extent.count;
    // Left unfilled, since the loop below writes every byte of it.
    auto kept = ByteBuffer::uninitialized(static_cast<std::size_t>(keptBytes));
    std::vector<Stretch> mine;
    mine.reserve(own.size());
    {
        auto bytes = std::make_shared<ByteBuffer>(std::move(kept));
        std::int64_t at = 0;
        for (const auto& extent : own) {
            std::copy_n(held->data() + extent.offset, extent.count, bytes->data() + at);
            // Each own extent becomes a stretch into the compact buffer at its running position.
            mine.push_back({extent.offset, extent.count, nullptr, bytes, at});
            at += extent.count;
        }
    }
    std::vector<Stretch> stretches;
    stretches.reserve(disjoint.size() + mine.size());
    // Own extents never overlap the disjoint stretches, so the merge gives the one sorted,
    // non-overlapping list that readStretches needs.
    std::ranges::merge(disjoint, mine, std::back_inserter(stretches), {}, &Stretch::offset, &Stretch::offset);
    // Neighbours that read on from where the one before ends become one: the bytes between them are read
    // by nothing.
    std::vector<Stretch> joinedStretches;
    for (auto& stretch : stretches) {
        if (!joinedStretches.empty()) {
            Stretch& last = joinedStretches.back();
            // Stretches at offset 0 (count 10, at 100) and at offset 30 (count 5, at 130) from the
            // same source join into [0,35) at 100.
            if (last.source == stretch.source && last.bytes == stretch.bytes &&
                stretch.at - last.at == stretch.offset - last.offset) {
                last.count = stretch.offset + stretch.count - last.offset;
                continue;
            }
        }
        joinedStretches.push_back(std::move(stretch));
    }

    std::lock_guard lock(backingLock_);
    // Bound or kept otherwise meanwhile: the stretches were made from other bytes.
    const auto* data = std::get_if<Data>(&backing_);
    // Compared by pointer, so only the very buffer these stretches were built from counts.
    if (!data || data->bytes != held) return false;
    // held's buffer is freed once this last copy and any reader snapshots go.
    backing_ = std::make_shared<const std::vector<Stretch>>(std::move(joinedStretches));
    return true;
}

bool FileSource::isBoundToFile() const { return std::holds_alternative<File>(backing()); }

bool FileSource::isPending() const {
    const Backing current = backing();
    const auto* data = std::get_if<Data>(&current);
    return data && data->bindable;
}

// Held bytes are always intact, and a file must still match its generation. Stretch sources are
// checked in turn, and checked skips only a run of neighbours from one source, so a source may be
// asked more than once.
bool FileSource::isIntact() const {
    const Backing current = backing();
    if (const auto* stretches = std::get_if<Stretches>(&current)) {
        const FileSource* checked = nullptr;
        for (const auto& stretch : **stretches) {
            if (!stretch.source || stretch.source.get() == checked) continue;
            if (!stretch.source->isIntact()) return false;
            checked = stretch.source.get();
        }
        return true;
    }
    const auto* file = std::get_if<File>(&current);
    if (!file) return true;
    struct stat st {};
    return ::fstat(file->descriptor, &st) == 0 && generationOf(st) == file->generation;
}

std::int64_t FileSource::fileReadCount() const {
    std::lock_guard lock(readsLock_);
    return fileReads_;
}

std::int64_t FileSource::fileBytesRead() const {
    std::lock_guard lock(readsLock_);
    return fileBytesRead_;
}

void FileSource::setCloneMaker(CloneMaker maker) {
    std::lock_guard lock(cloneMakerLock);
    // An empty maker restores systemClone.
    cloneMakerSlot() = maker ? std::move(maker) : CloneMaker(&FileSource::systemClone);
}

// Makes a copy-on-write clone with FICLONE into an unlinked file beside the original, then reopens
// it read-only. Returns -1 if the file cannot be opened or the file system cannot clone.
int FileSource::systemClone(const std::filesystem::path& path) {
    const int original = openReadOnly(path);
    if (original < 0) return -1;
    int clone = openAnonymousBeside(path);
    if (clone >= 0 && ::ioctl(clone, FICLONE, original) != 0) {
        ::close(clone);
        clone = -1;
    }
    ::close(original);
    return clone < 0 ? -1 : reopenReadOnly(clone);
}

// Gives the same kind of result as systemClone by copying in 1 MiB reads. A failed read, or a
// write shorter than asked, gives -1.
int FileSource::copyClone(const std::filesystem::path& path) {
    const int original = openReadOnly(path);
    if (original < 0) return -1;
    int copy = openAnonymousBeside(path);
    if (copy >= 0) {
        std::vector<std::uint8_t> buffer(1 << 20);
        for (;;) {
            const ssize_t n = ::read(original, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // n == 0 is the end of the file and keeps the copy; only an error discards it.
                if (n < 0) ::close(copy), copy = -1;
                break;
            }
            if (::write(copy, buffer.data(), static_cast<std::size_t>(n)) != n) {
                ::close(copy);
                copy = -1;
                break;
            }
        }
    }
    ::close(original);
    return copy < 0 ? -1 : reopenReadOnly(copy);
}

// Slices

namespace {
// SplitMix64 over a counter from a random start: a bijection, so one thread never draws a value twice,
// and far cheaper per slice than a Mersenne Twister (a read makes several slices per lump).
std::uint64_t drawLineage() {
    // Seeded once per thread from two 32-bit draws of random_device.
    thread_local std::uint64_t state = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    // Each call advances this thread's counter once; the two multiply-xor steps then scatter its
    // bits.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

std::uint64_t FileSlice::newLineage() { return drawLineage(); }

// Each new slice draws a fresh lineage, so unrelated slices share one only by chance.
FileSlice::FileSlice(std::shared_ptr<FileSource> source, std::int64_t offset, std::int64_t count)
    : FileSlice(std::move(source), offset, count, drawLineage()) {}

// Delegates with a null source to set count and lineage, then wraps the bytes in a non-bindable
// source.
FileSlice::FileSlice(FileSource::Bytes data)
    : FileSlice(nullptr, 0, static_cast<std::int64_t>(data.size())) {
    source_ = FileSource::inMemory(std::move(data));
}

FileSlice::FileSlice(std::shared_ptr<FileSource> source, std::int64_t offset, std::int64_t count,
                     std::uint64_t lineage)
    : source_(std::move(source)), offset_(offset), count_(count), lineage_(lineage) {}

// n is clamped to [0, count_]: -3 gives an empty slice, and a value past the end gives the whole
// slice. A new lineage is drawn, so the prefix matches other slices only by source and offset.
FileSlice FileSlice::prefix(std::int64_t n) const {
    return FileSlice(source_, offset_, std::min(count_, std::max<std::int64_t>(n, 0)));
}

// Reads the whole slice on every call; nothing is cached.
FileSource::Bytes FileSlice::data(const std::string& name) const { return source_->read(offset_, count_, name); }

// Only a proof: false means the bytes were not compared, not that they differ.
bool FileSlice::provablyEqual(const FileSlice& other) const {
    if (count_ != other.count_) return false;
    return (source_ == other.source_ && offset_ == other.offset_) || lineage_ == other.lineage_;
}

bool FileSlice::operator==(const FileSlice& other) const {
    if (count_ != other.count_) return false;
    if (provablyEqual(other)) return true;
    try {
        // Falls back to reading both slices; an empty name labels any error, and an unreadable
        // slice compares unequal.
        return data("") == other.data("");
    } catch (const WADError&) {
        return false;
    }
}

} // namespace radidu
