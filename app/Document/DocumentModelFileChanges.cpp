// The window model and its file: what a new URL brings, and keeping the lumps in step with the file on disk.

#include "Document/DocumentModel.h"

#include "Document/BackgroundWork.h"
#include "Platform/FileError.h"
#include "Platform/FileIO.h"
#include "Platform/FreedMemory.h"
#include "Platform/Text.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"

#include <QMetaObject>

#include <chrono>

namespace texelforge {

using radidu::Lump;
using radidu::TextureContainer;
using radidu::UUID;

namespace {

// File events come in bursts (a save writes, renames and sets attributes): one check after they settle.
constexpr std::chrono::milliseconds fileWatchDelay{300};

// Runs `work` on the utility pool and hands its result to `then` on the main thread, unless the model has
// gone by then; work that throws calls `failed` instead, which must end the check so that the next can start.
template <typename Work, typename Then, typename Failed>
void inBackground(const QPointer<DocumentModel>& guard, Work work, Then then, Failed failed) {
    runInBackground(WorkQueues::utility(), guard, std::move(work), std::move(then), std::move(failed));
}

// What readBound read: the container, and the whole key of the bytes when they were all read.
struct BoundRead {
    TextureContainer container;
    std::optional<WADDocument::ContentKey> wholeKey;
};

// Reads the file at `url` into memory of our own and binds the lumps' byte source to a private clone of it.
// Where no clone can be made (ext4, tmpfs) the bytes just read stay in memory: they are owned and cannot
// change under the lumps, so the container is still good. None when the file cannot be read, no longer has
// the content `key` was taken from (it changed again, and that change brings a check of its own), or does
// not read as a WAD. Any thread but the main one.
std::optional<BoundRead> readBound(const std::filesystem::path& url, WADDocument::ContentKey key) {
    FileIO::Parts parts;
    try {
        parts = WADDocument::readWAD(url);
    } catch (const FileError&) {
        return std::nullopt;
    } catch (const radidu::WADError&) {
        return std::nullopt;
    }
    // Lumps taken for the content of another key could claim, through carried lineages, bytes they do not
    // have.
    if (WADDocument::contentKey(parts.bytes.bytes()) != key) return std::nullopt;
    const auto whole = parts.whole ? std::optional(WADDocument::wholeKey(parts.bytes.bytes())) : std::nullopt;
    TextureContainer container;
    try {
        container = radidu::FormatRegistry::standard().read(std::move(parts.bytes));
    } catch (const radidu::WADError&) {
        return std::nullopt;
    }
    for (const auto& lump : container.lumps) {
        if (!lump.originalEntry()) continue;
        const auto& source = lump.originalEntry()->slice.source();
        if (!source->bind(url, true, parts.origin)) source->keepInMemory();
        break;
    }
    return BoundRead{std::move(container), whole};
}

} // namespace

// The file URL

void DocumentModel::fileURLDidChange(const std::optional<std::filesystem::path>& old) {
    // The gamma remembered for the file wins; else the window's gamma becomes the file's.
    if (const auto remembered = viewGammaMemory().value(fileURL_)) {
        setViewGamma(*remembered);
        // A value out of range is put right in the memory too, even when the gamma shown stays.
        if (!(*remembered == viewGamma_))
            viewGammaMemory().set(viewGamma_ == 1.0 ? std::nullopt : std::optional(viewGamma_), fileURL_);
    } else if (viewGamma_ != 1.0)
        viewGammaMemory().set(viewGamma_, fileURL_);

    // Before the decal flag, which depends on the game.
    fileURLChangedForGame(old);

    const auto fileName = fileURL_ ? std::optional(fileURL_->filename().string()) : std::nullopt;
    const bool decalWAD = fileName && profile_->isDecalWAD(*fileName);
    if (decalWAD != rendering_.isDecalWAD())
        setRendering(texelforgekit::TextureRendering(profile_, 1.0, std::nullopt, fileName));

    fileURLChangedForMaps();
    fileURLChangedForSource(old);
}

void DocumentModel::fileURLChangedForSource(const std::optional<std::filesystem::path>& old) {
    if (!fileURL_) {
        fileWatcher_.reset();
        return;
    }
    const std::filesystem::path url = *fileURL_;
    const bool saved = document_->ownSaveCount() > 0;
    if (!old && !saved) {
        if (const auto opened = document_->openedKey()) {
            // Bound at open, the lumps hold what the file holds; otherwise the file may have changed since.
            if (document_->boundAtOpen()) {
                rebasedKey_ = opened;
                rebasedURL_ = url;
            } else {
                fileMayHaveChanged();
            }
        }
    }
    const QPointer<DocumentModel> guard(this);
    fileWatcher_ = std::make_unique<FileWatcher>(url, fileWatchDelay, [guard] {
        if (guard) guard->fileMayHaveChanged();
    });
    // Saved under another name, moved or renamed, or saved before it had a file.
    if (old || saved) fileMayHaveChanged();
}

// Checks

void DocumentModel::fileMayHaveChanged() {
    if (!fileURL_) return;
    enqueueFileCheck([this, url = *fileURL_] { checkFile(url); });
}

void DocumentModel::enqueueFileCheck(std::function<void()> check) {
    fileChecks_.push_back(std::move(check));
    startNextFileCheck();
}

void DocumentModel::startNextFileCheck() {
    if (fileCheckRunning_ || fileChecks_.empty()) return;
    fileCheckRunning_ = true;
    auto check = std::move(fileChecks_.front());
    fileChecks_.pop_front();
    check();
}

void DocumentModel::endFileCheck(FileCheckResult result) {
    fileCheckRunning_ = false;
    emit fileChecked(result);
    // From the event loop, so that a long queue never deepens the stack.
    QMetaObject::invokeMethod(this, &DocumentModel::startNextFileCheck, Qt::QueuedConnection);
}

void DocumentModel::checkFile(const std::filesystem::path& url) {
    inBackground(
        QPointer<DocumentModel>(this),
        [url, document = document_]() -> std::optional<OwnSaveFound> {
            try {
                const auto key = WADDocument::contentKey(url);
                return OwnSaveFound{key, document->ownSave(key)};
            } catch (const FileError&) {
                return std::nullopt;
            }
        },
        [this, url](std::optional<OwnSaveFound> found) {
            if (!found)
                endFileCheck(FileCheckResult::unreadable);
            else
                decideFileCheck(url, *found);
        },
        [this] { endFileCheck(FileCheckResult::unreadable); });
}

void DocumentModel::decideFileCheck(const std::filesystem::path& url, const OwnSaveFound& found) {
    if (fileURL_ != url) return endFileCheck(FileCheckResult::stale);
    if (rebasedKey_ == found.key && rebasedURL_ == url) return endFileCheck(FileCheckResult::unchanged);
    if (found.container) return moveOntoOwnSave(url, found.key, *found.container);
    // Content the lumps are not known to match (also what was read at open, when it could not be bound).
    if (rebasedKey_ != found.key) {
        if (hasUnsavedChanges()) return endFileCheck(FileCheckResult::keptEdits);
        return reload(url, found.key);
    }
    rebasedURL_ = url;
    endFileCheck(FileCheckResult::placeRemembered);
}

void DocumentModel::moveOntoOwnSave(const std::filesystem::path& url, WADDocument::ContentKey key,
                                    TextureContainer ownSave) {
    inBackground(
        QPointer<DocumentModel>(this),
        [url, key, ownSave]() -> std::optional<std::unordered_map<UUID, Lump>> {
            const auto read = readBound(url, key);
            if (!read) return std::nullopt;
            auto moved = ownSave.rebased(read->container);
            // Kept in memory, the file just read would be a second copy of every byte the window holds
            // already, and each later save one more, for as long as the history or a cache keeps a lump of
            // it: it keeps only the bytes the save changed.
            if (moved) ownSave.shareBytes(read->container);
            return moved;
        },
        [this, url, key, ownSave](std::optional<std::unordered_map<UUID, Lump>> moved) mutable {
            if (!moved) return endFileCheck(FileCheckResult::notMoved);
            if (fileURL_ != url) return endFileCheck(FileCheckResult::stale);
            rebasedKey_ = key;
            rebasedURL_ = url;
            // What the file holds now, read from it: the reference for unsaved changes and for the next
            // check that finds this save. It is in place before the lumps move, so that whoever the move
            // tells compares the moved lumps with what the file holds, not with what was staged.
            TextureContainer inFile = ownSave;
            for (auto& lump : inFile.lumps) {
                if (const auto found = moved->find(lump.id()); found != moved->end()) lump = found->second;
            }
            document_->setSavedContainer(inFile);
            document_->replaceOwnSave(key, inFile);
            moveLumps(*moved, ownSave);
            // The save replaced the file, and with it the file's game tag.
            tagFileWithChosenGame();
            FreedMemory::giveBack();
            endFileCheck(FileCheckResult::movedOntoSave);
        },
        [this] { endFileCheck(FileCheckResult::notMoved); });
}

void DocumentModel::reload(const std::filesystem::path& url, WADDocument::ContentKey key) {
    using Read = std::pair<std::optional<FileStamp>, std::optional<BoundRead>>;
    inBackground(
        QPointer<DocumentModel>(this),
        // Stamped before reading, as at open.
        [url, key] { return Read{FileStamp::of(url), readBound(url, key)}; },
        [this, url, key](Read read) {
            auto& bound = read.second;
            if (!bound) return endFileCheck(FileCheckResult::readFailed);
            if (fileURL_ != url) return endFileCheck(FileCheckResult::stale);
            // An edit made while the file was being read stays: the reload would throw it away.
            if (hasUnsavedChanges()) return endFileCheck(FileCheckResult::keptEdits);
            rebasedKey_ = key;
            rebasedURL_ = url;
            // What a save compares the file with: the other program's version is now this window's.
            document_->setDiskState(read.first
                                        ? std::optional(WADDocument::DiskState{*read.first, bound->wholeKey})
                                        : std::nullopt);
            document_->setSavedContainer(bound->container);
            // Every lump read has a new identity: selection and per-texture caches start afresh.
            replaceContainerOutsideUndo(std::move(bound->container));
            if (undoManager_) undoManager_->clear();
            endFileCheck(FileCheckResult::reloaded);
        },
        [this] { endFileCheck(FileCheckResult::readFailed); });
}

void DocumentModel::moveLumps(const std::unordered_map<UUID, Lump>& moved, const TextureContainer& saved) {
    // When ids repeat, the later lump counts.
    std::unordered_map<UUID, const Lump*> savedByID;
    for (const auto& lump : saved.lumps)
        savedByID.insert_or_assign(lump.id(), &lump);

    TextureContainer next = *container_;
    bool replaced = false;
    for (auto& lump : next.lumps) {
        const auto movedLump = moved.find(lump.id());
        const auto savedLump = savedByID.find(lump.id());
        if (movedLump == moved.end() || savedLump == savedByID.end()) continue;
        // Edited since the save: it stays as it is.
        if (!lump.hasSameContent(*savedLump->second) ||
            lump.storedTextureType() != savedLump->second->storedTextureType())
            continue;
        lump = movedLump->second;
        replaced = true;
    }
    if (replaced) replaceContainerOutsideUndo(std::move(next));
}

bool DocumentModel::hasUnsavedChanges() const {
    // The value read or saved is often the very value shown: then nothing is compared.
    const auto saved = document_->sharedSavedContainer();
    return !saved || (saved != container_ && !(*container_ == *saved));
}

} // namespace texelforge
