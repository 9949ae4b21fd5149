#pragma once
// The work of the actions on WAD files that no window needs to have open: a WAD read on its own with the
// game to treat it as, checked, listed, rendered as PNG, images converted without the import sheet and
// added to a WAD on disk, a WAD replaced safely, and a WAD made from images. Stateless; main thread only
// (the conversion runs a local event loop while the import works in the background, so the process needs
// a QCoreApplication). Every operation that fails throws ShortcutError unless it says otherwise.

#include "Document/PerWADMemory.h"
#include "Platform/FileIO.h"
#include "Shortcuts/DocumentStates.h"
#include "Shortcuts/ShortcutError.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Imaging/ImportOptions.h"
#include "RADIdu/Model/TextureContainer.h"
#include "RADIdu/Validation/Validator.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace texelforge {

class ShortcutActions {
    Q_DECLARE_TR_FUNCTIONS(ShortcutActions)

public:
    using ProfilePointer = radidu::GameProfileRegistry::ProfilePointer;
    using Path = std::filesystem::path;

    // A headless conversion's outcome.
    struct Converted {
        // New textures with fresh identities, in the import's item order.
        std::vector<radidu::Lump> lumps;
        // Inputs that gave no texture: in the order given, the folders that hold no pictures or can't be
        // read and the sources that could not be read; then the items that did not convert.
        QStringList failed;
        // Why each of `failed` gave no texture, in the same order: a sentence naming the file.
        QStringList reasons;
        // Files that are no importable picture.
        std::int64_t skipped = 0;
    };

    struct Added {
        QString fileName;
        Converted converted;
        std::int64_t added = 0;
        std::int64_t replaced = 0;
        // Left out because the WAD has their name.
        std::int64_t skipped = 0;
    };

    struct ExportedFile {
        // Unique within one export (ignoring letter case), ending in ".png"; UTF-8.
        std::string fileName;
        QByteArray data;
        bool operator==(const ExportedFile&) const = default;
    };

    struct TextureFacts {
        QString name;
        std::int64_t width = 0;
        std::int64_t height = 0;
        QString kind;
        QStringList issues;
        bool operator==(const TextureFacts&) const = default;
    };

    // What happens to a converted image whose name the WAD has.
    enum class NameConflict {
        // The import gave it a new name.
        keepBoth,
        // The WAD's texture takes the image's data.
        replace,
        // Left out.
        skip,
    };

    // A WAD made from images, not yet written.
    struct MadeWAD {
        radidu::TextureContainer container;
        // Ends in ".wad" in any letter case.
        QString fileName;
        Converted converted;

        // Writes a new file at `target`, or, where something is there or appears meanwhile, at "name 2.wad",
        // "name 3.wad" …, never replacing anything; with the game attribute; then remembers the game for
        // the file. Returns the path written. Throws cannotWrite.
        Path write(const Path& target) const;
    };

    using OptionsForGame = std::function<radidu::ImportOptions(const radidu::GameProfile&)>;

