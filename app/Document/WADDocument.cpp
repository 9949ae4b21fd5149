/*
 * Opens, keys and saves a WAD document. Opening reads the header, the directory, the lumps and the
 * key windows, decodes the container, and records a content key and, when the whole file was read,
 * a whole-file key. Saving writes to a staging file from SaveFiles and keys that file the same
 * way. Two process-wide slots pass state between documents: content handed to the next new window,
 * and the game and gamma of the last save, which a document opening those same bytes claims.
 */
#include "Document/WADDocument.h"

#include "Document/DocumentError.h"
#include "Platform/FileError.h"
#include "Platform/FileIO.h"
#include "Platform/UnfinishedFile.h"
#include "Support/AppSettings.h"
#include "Support/PerformanceLog.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Formats/FormatRegistry.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge {

using radidu::TextureContainer;

namespace {

// Handed content older than this when a new document asks for it is dropped rather than used.
constexpr auto handOffLifetime = std::chrono::seconds(5);

struct HandOff {
    WADDocument::InitialContent content;
    WADDocument::Clock::time_point at;
};

struct LastSaved {
    WADDocument::ContentKey key;
    std::optional<std::string> game;
    double gamma;
};

// The process-wide slots, each behind its own lock.
std::mutex nextNewLock;
// At most one hand-off waits at a time; a second handOff replaces the first.
std::optional<HandOff> nextNew;
std::mutex lastSavedLock;
std::optional<LastSaved> lastSaved;

// A file opened to be keyed, closed when it goes. Throws FileError (Kind::read).
struct KeyedFile {
    int fd;
    explicit KeyedFile(const std::filesystem::path& file)
        : fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (fd < 0) throw FileError(FileError::Kind::read, file, {errno, std::generic_category()});
    }
    ~KeyedFile() { ::close(fd); }
    KeyedFile(const KeyedFile&) = delete;
    KeyedFile& operator=(const KeyedFile&) = delete;
};

template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

WADDocument::ProfilePointer WADDocument::InitialContent::game() const {
    return std::visit(Overloaded{
                          [](const Maps& maps) { return maps.import.game; },
                          [](const Lumps& lumps) { return lumps.game; },
                          [](const Converted& converted) { return converted.to; },
                          [](const Empty& empty) { return empty.game; },
                      },
                      value);
}

// Hand-off

std::optional<WADDocument::InitialContent> WADDocument::takeHandedContent(Clock::time_point now) {
    std::lock_guard lock(nextNewLock);
    // The slot is emptied even when its content is too old, so stale content can never be taken
    // later.
    std::optional<HandOff> slot = std::exchange(nextNew, std::nullopt);
    // A clock set back makes the age negative: that counts as young.
    if (!slot || now - slot->at >= handOffLifetime) return std::nullopt;
    return std::move(slot->content);
}

void WADDocument::handOff(InitialContent content, Clock::time_point now) {
    std::lock_guard lock(nextNewLock);
    nextNew = HandOff{std::move(content), now};
}

void WADDocument::resetSlotsForTesting() {
    {
        std::lock_guard lock(nextNewLock);
        nextNew.reset();
    }
    std::lock_guard lock(lastSavedLock);
    lastSaved.reset();
}

std::shared_ptr<WADDocument> WADDocument::makeNew(std::filesystem::path temporaryFolder) {
    auto content = takeHandedContent(Clock::now());
    // The game comes from the handed content when there is some, else from the settings' default
    // game.
    const ProfilePointer game = content ? content->game() : AppSettings::defaultGame();
    return std::make_shared<WADDocument>(std::move(content), game, std::move(temporaryFolder));
}

// Construction

WADDocument::WADDocument(std::optional<InitialContent> initialContent, const ProfilePointer& game,
                         std::filesystem::path temporaryFolder)
    : saveFiles_(std::make_unique<SaveFiles>(std::move(temporaryFolder))),
      storage_(std::make_shared<const TextureContainer>(TextureContainer::empty(*game))),
      initialContent_(std::move(initialContent)), chosenGame_(std::optional<std::string>(game->id())) {}

