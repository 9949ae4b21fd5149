// Where pictures and compiled maps enter a window: the readers of the clipboard's picture files and data,
// the entry that hands sources to the image import, and the insertion of textures read from maps.

#include "Document/DocumentModel.h"

#include "Import/ImportFileCollector.h"
#include "Import/ImportPreferences.h"
#include "Import/ImportSession.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"
#include "Support/ContentType.h"
#include "Support/Continuation.h"
#include "Support/WorkQueues.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPromise>
#include <QScopeGuard>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <system_error>

namespace texelforge {

using radidu::Lump;
using radidu::TextureContainer;
using radidu::UUID;

namespace {

// An absent folder removes nothing; a present one is removed with everything under it.
void removeFolder(const std::optional<std::filesystem::path>& folder) {
    if (folder) TreeRemoval::removePath(*folder);
}

// Only file sources can be maps, and the extension is compared in lower case, so "E1M1.BSP" and
// "e1m1.bsp" both go to map reading while pasted data never does.
bool isMap(const ImportSource& source) {
    const auto* file = source.as<ImportSource::File>();
    return file && Text::fromPath(file->url.extension()).toLower() == QLatin1String(".bsp");
}

} // namespace

// Owns an optional temporary folder and removes it when destroyed, unless take() has passed it on.
// Held through a shared_ptr, the folder lasts until the last pending continuation carrying the
// claim is done or dropped. Copying is deleted so that one owner alone removes it.
struct DocumentModel::FolderClaim {
    std::optional<std::filesystem::path> folder;

    explicit FolderClaim(std::optional<std::filesystem::path> given) : folder(std::move(given)) {}
    ~FolderClaim() { removeFolder(folder); }
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

    // Leaves nullopt behind, so the destructor removes nothing and the receiver answers for the
    // folder from then on.
    std::optional<std::filesystem::path> take() { return std::exchange(folder, std::nullopt); }
};

const QStringList& DocumentModel::importableTypes() {
    return ImportFileCollector::pictureTypes();
}

// Built once on first use: the picture types, then the map types, then folders, so that dropped
// maps and folders pass the check in imageFiles.
const QStringList& DocumentModel::importableTypesAndFolders() {
    static const QStringList types =
        importableTypes() + MapImport::mapTypes() + QStringList{QStringLiteral("inode/directory")};
    return types;
}

// Keeps each local URL whose path exists now and conforms to one of the types, in the clipboard's
// order; remote URLs and vanished paths are skipped silently, and null data or data without URLs
// gives an empty list.
std::vector<ImportSource> DocumentModel::imageFiles(const QMimeData* data) {
    std::vector<ImportSource> sources;
    if (!data || !data->hasUrls()) return sources;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo::exists(path) && ContentType::conforms(path, importableTypesAndFolders()))
            sources.push_back(ImportSource::file(Text::toPath(path)));
    }
    return sources;
}

// PNG is tried before TIFF, and the first present, non-empty one wins, so the result holds at most
// one source; empty bytes fall through to the next type.
std::vector<ImportSource> DocumentModel::imageData(const QMimeData* data) {
    if (!data) return {};
    for (const char* type : {"image/png", "image/tiff"}) {
        const QString name = QString::fromLatin1(type);
        if (!data->hasFormat(name)) continue;
        QByteArray bytes = data->data(name);
        if (bytes.isEmpty()) continue;
        //: The name of a picture pasted without a file
        return {ImportSource::data(std::move(bytes), tr("pasted image"))};
    }
    return {};
}