    // The file's content and the game to treat it as; `observer`, when given, sees the file's bytes as they
    // are read (FileIO::readParts). Throws unreadable.
    static std::pair<radidu::TextureContainer, ProfilePointer>
    read(const Path& file, const FileIO::PieceObserver& observer = {});
    // The game recorded for the file, by its game attribute, else by the "gameByFile" memory, when it is
    // one of the format's games; none otherwise.
    static ProfilePointer chosenGame(const Path& file, const std::string& formatID);
    // One line per issue, "name: message", in container and validator order. Throws unreadable.
    static QStringList check(const Path& file);
    // One mip texture as a list shows it, while it is being described.
    struct TextureLine {
        const std::string& name; // UTF-8
        std::int64_t width = 0;
        std::int64_t height = 0;
        const QString& kind;
        // The messages of its issues, the most severe first, among those handed to PrepareLines. Thousands
        // of textures share them: handing out copies from every thread would make their reference counts a
        // point of contention.
        std::span<const QString* const> issues;
    };
    // Called with the number of runs, and every message that lines' issues point to, each once (so that
    // each is converted once); they stay until the description ends.
    using PrepareLines = std::function<void(std::size_t runs, std::span<const QString> messages)>;
    // The mip textures in container order, described a run at a time on the pool's threads (several runs at
    // once): `prepare` is called first, then `describe(run, line)` for each texture of run number `run`
    // (0 … runs - 1) in order. Throws unreadable.
    static void describeTextures(const Path& file, const PrepareLines& prepare,
                                 const std::function<void(std::size_t, const TextureLine&)>& describe);
    // The mip textures in container order. Throws unreadable.
    static std::vector<TextureFacts> textures(const Path& file);
    // PNG files of the mip textures in container order, limited to the names (ignoring letter case; an
    // empty list matches none) and the category when given. Throws unreadable.
    static std::vector<ExportedFile> exportTextures(const Path& file, const std::optional<QStringList>& names,
                                                    std::optional<texelforgekit::TextureCategory> category);
    // The same files handed to `take` one at a time in container order as they are drawn, so that no more
    // than a few are held at once; `take` runs on any of the pool's threads, never on two at once. Throws
    // unreadable at the first texture that can't be drawn, once those before it have been handed over, and
    // rethrows what `take` throws, handing over no more. Returns the names that no texture of the WAD has
    // (ignoring letter case and the category), each once, in the order given.
    static QStringList exportTextures(const Path& file, const std::optional<QStringList>& names,
                                      std::optional<texelforgekit::TextureCategory> category,
                                      const std::function<void(ExportedFile&&)>& take);
    // Throws noImages when no input is a picture or none converts.
    static Converted convert(const std::vector<Path>& urls, const ProfilePointer& profile,
                             std::unordered_set<std::string> existingNames,
                             const radidu::ImportOptions& options);
    // Converts the images for the WAD's game and adds them to the WAD on disk. `documents`, when given, is
    // asked before anything is read and again right before the new file goes in place: a window with
    // unsaved changes refuses (unsavedChanges), no answer refuses too (cannotWrite); the file then stays
    // as it was. The file's lock (FileLock) is held from the read until the new file is in place, so that
    // another writer of ours waits for this one and works from what it placed; a program that writes the
    // file without the lock is caught right before placing (the file is no longer the one read), and the add
    // starts again from what is there, a few times, then refuses (cannotWrite) rather than place over it.
    static Added addImages(const std::vector<Path>& images, const Path& wad, NameConflict conflict,
                           const OptionsForGame& options, DocumentStates* documents);
    // The name of a WAD made from images: the given name trimmed, else the first input folder's name or the
    // first file's name without extension, else "Textures"; ".wad" appended unless there.
    static QString fileName(const std::optional<QString>& name, const std::vector<Path>& urls);

    // Replaces `target` (links followed) with the container's file, staged first, permissions kept, with
    // `game` as attribute (else the old file's); returns the path written. `beforePlacing` runs right
    // before the new file goes in place, under the lock, and may throw to stop. Throws cannotWrite, or what
    // `beforePlacing` throws; the target is untouched then. Under the target's lock (FileLock), taken here
    // unless this thread holds it already.
    static Path writeOver(const radidu::TextureContainer& container, const Path& target,
                          const std::optional<std::string>& game,
                          const std::function<void()>& beforePlacing = {});
    // Writes the container as a new file at `target` or its next free number (" 2", " 3" … before the
    // extension), never replacing anything, with the container's game as attribute. Throws cannotWrite.
    static Path writeNew(const radidu::TextureContainer& container, const Path& target);

    // "gameByFile", shared with the windows.
    static PerWADMemory<QString>& gameMemory();
    // The path the memory and the window registry know a file by: absolute, without "." and "..".
    static Path standardized(const Path& file);

    // `name`, or "base 2.ext", "base 3.ext" … whose lower-cased form is not in `used`; the kept name's
    // lower-cased form goes into `used`.
    static std::string uniqueFileName(const std::string& name, std::set<std::string>& used);

    // Every issue of every lump, fullbright pixels included, as Validator::validate finds them; `facts` are
    // the lumps' facts in container order.
    static radidu::Validator::IssueMap issues(const radidu::TextureContainer& container,
                                              const radidu::GameProfile& profile,
                                              const std::vector<radidu::LumpFacts>& facts);

private:
    static Path writeNewUnchecked(const radidu::TextureContainer& container, const Path& target);
};

} // namespace texelforge
