// Converting images and writing WADs: the half of ShortcutActions that changes files.

#include "Shortcuts/ShortcutActions.h"

#include "Document/DocumentError.h"
#include "Import/ImportFileCollector.h"
#include "Import/ImportSession.h"
#include "Platform/FileError.h"
#include "Platform/FileLock.h"
#include "Platform/FilePlacement.h"
#include "Platform/FileStamp.h"
#include "Platform/ImageLibraryMessages.h"
#include "Platform/ProcessFolders.h"
#include "Platform/TestHooks.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"
#include "Platform/UserTemporaryFolder.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/UnicodeText.h"

#include <QEventLoop>
#include <QFutureWatcher>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace texelforge {

using radidu::Lump;
using radidu::TextureContainer;

namespace {

// Runs the event loop until the future has finished: the import hands its results back on this thread.
template <typename T> void await(const QFuture<T>& future) {
    if (future.isFinished()) return;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
}

// Why a source that gave no item could not be read, in our own words: read once more, alone, so that what
// the picture libraries say while reading it is about it alone.
QString unreadableReason(const ImportSource& source, const QString& name) {
    using ImageLibraryMessages::Complaint;
    using texelforgekit::ImageBridge;
    // Small: only what the library says while reading matters.
    constexpr std::int64_t smallSide = 64;
    const auto* file = source.as<ImportSource::File>();
    const auto* data = source.as<ImportSource::Data>();
    if (file) {
        // What the system says of the file comes before what the picture libraries make of its bytes.
        struct stat status {};
        int code = ::stat(file->url.c_str(), &status) == 0 ? 0 : errno;
        if (code == ENOENT || code == ENOTDIR)
            //: Shortcuts: a picture given that isn't there; its file name
            return ShortcutActions::tr("“%1” was left out: there is no such file.").arg(name);
        if (code == 0 && S_ISREG(status.st_mode)) {
            const int fd = ::open(file->url.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                code = errno;
            else
                ::close(fd);
        }
        if (code != 0)
            //: Shortcuts: a picture the system doesn't let be read; its file name and the system's reason,
            //: e.g. Permission denied
            return ShortcutActions::tr("“%1” was left out: it can’t be read (%2).")
                .arg(name, QString::fromLocal8Bit(std::generic_category().message(code)));
    }
    std::error_code error;
    if (file ? std::filesystem::is_regular_file(file->url, error) &&
                   std::filesystem::file_size(file->url, error) == 0
             : data->bytes.isEmpty())
        //: Shortcuts: a picture file without a byte; its file name
        return ShortcutActions::tr("“%1” was left out: the file is empty.").arg(name);
    // The import sheet's measure of a picture too large to import: the size it declares.
    bool tooLarge = false;
    const auto complaint = ImageLibraryMessages::complaint(ImageLibraryMessages::during([&] {
        const auto size =
            file ? ImageBridge::pixelSize(Text::fromPath(file->url)) : ImageBridge::pixelSize(data->bytes);
        tooLarge = size && ImageBridge::exceedsDecodeBound(*size);
        if (tooLarge) return;
        if (file)
            (void)ImageBridge::loadImage(Text::fromPath(file->url), smallSide);
        else
            (void)ImageBridge::loadImage(data->bytes, smallSide);
    }));
    if (tooLarge || complaint == Complaint::tooLarge)
        //: Shortcuts: a picture with more pixels than can be read; its file name
        return ShortcutActions::tr("“%1” was left out: it’s too large to import.").arg(name);
    if (complaint == Complaint::damaged)
        //: Shortcuts: a picture whose data is broken; its file name
        return ShortcutActions::tr("“%1” was left out: the picture is damaged.").arg(name);
    //: Shortcuts: a file that is no picture Texelforge can read; its file name
    return ShortcutActions::tr("“%1” was left out: it can’t be read as a picture.").arg(name);
}

QString sourceName(const ImportSource& source) {
    if (const auto* file = source.as<ImportSource::File>()) return Text::fromPath(file->url.filename());
    return source.as<ImportSource::Data>()->name;
}

// A private folder of one write, in the user's own temporary folder; gone with this object, with a signal
// that stops the program, or at the next start after a crash (named for this process: ProcessFolders).
class StagingFolder {
public:
    StagingFolder() {
        const auto own = UserTemporaryFolder::ensure();
        path_ = own / ProcessFolders::newName("TexelforgeShortcuts-write-");
        if (::mkdir(path_.c_str(), 0700) != 0)
            throw FileError(FileError::Kind::write, path_, {errno, std::generic_category()});
    }
    ~StagingFolder() { TreeRemoval::removePath(path_); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// How many times an add starts again from what is there when another program wrote the WAD meanwhile.
constexpr int addAttempts = 3;

// Runs `body`, turning every failure of writing into cannotWrite; a ShortcutError passes as it is.
template <typename Body> auto writing(Body&& body) {
    try {
        return body();
    } catch (const ShortcutError&) {
        throw;
    } catch (const FileError& error) {
        throw ShortcutError::cannotWrite(error.errorDescription());
    } catch (const radidu::WADError& error) {
        throw ShortcutError::cannotWrite(
            DocumentError(error, DocumentError::Operation::saving).errorDescription());
    } catch (const std::filesystem::filesystem_error& error) {
        throw ShortcutError::cannotWrite(QString::fromLocal8Bit(error.code().message()));
    }
}

// Replaces `target` with the container's file, under the target's lock, once `condition` holds right before
// placing: as writeOver(), but a file that another program changed meanwhile is passed on
// (FilePlacement::ChangedMeanwhile).
ShortcutActions::Path placeOver(const TextureContainer& container, const ShortcutActions::Path& target,
                                const std::optional<std::string>& game,
                                const FilePlacement::Condition& condition) {
    return writing([&] {
        // Replacing a file as another writer replaces it would lose one of the two: one after the other.
        const FileLock lock(target);
        const StagingFolder folder;
        auto name = target.filename();
        if (name.empty()) name = "WAD.wad";
        const auto staged = folder.path() / name;
        radidu::FormatRegistry::standard().write(container, staged);
        TestHooks::stopAt("staged");
        return FilePlacement::replace(staged, target, game, nullptr, condition);
    });
}

} // namespace

// Converting

ShortcutActions::Converted ShortcutActions::convert(const std::vector<Path>& urls,
                                                    const ProfilePointer& profile,
                                                    std::unordered_set<std::string> existingNames,
                                                    const radidu::ImportOptions& options) {
    // Each input's pictures, collected one input at a time, so that an input that gave none is known: a
    // folder without pictures is named among those left out, in the order given. A folder or a picture
    // reached again by a later input gives nothing more.
    struct Input {
        // Where its pictures end among the collected ones.
        std::size_t end = 0;
        // Its folders that gave no pictures and its links that lead to none, named as left out, and why each.
        QStringList named;
        QStringList reasons;
    };
    std::vector<Input> inputs;
    inputs.reserve(urls.size());
    ImportFileCollector::Result collected;
    ImportFileCollector::Collector collector(ImportFileCollector::pictureTypes());
    for (const auto& url : urls) {
        auto one = collector.collect({ImportSource::file(url)});
        Input input;
        for (const auto& folder : one.unreadable) {
            input.named.push_back(folder.name);
            //: Shortcuts: a folder given as images, or one inside it, that can't be listed; its path from the
            //: folder given, and the system's reason, e.g. Permission denied
            input.reasons.push_back(tr("“%1” was left out: the folder can’t be read (%2).")
                                        .arg(folder.name, QString::fromLocal8Bit(folder.error.message())));
        }
        for (const auto& link : one.links) {
            const QString name = Text::fromPath(link.url.filename());
            input.named.push_back(name);
            if (link.error)
                //: Shortcuts: a link inside a folder given as images that leads nowhere; its name and the
                //: system's reason, e.g. No such file or directory
                input.reasons.push_back(tr("“%1” was left out: the link can’t be followed (%2).")
                                            .arg(name, QString::fromLocal8Bit(link.error.message())));
            else
                //: Shortcuts: a link inside a folder given as images that leads to no picture; its name
                input.reasons.push_back(tr("“%1” was left out: the link leads to no picture.").arg(name));
        }
        // A folder that can't be read may well hold pictures, and one whose links are named says enough: only
        // one read whole, without such links, holds none; nor does one whose pictures were taken already.
        if (one.sources.empty() && one.unreadable.empty() && one.links.empty() && one.repeated == 0 &&
            !one.folderNames.isEmpty()) {
            input.named.push_back(one.folderNames.front());
            //: Shortcuts: a folder given as images that holds no picture Texelforge reads; its name
            input.reasons.push_back(
                tr("“%1” was left out: the folder holds no pictures.").arg(one.folderNames.front()));
        }
        collected.skipped += one.skipped;
        std::move(one.sources.begin(), one.sources.end(), std::back_inserter(collected.sources));
        input.end = collected.sources.size();
        inputs.push_back(std::move(input));
    }
    // Why each input gave nothing: a folder without pictures, a source that could not be read.
    Converted converted;
    const auto leftOut = [&](const std::vector<ImportSession::Item>& items) {
        std::size_t at = 0;
        for (const auto& input : inputs) {
            converted.failed += input.named;
            converted.reasons += input.reasons;
            for (; at < input.end; ++at) {
                const auto& source = collected.sources[at];
                if (std::any_of(items.begin(), items.end(),
                                [&](const ImportSession::Item& item) { return item.source == source; }))
                    continue;
                converted.failed.push_back(sourceName(source));
                converted.reasons.push_back(unreadableReason(source, converted.failed.back()));
            }
        }
    };
    if (collected.sources.empty()) {
        leftOut({});
        throw ShortcutError::noImages(converted.failed, converted.reasons);
    }

    const auto session = std::make_shared<ImportSession>(ImportSession::Purpose::add(), profile,
                                                         std::move(existingNames), options);
    session->setSkippedCount(collected.skipped);
    const ImageLibraryMessages::Filter filter;
    const auto conversion = session->loadAndConvertAll(collected.sources);
    await(conversion);
    const auto items = session->items();
    std::vector<Lump> lumps;
    if (conversion.resultCount() > 0) {
        if (auto result = conversion.result()) lumps = std::move(*result);
    }

    leftOut(items);
    std::set<std::string> names;
    for (const auto& lump : lumps)
        names.insert(lump.name());
    for (const auto& item : items) {
        if (names.count(item.name) > 0) continue;
        converted.failed.push_back(item.sourceName);
        //: Shortcuts: a picture that gave no texture; its file name
        converted.reasons.push_back(
            tr("“%1” was left out: it couldn’t be made into a texture.").arg(item.sourceName));
    }
    if (lumps.empty()) throw ShortcutError::noImages(converted.failed, converted.reasons);
    converted.lumps = std::move(lumps);
    converted.skipped = collected.skipped;
    return converted;
}

// Adding

ShortcutActions::Added ShortcutActions::addImages(const std::vector<Path>& images, const Path& wad,
                                                  NameConflict conflict, const OptionsForGame& options,
                                                  DocumentStates* documents) {
    const QString name = Text::fromPath(wad.filename());
    const auto ask = [&] {
        if (!documents) return;
        switch (documents->state(standardized(wad))) {
        case DocumentStates::State::notOpen:
        case DocumentStates::State::open:
            // A window without edits picks up the new file through its own watching.
            return;
        case DocumentStates::State::unsavedChanges:
            throw ShortcutError::unsavedChanges(name);
        case DocumentStates::State::noAnswer:
            break;
        }
        //: Shortcuts: the running application could not be asked about a WAD; its name
        throw ShortcutError::cannotWrite(
            tr("Texelforge didn’t answer whether “%1” has unsaved changes.").arg(name));
    };

    // Another program may write the file meanwhile without taking its lock: the new file goes in only over
    // the one that was read, as checked right before it is placed; else the add starts again from what is
    // there now, a few times at most.
    for (int attempt = 1;; ++attempt) {
        ask();
        // Held from the read until the new file is in place: another writer of ours waits, and then works
        // from what this one placed, and this one from what an earlier one placed.
        const FileLock lock(wad);
        const auto read = FileStamp::of(wad);
        auto [container, profile] = ShortcutActions::read(wad);
        const auto recorded = chosenGame(wad, container.formatID);

        std::unordered_map<std::string, std::size_t> index;
        for (std::size_t i = 0; i < container.lumps.size(); ++i)
            index.emplace(radidu::UnicodeText::lowercased(container.lumps[i].name()), i);

        std::unordered_set<std::string> existing;
        if (conflict == NameConflict::keepBoth) {
            for (const auto& entry : index)
                existing.insert(entry.first);
        }

        Added added;
        added.fileName = name;
        added.converted = convert(images, profile, std::move(existing), options(*profile));
        for (const auto& lump : added.converted.lumps) {
            const auto found = index.find(radidu::UnicodeText::lowercased(lump.name()));
            if (found == index.end()) {
                container.lumps.push_back(lump);
                ++added.added;
            } else if (conflict == NameConflict::replace) {
                // Identity, name, place and everything else stay; a different image drops the stored entry.
                container.lumps[found->second].setPayload(lump.payload());
                ++added.replaced;
            } else {
                ++added.skipped;
            }
        }
        if (added.added + added.replaced < 1) return added;

        try {
            placeOver(container, wad, recorded ? std::optional<std::string>(recorded->id()) : std::nullopt,
                      {read, ask, {}});
            return added;
        } catch (const FilePlacement::ChangedMeanwhile&) {
            if (attempt == addAttempts)
                //: Shortcuts: another program kept writing the WAD while images were added to it; its name
                throw ShortcutError::cannotWrite(tr("Another program changed “%1” each time Texelforge was "
                                                    "about to add to it, so nothing was written. Try again "
                                                    "once that program is done.")
                                                     .arg(name));
        }
    }
}

// Writing

ShortcutActions::Path ShortcutActions::writeOver(const TextureContainer& container, const Path& target,
                                                 const std::optional<std::string>& game,
                                                 const std::function<void()>& beforePlacing) {
    try {
        return placeOver(container, target, game, {std::nullopt, beforePlacing, {}});
    } catch (const FilePlacement::ChangedMeanwhile&) {
        throw ShortcutError::cannotWrite(FileError::writtenMeanwhile(target, false).errorDescription());
    }
}

ShortcutActions::Path ShortcutActions::writeNew(const TextureContainer& container, const Path& target) {
    return writing([&] { return writeNewUnchecked(container, target); });
}

ShortcutActions::Path ShortcutActions::writeNewUnchecked(const TextureContainer& container,
                                                         const Path& target) {
    const StagingFolder folder;
    const auto staged = folder.path() / "staged.wad";
    radidu::FormatRegistry::standard().write(container, staged);
    const auto parent = target.parent_path();
    const auto base = target.stem().native();
    const auto extension = target.extension().native();
    const auto numbered = [&](std::int64_t number) {
        return number < 2 ? target : parent / (base + " " + std::to_string(number) + extension);
    };
    return FilePlacement::create(staged, numbered, container.gameProfileID);
}

ShortcutActions::Path ShortcutActions::MadeWAD::write(const Path& target) const {
    const auto written = writeNew(container, target);
    gameMemory().set(Text::toQString(container.gameProfileID), standardized(written));
    return written;
}

} // namespace texelforge