void DocumentModel::beginImport(std::vector<ImportSource> sources,
                                std::optional<std::filesystem::path> temporaryFolder) {
    // When an entry is installed it takes the sources and the folder as they came, and nothing
    // here claims or removes the folder.
    if (importEntry_) {
        importEntry_(std::move(sources), std::move(temporaryFolder));
        return;
    }
    // Claimed before anything else, so every path below that drops its last reference removes the
    // folder, including an empty `rest` with no maps.
    auto folder = std::make_shared<FolderClaim>(std::move(temporaryFolder));
    std::vector<std::filesystem::path> maps;
    std::vector<ImportSource> rest;
    // Map files are pulled out by extension, and the other sources keep their order in `rest`.
    for (auto& source : sources) {
        if (isMap(source))
            maps.push_back(source.as<ImportSource::File>()->url);
        else
            rest.push_back(std::move(source));
    }
    if (maps.empty()) {
        beginImageImport(std::move(rest), std::move(folder));
        return;
    }
    // Becomes null if the model is destroyed before the map reading finishes.
    const QPointer<DocumentModel> guard(this);
    auto read = QtConcurrent::run(&WorkQueues::userInitiated(),
                                  [maps = std::move(maps)] { return MapImport::read(maps); });
    // Without a context: a model gone by then still lets go of the folder.
    Continuation::whenFinished(
        read, [guard, folder, rest = std::move(rest)](const QFuture<MapImport>& done) mutable {
            // Returning here drops `rest` unimported along with this reference to the folder
            // claim.
            if (!guard || done.resultCount() == 0) return;
            // Dropped unrun when the insertion is cancelled or the model goes, which lets go of the folder.
            guard->addTextures(done.result(), [guard, folder, rest = std::move(rest)]() mutable {
                // Runs only after the maps' textures are inserted and their note, if any, has been
                // dismissed, so the pictures are imported second.
                if (guard) guard->beginImageImport(std::move(rest), std::move(folder));
            });
        });
}

// An empty list returns at once, dropping this reference to the claim, which removes the folder if
// nothing else holds it.
void DocumentModel::beginImageImport(std::vector<ImportSource> sources, std::shared_ptr<FolderClaim> folder) {
    if (sources.empty()) return;
    const QPointer<DocumentModel> guard(this);
    auto collected = QtConcurrent::run(&WorkQueues::userInitiated(), [sources = std::move(sources)] {
        return ImportFileCollector::collect(sources, importableTypes());
    });
    Continuation::whenFinished(collected, [guard, folder](const QFuture<ImportFileCollector::Result>& done) {
        if (!guard || done.resultCount() == 0) return;
        const auto result = done.result();
        // Any collected source opens a session, which takes the folder out of the claim, so the
        // claim's destructor no longer removes it.
        if (!result.sources.empty()) {
            auto session = std::make_shared<ImportSession>(ImportSession::Purpose::add(), guard->profile_,
                                                           guard->existingNames(),
                                                           ImportPreferences::options(), folder->take());
            // The sheet counts the links that lead to no picture among the files that aren't images.
            session->setSkippedCount(result.skipped + static_cast<std::int64_t>(result.links.size()));
            // Set before loading starts, so that completeImport's check that this is still the
            // window's session holds for it.
            guard->setImportSession(session);
            session->startLoading(result.sources);
            return;
        }
        // With nothing to import, an alert appears only if folders were among the inputs: one
        // folder is named, several get a general message, and plain files alone end silently.
        if (result.folderNames.size() == 1)
            guard->setImportAlert(tr("The folder “%1” contains no images Texelforge can import.")
                                      .arg(result.folderNames.front()));
        else if (result.folderNames.size() > 1)
            guard->setImportAlert(tr("The selected folders contain no images Texelforge can import."));
    });
}

// Does nothing unless the id is in the container and its lump is a mip texture; no temporary
// folder is passed here.
void DocumentModel::beginReplace(const UUID& id, ImportSource source) {
    const auto index = container_->indexOf(id);
    if (!index || !container_->lumps[*index].mipTexture()) return;
    auto session = std::make_shared<ImportSession>(ImportSession::Purpose::replace(id), profile_,
                                                   existingNames(), ImportPreferences::options());
    setImportSession(session);
    session->startLoading({std::move(source)}, container_->lumps[*index].name());
}

// The continuation is moved out before the note is cleared and runs after, so it sees no note left
// behind and may set a new one.
void DocumentModel::dismissMapNote() {
    std::function<void()> then;
    if (mapNote_) then = std::move(mapNote_->then);
    setMapNote(std::nullopt);
    if (then) then();
}