// Read and decode failures both become a DocumentError for opening that names the file.
WADDocument::WADDocument(const ReadConfiguration& configuration)
    : saveFiles_(std::make_unique<SaveFiles>(configuration.temporaryFolder)),
      storage_(std::make_shared<const TextureContainer>()) {
    PerformanceLog::Interval interval("Open document");
    PerformanceLog::event("open_begin");
    FileIO::Parts parts;
    // Before reading: a change made while the file is read shows as a change.
    const auto stamp = FileStamp::of(configuration.file);
    try {
        parts = readWAD(configuration.file);
    } catch (const radidu::WADError& error) {
        throw DocumentError(error, DocumentError::Operation::opening, configuration.file);
    }
    PerformanceLog::event("open_read", {{"bytes", qint64(parts.bytes.size())}});

    // The content key covers only the key windows, so it is taken from the bytes read. The whole
    // key needs every byte and is left out when the read was not whole.
    const ContentKey key = contentKey(parts.bytes.bytes());
    if (stamp)
        diskState_.set(
            DiskState{*stamp, parts.whole ? std::optional(wholeKey(parts.bytes.bytes())) : std::nullopt});
    TextureContainer container;
    try {
        // The bytes are moved into the reader, so parts.bytes is not used after this.
        container = radidu::FormatRegistry::standard().read(std::move(parts.bytes));
    } catch (const radidu::WADError& error) {
        throw DocumentError(error, DocumentError::Operation::opening, configuration.file);
    }
    PerformanceLog::event("open_end", {{"lumps", qint64(container.lumps.size())}});

    std::shared_ptr<radidu::FileSource> source;
    // The source comes from the first lump that has an original entry; with no such lump it stays
    // null.
    for (const auto& lump : container.lumps) {
        if (lump.originalEntry()) {
            source = lump.originalEntry()->slice.source();
            break;
        }
    }
    // Both wait here until bindFile takes them.
    pendingSource_.set(std::move(source));
    pendingOrigin_.set(std::move(parts.origin));
    openedKey_ = key;
    // What is saved and what was read are one value until the window changes it.
    auto read = std::make_shared<const TextureContainer>(std::move(container));
    storage_.set(read);
    savedContainer_.set(std::move(read));

    // A save of this run made these very bytes: its game and gamma come with them, once.
    std::optional<LastSaved> carried;
    {
        std::lock_guard lock(lastSavedLock);
        // Claimed only on an exact key match, and cleared when claimed, so a second open of the
        // same bytes gets nothing.
        if (lastSaved && lastSaved->key == key) carried = std::exchange(lastSaved, std::nullopt);
    }
    if (carried) {
        chosenGame_.set(carried->game);
        // A gamma of exactly 1.0 is not carried.
        if (carried->gamma != 1.0) carriedGamma_.set(carried->gamma);
    }
}

// Only the head decides the format, so an unsupported or unknown file is refused before its body
// is read. The size limit then applies to the size the preview reports.
void WADDocument::checkWADFile(const FileIO::Preview& preview) {
    const auto detection = radidu::FormatRegistry::standard().detect(preview.head);
    if (const auto* refused = std::get_if<radidu::FormatRegistry::Detection::Unsupported>(&detection.value))
        throw radidu::WADError::unsupportedFormat(refused->name);
    if (std::holds_alternative<radidu::FormatRegistry::Detection::Unknown>(detection.value))
        throw radidu::WADError::unknownFormat();
    // Nothing past 4 GiB can be a WAD's content, and reading it would only fill the memory.
    if (preview.size > maximumFileSize) throw radidu::WADError::tooLarge();
}

