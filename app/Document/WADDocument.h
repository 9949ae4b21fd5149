#pragma once
// The document object of one open WAD: what must outlive a rebuild of the window's views and what saving
// needs without the main thread. It holds the container to save, the document's staging folder, the content
// handed to a new window, the chosen game, the window's gamma, the byte source of the opened file until the
// window binds it, the last two own saves, and the container last read or saved (the reference for unsaved
// changes). It never edits textures: the window's model writes each new container into it.
//
// Every field has a lock of its own; the object may be used from any thread. Reading throws DocumentError
// (bytes the formats refuse) or FileError (no file, or no regular contents); saving throws DocumentError,
// FileError or std::filesystem::filesystem_error.

#include "Document/Guarded.h"
#include "Document/SaveFiles.h"
#include "Import/MapImport.h"
#include "Platform/FileIO.h"
#include "Platform/FileStamp.h"

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/TextureContainer.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace texelforge {

class WADDocument : public std::enable_shared_from_this<WADDocument> {
public:
    using ProfilePointer = radidu::GameProfileRegistry::ProfilePointer;
    using Clock = std::chrono::system_clock;

    // What a new window starts with.
    struct InitialContent {
        // Textures read from compiled maps; the game is the import's.
        struct Maps {
            MapImport import;
        };
        // Lumps to add under an undo action name.
        struct Lumps {
            std::vector<radidu::Lump> lumps;
            ProfilePointer game;
            QString actionName;
        };
        // Lumps of another game, to be converted.
        struct Converted {
            std::vector<radidu::Lump> lumps;
            ProfilePointer from;
            ProfilePointer to;
        };
        struct Empty {
            ProfilePointer game;
        };
        std::variant<Maps, Lumps, Converted, Empty> value;

        // The game of the new document.
        ProfilePointer game() const;
    };

    struct ReadConfiguration {
        std::filesystem::path file;
        std::filesystem::path temporaryFolder = SaveFiles::defaultTemporaryFolder();
    };

    using ContentKey = std::int64_t;

    // A save written to its staging file, for the document machinery to put in place.
    struct StagedFile {
        std::filesystem::path path;
        radidu::TextureContainer container;
        // Of the staged bytes; none when they couldn't be read back.
        std::optional<ContentKey> key;
        std::optional<ContentKey> wholeKey;
    };

    // The file as this document last read or wrote it.
    struct DiskState {
        FileStamp stamp;
        // The whole key of the bytes the file held then; none when they weren't all read.
        std::optional<ContentKey> wholeKey;
    };

    // The factory for a new, untitled document: takes the content handed over in the last 5 seconds, if
    // any; its game, else the default game for new WADs.
    static std::shared_ptr<WADDocument>
    makeNew(std::filesystem::path temporaryFolder = SaveFiles::defaultTemporaryFolder());
    // Empties the hand-off slot; its content when it was filled less than 5 seconds before `now`.
    static std::optional<InitialContent> takeHandedContent(Clock::time_point now);
    // What menu commands do before asking for a new document.
    static void handOff(InitialContent content, Clock::time_point now = Clock::now());

    WADDocument(std::optional<InitialContent> initialContent, const ProfilePointer& game,
                std::filesystem::path temporaryFolder = SaveFiles::defaultTemporaryFolder());
    // Reads the file (with pread, into memory of our own), recognises its format and game.
    explicit WADDocument(const ReadConfiguration& configuration);
    WADDocument(const WADDocument&) = delete;
    WADDocument& operator=(const WADDocument&) = delete;

    using ContainerPointer = std::shared_ptr<const radidu::TextureContainer>;

    // The container to save.
    radidu::TextureContainer snapshot() const { return *storage_.get(); }
    void setStorage(radidu::TextureContainer container) {
        storage_.set(std::make_shared<const radidu::TextureContainer>(std::move(container)));
    }
    // The same without copying the lumps: the window's model and the document share one value.
    ContainerPointer sharedSnapshot() const { return storage_.get(); }
    // Precondition: not null.
    void setStorage(ContainerPointer container) { storage_.set(std::move(container)); }

    // Writes the container to a new staging file and records it as an own save. The container becomes the
    // saved one only through savePlaced(), once the file is in place.
    StagedFile savedFile(const radidu::TextureContainer& container);
    // The staged file is in place: its container becomes `savedContainer`, on the main thread (at once when
    // called there).
    void savePlaced(const radidu::TextureContainer& container);

    // Called with the window's file each time its view is built; only the first call after opening finds a
    // byte source to bind.
    void bindFile(const std::optional<std::filesystem::path>& url);

    // The newest own save with that content key.
    std::optional<radidu::TextureContainer> ownSave(ContentKey key) const;
    void replaceOwnSave(ContentKey key, const radidu::TextureContainer& container);
    std::size_t ownSaveCount() const;

    // Taken once by the window's start task.
    std::optional<InitialContent> takeInitialContent() { return initialContent_.take(); }
    bool hasInitialContent() const {
        return initialContent_.with([](const auto& content) { return content.has_value(); });
    }

    std::optional<std::string> chosenGame() const { return chosenGame_.get(); }
    void setChosenGame(std::optional<std::string> id) { chosenGame_.set(std::move(id)); }
    double windowGamma() const { return windowGamma_.get(); }
    void setWindowGamma(double gamma) { windowGamma_.set(gamma); }
    std::optional<double> carriedGamma() const { return carriedGamma_.get(); }
    std::optional<radidu::TextureContainer> savedContainer() const {
        const ContainerPointer saved = savedContainer_.get();
        return saved ? std::optional(*saved) : std::nullopt;
    }
    // The same without copying the lumps; null for none.
    ContainerPointer sharedSavedContainer() const { return savedContainer_.get(); }
    void setSavedContainer(std::optional<radidu::TextureContainer> container) {
        savedContainer_.set(
            container ? std::make_shared<const radidu::TextureContainer>(std::move(*container)) : nullptr);
    }
    // The file as this document last read or wrote it; none before it had one. A save over a file that
    // differs from it asks first.
    std::optional<DiskState> diskState() const { return diskState_.get(); }
    void setDiskState(std::optional<DiskState> state) { diskState_.set(std::move(state)); }
    // The same file found again with the same bytes: `now` takes the stamp's place, the bytes' key stays.
    // Only while the stamp is still `known`: one set meanwhile is newer.
    void renewDiskStamp(const FileStamp& known, const FileStamp& now) {
        diskState_.with([&](auto& state) {
            if (state && state->stamp == known) state->stamp = now;
        });
    }
    bool boundAtOpen() const { return boundAtOpen_.get(); }
    std::optional<ContentKey> openedKey() const { return openedKey_; }
    bool hasPendingSource() const {
        return pendingSource_.with([](const auto& source) { return source != nullptr; });
    }
    const SaveFiles& saveFiles() const { return *saveFiles_; }

    // What opening a WAD looks at before reading it whole: a signature no format reads, or a file larger
    // than 32-bit offsets address. Throws WADError (unsupportedFormat, unknownFormat, tooLarge).
    static void checkWADFile(const FileIO::Preview& preview);
    // A WAD file as opening reads it: checked as above, then only its header, its directory, the lumps the
    // directory names and, when `keyed`, the content key's windows and the bytes nothing names, unless they
    // are more than the rest (FileIO::readParts, which shows them to `observer` as they are read). Throws
    // WADError and FileError (Kind::unfinished for a file a save left unfinished).
    static FileIO::Parts readWAD(const std::filesystem::path& file, bool keyed = true,
                                 const FileIO::PieceObserver& observer = {});
    static constexpr std::int64_t maximumFileSize = std::int64_t{1} << 32;

    // A 64-bit keyed hash of the length and ten 64 KiB windows spread evenly over the bytes; the key is drawn
    // once per process, so keys compare only within one run and are never stored.
    static ContentKey contentKey(std::span<const std::uint8_t> bytes);
    // The same for a file, reading at most 640 KiB. Throws FileError (Kind::read).
    static ContentKey contentKey(const std::filesystem::path& file);
    // A keyed hash of the length and every byte, for what the content key's windows can't tell: whether a
    // file whose change time alone moved still holds the bytes read or written. Compares within one run.
    static ContentKey wholeKey(std::span<const std::uint8_t> bytes);
    // The same for a file, read whole. Throws FileError (Kind::read).
    static ContentKey wholeKey(const std::filesystem::path& file);

    // The window size of the content key and where window `index` of ten starts in `length` bytes.
    static constexpr std::int64_t keyWindow = 65536;
    static std::int64_t keyWindowStart(std::int64_t length, std::int64_t index);

    // For tests: empties both process-wide slots.
    static void resetSlotsForTesting();

private:
    struct OwnSave {
        ContentKey key;
        radidu::TextureContainer container;
    };

    std::unique_ptr<SaveFiles> saveFiles_;
    // Never null. Shared with the container last read or saved and with the window's model while they
    // are the same value.
    Guarded<ContainerPointer> storage_;
    Guarded<std::optional<InitialContent>> initialContent_;
    Guarded<std::optional<std::string>> chosenGame_;
    Guarded<double> windowGamma_{1.0};
    Guarded<std::optional<double>> carriedGamma_;
    Guarded<std::shared_ptr<radidu::FileSource>> pendingSource_;
    // The file read at open, until bindFile.
    Guarded<radidu::FileSource::Origin> pendingOrigin_;
    Guarded<bool> boundAtOpen_{false};
    Guarded<std::vector<OwnSave>> ownSaves_;
    std::optional<ContentKey> openedKey_;
    Guarded<ContainerPointer> savedContainer_;
    Guarded<std::optional<DiskState>> diskState_;
};

} // namespace texelforge