// Pairs each texture with its own game when `textureGames` has a non-null entry for it, otherwise
// with the import's game, then converts the pairs and inserts the lumps as one undoable action.
void DocumentModel::addTextures(const MapImport& import, std::function<void()> then) {
    std::vector<LumpFromGame> items;
    items.reserve(import.textures.size());
    for (const auto& texture : import.textures) {
        const auto game = import.textureGames.find(texture.id());
        items.push_back(
            {texture, game != import.textureGames.end() && game->second ? game->second : import.game});
    }
    auto lumps = converted(items);
    const auto count = static_cast<int>(lumps.size());
    const QPointer<DocumentModel> guard(this);
    // Only what the note is made of outlives the insertion.
    MapImport sayings;
    sayings.notes = import.notes;
    sayings.failures = import.failures;
    //: Undo action name, also the import sheet's button
    insert(std::move(lumps), tr("Import %n Textures", nullptr, count),
           [guard, sayings = std::move(sayings), then = std::move(then)](std::optional<std::int64_t> added) {
               // With no count reported, or the model gone, `then` is dropped unrun.
               if (!added || !guard) return;
               // The note is built from the number actually added; with no note `then` runs now,
               // otherwise it waits on the note until dismissMapNote.
               auto note = sayings.note(*added);
               if (!note) {
                   then();
                   return;
               }
               note->then = then;
               guard->setMapNote(std::move(note));
           });
}

// Returns a future that finishes once the conversion result has been handled; a null session gives
// one that has already finished.
QFuture<void> DocumentModel::completeImport(std::shared_ptr<ImportSession> session) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto future = promise->future();
    if (!session) {
        promise->finish();
        return future;
    }
    // What each item was when the conversion took it, to name those that give no texture: the lumps bear
    // the items' names in item order.
    struct Sent {
        QString sourceName;
        std::string name;
    };
    std::vector<Sent> sent;
    // Snapshotted before conversion, to be matched against the lumps that come back.
    for (const auto& item : session->items())
        sent.push_back({item.sourceName, item.name});

    Continuation::whenFinished(
        session->convertAll(), this,
        [this, session, sent = std::move(sent),
         promise](const QFuture<std::optional<std::vector<Lump>>>& converted) {
            // Finishes the promise on every return path below, the early ones included.
            const auto finish = qScopeGuard([&promise] { promise->finish(); });
            if (converted.resultCount() == 0) return;
            auto lumps = converted.result();
            // Cancelled, or no longer this window's session (closed, or a newer import began).
            if (!lumps || importSession_ != session) return;
            setImportSession(nullptr);

            if (session->purpose().isAdd()) {
                QStringList failed;
                std::size_t next = 0;
                // Walks the items against the lumps in order: with items a, b, c and lumps a, c,
                // `a` matches, `b` differs from `c` and is listed as failed, and `c` matches.
                for (const Sent& item : sent) {
                    if (next < lumps->size() && (*lumps)[next].name() == item.name)
                        ++next;
                    else
                        failed.push_back(item.sourceName);
                }
                const auto count = static_cast<int>(lumps->size());
                //: Undo action name, also the import sheet's button
                insert(std::move(*lumps), tr("Import %n Textures", nullptr, count));
                //: The pictures that gave no texture, by file name
                if (!failed.isEmpty())
                    setImportAlert(tr("Could not convert: %1").arg(failed.join(QStringLiteral(", "))));
                return;
            }

            // A session that is not for adding is a replace, so `replacing` holds the target's id.
            const UUID id = *session->purpose().replacing;
            // Without a mip-texture result the texture stays as it is, and the alert names the
            // first item's source.
            if (lumps->empty() || !lumps->front().mipTexture()) {
                if (!sent.empty())
                    setImportAlert(tr("“%1” could not be converted; the texture was not changed.")
                                       .arg(sent.front().sourceName));
                return;
            }
            // The target may have been deleted while converting; then nothing is replaced.
            const auto index = container_->indexOf(id);
            if (!index) return;
            // Edits a copy, so the change becomes one undoable "Replace Image" step, and then
            // selects the replaced texture.
            TextureContainer changed = *container_;
            Lump& lump = changed.lumps[*index];
            // An equal image keeps the entry the texture was read with.
            lump.setPayload(lumps->front().payload());
            format_->repairStoredTextureType(lump);
            replaceContainer(std::move(changed), container_, tr("Replace Image"));
            setSelection({id});
        });
    return future;
}

} // namespace texelforge