// plan is called with the bytes read so far, and round counts the calls. Round 1 asks for the key
// windows and the directory named by the 12-byte header. Round 2 asks for every lump the directory
// lists and, when keyed, the unnamed rest. Any later round, or a round 2 with no directory, asks
// for nothing more.
FileIO::Parts WADDocument::readWAD(const std::filesystem::path& file, bool keyed,
                                   const FileIO::PieceObserver& observer) {
    int round = 0;
    std::vector<radidu::WADFile::Extent> named;
    const auto directoryOf = [](const radidu::ByteBuffer& bytes) {
        return radidu::WADFile::directoryExtent(bytes.bytes().first(std::min<std::size_t>(bytes.size(), 12)),
                                                static_cast<std::int64_t>(bytes.size()));
    };
    // A file that a save left unfinished says so, never that it is no WAD.
    const auto check = [&file](const FileIO::Preview& preview) {
        UnfinishedFile::check(preview.head, file);
        checkWADFile(preview);
    };
    const auto plan = [&](const radidu::ByteBuffer& bytes) {
        const auto size = static_cast<std::int64_t>(bytes.size());
        std::vector<radidu::WADFile::Extent> parts;
        ++round;
        if (round == 1) {
            // The key's windows whatever the header says (so that the key never looks at bytes not read);
            // a header naming no directory fails the read on its own.
            for (std::int64_t i = 0; keyed && i < 10; ++i) {
                // The same ten windows that contentKey hashes, so the key can be taken from a
                // partial read.
                const std::int64_t start = keyWindowStart(size, i);
                parts.push_back({start, std::min(size, start + keyWindow) - start});
            }
            if (const auto directory = directoryOf(bytes)) parts.push_back(*directory);
            named = parts;
        } else if (const auto directory = directoryOf(bytes); round == 2 && directory) {
            parts = radidu::WADFile::lumpExtents(
                bytes.bytes().subspan(static_cast<std::size_t>(directory->offset),
                                      static_cast<std::size_t>(directory->count)),
                size);
            // The rest too, so that the whole key can be taken, unless it is more than what was named: a
            // file mostly of bytes that nothing names (a sparse one) is read no further.
            if (keyed) {
                named.insert(named.end(), parts.begin(), parts.end());
                const auto rest = FileIO::uncovered(named, size);
                std::int64_t unnamed = 0;
                for (const auto& part : rest)
                    unnamed += part.count;
                // For example, in a 100 MB file whose named parts cover 70 MB, the 30 MB rest is
                // read. Had only 40 MB been named, the 60 MB rest would not be read.
                if (unnamed <= size - unnamed) parts.insert(parts.end(), rest.begin(), rest.end());
            }
        }
        return parts;
    };
    return FileIO::readParts(file, check, plan, FileIO::defaultSizeLimit, observer);
}

// Saving

WADDocument::StagedFile WADDocument::savedFile(const TextureContainer& container) {
    // Each save gets a new staging path, and SaveFiles deletes the previous staging file, so only
    // the latest is kept.
    const std::filesystem::path path = saveFiles_->next();
    try {
        radidu::FormatRegistry::standard().write(container, path);
    } catch (const radidu::WADError& error) {
        throw DocumentError(error, DocumentError::Operation::saving);
    }

    std::optional<ContentKey> key;
    std::optional<ContentKey> whole;
    try {
        // The keys are read back from the written file. A read failure leaves them empty instead
        // of failing a save that was already written.
        key = contentKey(path);
        whole = wholeKey(path);
    } catch (const FileError&) {
    }
    if (!key) {
        std::lock_guard lock(lastSavedLock);
        // A save whose key could not be taken clears the slot, so no open can pick up the choices
        // of an earlier save.
        lastSaved.reset();
    } else {
        {
            std::lock_guard lock(lastSavedLock);
            auto game = chosenGame_.get();
            const double gamma = windowGamma_.get();
            lastSaved = LastSaved{*key, std::move(game), gamma};
        }
        ownSaves_.with([&](std::vector<OwnSave>& saves) {
            saves.push_back({*key, container});
            // Only the two latest own saves are kept; the oldest go first.
            if (saves.size() > 2) saves.erase(saves.begin(), saves.end() - 2);
        });
    }
    return {path, container, key, whole};
}

void WADDocument::savePlaced(const TextureContainer& container) {
    auto* application = QCoreApplication::instance();
    const std::weak_ptr<WADDocument> weak = weak_from_this();
    auto saved = std::make_shared<const TextureContainer>(container);
    // Without an application object, or when no shared_ptr owns this document, the container is
    // set at once on the calling thread.
    if (!application || weak.expired()) {
        savedContainer_.set(std::move(saved));
        return;
    }
    // Direct on the main thread, queued from any other.
    QMetaObject::invokeMethod(
        application,
        [weak, saved = std::move(saved)] {
            // The weak pointer means a document destroyed before the queued call runs is skipped.
            if (auto self = weak.lock()) self->savedContainer_.set(saved);
        },
        Qt::AutoConnection);
}

// Binding

void WADDocument::bindFile(const std::optional<std::filesystem::path>& url) {
    std::shared_ptr<radidu::FileSource> source = pendingSource_.take();
    const radidu::FileSource::Origin origin = pendingOrigin_.take();
    if (!source && !origin) return;
    // Neither binding nor the check after it reads the file again: both go by the file's identity.
    if (url && source && source->bind(*url, true, origin)) {
        boundAtOpen_.set(true);
        return;
    }
    // Where the file system cannot clone, the bytes stay in memory; the document still holds exactly what
    // the file holds while it is the file read at open, unchanged (also when nothing of it is held: a WAD
    // without lumps), so it needs no check for a change.
    if (url && origin.isCurrent(*url)) boundAtOpen_.set(true);
    // Loading into memory runs on the utility queue so the caller does not wait; the lambda's copy
    // of the shared pointer keeps the source alive until then.
    if (source) (void)QtConcurrent::run(&WorkQueues::utility(), [source] { source->keepInMemory(); });
}

// Own saves

std::optional<TextureContainer> WADDocument::ownSave(ContentKey key) const {
    return ownSaves_.with([key](const std::vector<OwnSave>& saves) -> std::optional<TextureContainer> {
        // Searched newest first, so of two saves with the same key the later container wins.
        for (auto it = saves.rbegin(); it != saves.rend(); ++it)
            if (it->key == key) return it->container;
        return std::nullopt;
    });
}

void WADDocument::replaceOwnSave(ContentKey key, const TextureContainer& container) {
    // Every save with this key is replaced, not only the newest.
    ownSaves_.with([&](std::vector<OwnSave>& saves) {
        for (auto& save : saves)
            if (save.key == key) save.container = container;
    });
}

std::size_t WADDocument::ownSaveCount() const {
    return ownSaves_.with([](const std::vector<OwnSave>& saves) { return saves.size(); });
}

// Content key

std::int64_t WADDocument::keyWindowStart(std::int64_t length, std::int64_t index) {
    // The ten starts run from 0 to length − keyWindow in nine equal steps, rounded down. For a
    // span of 900, index 4 starts at 900·4/9 = 400 and index 9 at 900. A file no longer than one
    // window gives 0 for every index.
    const std::int64_t span = std::max<std::int64_t>(0, length - keyWindow);
    return span * index / 9;
}

WADDocument::ContentKey WADDocument::contentKey(std::span<const std::uint8_t> bytes) {
    const auto length = static_cast<std::int64_t>(bytes.size());
    radidu::Hasher hasher;
    // The length is hashed first, so the size takes part in the key alongside the windows.
    hasher.combine(length);
    for (std::int64_t i = 0; i < 10; ++i) {
        const std::int64_t start = keyWindowStart(length, i);
        const std::int64_t end = std::min(length, start + keyWindow);
        hasher.combine(bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    return static_cast<ContentKey>(hasher.finalize());
}

// Hashes the same length and windows as the span overload, reading each window at its offset
// instead of the whole file, so equal bytes give equal keys.
WADDocument::ContentKey WADDocument::contentKey(const std::filesystem::path& file) {
    const KeyedFile opened(file);
    const int fd = opened.fd;

    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) throw FileError(FileError::Kind::read, file, {errno, std::generic_category()});
    const auto length = static_cast<std::int64_t>(end);
    radidu::Hasher hasher;
    hasher.combine(length);
    // One buffer, at most one window long, is reused for every read.
    std::vector<std::uint8_t> window(static_cast<std::size_t>(std::min(length, keyWindow)));
    for (std::int64_t i = 0; i < 10; ++i) {
        const std::int64_t start = keyWindowStart(length, i);
        const std::int64_t wanted = std::min(length, start + keyWindow) - start;
        const std::int64_t got =
            FileIO::readAt(fd, start, std::span(window).first(static_cast<std::size_t>(wanted)));
        if (got < 0) throw FileError(FileError::Kind::read, file, {errno, std::generic_category()});
        // A file shortened meanwhile feeds what is still there.
        hasher.combine(std::span<const std::uint8_t>(window).first(static_cast<std::size_t>(got)));
    }
    return static_cast<ContentKey>(hasher.finalize());
}

// Whole key

namespace {

// Hashed each on its own, so that a file in memory is hashed on every core.
constexpr std::int64_t wholeKeyBlock = std::int64_t{1} << 20;

std::uint64_t blockKey(std::span<const std::uint8_t> block) {
    radidu::Hasher hasher;
    hasher.combine(block);
    return hasher.finalize();
}

WADDocument::ContentKey wholeKeyOf(std::int64_t length, const std::vector<std::uint64_t>& blocks) {
    radidu::Hasher hasher;
    hasher.combine(length);
    // The block hashes go in as raw bytes in block order, so the result depends on that order and
    // on the fixed block size.
    hasher.combine(std::span(reinterpret_cast<const std::uint8_t*>(blocks.data()),
                             blocks.size() * sizeof(std::uint64_t)));
    return static_cast<WADDocument::ContentKey>(hasher.finalize());
}

} // namespace

WADDocument::ContentKey WADDocument::wholeKey(std::span<const std::uint8_t> bytes) {
    const auto length = static_cast<std::int64_t>(bytes.size());
    // Rounds up: a 2.5 MiB file gives three blocks, the last of 0.5 MiB. An empty file gives none
    // and is keyed by its length alone.
    std::vector<std::uint64_t> blocks(static_cast<std::size_t>((length + wholeKeyBlock - 1) / wholeKeyBlock));
    // Each iteration writes only its own slot, so the parallel loop needs no lock.
    radidu::parallelFor(blocks.size(), [&](std::size_t i) {
        const auto start = static_cast<std::int64_t>(i) * wholeKeyBlock;
        blocks[i] =
            blockKey(bytes.subspan(static_cast<std::size_t>(start),
                                   static_cast<std::size_t>(std::min(wholeKeyBlock, length - start))));
    });
    return wholeKeyOf(length, blocks);
}

WADDocument::ContentKey WADDocument::wholeKey(const std::filesystem::path& file) {
    const KeyedFile opened(file);
    const int fd = opened.fd;

    std::vector<std::uint64_t> blocks;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(wholeKeyBlock));
    std::int64_t length = 0;
    // Reads the file in 1 MiB blocks from the start until a short or empty read, building the same
    // block list as the span overload for the same bytes.
    for (;;) {
        const std::int64_t got = FileIO::readAt(fd, length, block);
        if (got < 0) throw FileError(FileError::Kind::read, file, {errno, std::generic_category()});
        if (got == 0) break;
        blocks.push_back(blockKey(std::span(block).first(static_cast<std::size_t>(got))));
        length += got;
        // A short read is taken as the end of the file.
        if (got < wholeKeyBlock) break;
    }
    return wholeKeyOf(length, blocks);
}

} // namespace texelforge
