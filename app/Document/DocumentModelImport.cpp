// Where pictures and compiled maps enter a window: the readers of the clipboard's picture files and data,
// the entry that hands sources to the image import, and the insertion of textures read from maps.

#include "Document/DocumentModel.h"

#include "App/ContentType.h"
#include "App/Continuation.h"
#include "Import/ImportSession.h"
#include "Platform/Text.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPromise>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <system_error>

namespace texelforge {

using radidu::Lump;
using radidu::TextureContainer;
using radidu::UUID;

namespace {

// A folder, a compiled map (by its extension), or a file whose content is a picture an import reads.
bool isImportable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return false;
    if (info.isDir()) return true;
    if (info.suffix().compare(QStringLiteral("bsp"), Qt::CaseInsensitive) == 0) return true;
    return ContentType::conforms(path, DocumentModel::importableTypes());
}

void removeFolder(const std::optional<std::filesystem::path>& folder) {
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
}

} // namespace

const QStringList& DocumentModel::importableTypes() {
    // HEIC files are image/heif to the system, which names image/heic as its alias; TGA is read by a
    // decoder of our own.
    static const QStringList types{
        QStringLiteral("image/png"),   QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
        QStringLiteral("image/bmp"),   QStringLiteral("image/gif"),  QStringLiteral("image/heic"),
        QStringLiteral("image/x-tga"),
    };
    return types;
}

std::vector<ImportSource> DocumentModel::imageFiles(const QMimeData* data) {
    std::vector<ImportSource> sources;
    if (!data || !data->hasUrls()) return sources;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (isImportable(path)) sources.push_back(ImportSource::file(Text::toPath(path)));
    }
    return sources;
}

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
    // Nobody else will remove the folder when nothing takes it.
    if (sources.empty() || !importEntry_) {
        removeFolder(temporaryFolder);
        return;
    }
    importEntry_(std::move(sources), std::move(temporaryFolder));
}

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
               if (!added || !guard) return;
               auto note = sayings.note(*added);
               if (!note) {
                   then();
                   return;
               }
               note->then = then;
               guard->setMapNote(std::move(note));
           });
}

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
    for (const auto& item : session->items())
        sent.push_back({item.sourceName, item.name});

    Continuation::whenFinished(
        session->convertAll(), this,
        [this, session, sent = std::move(sent),
         promise](const QFuture<std::optional<std::vector<Lump>>>& converted) {
            const auto finish = qScopeGuard([&promise] { promise->finish(); });
            if (converted.resultCount() == 0) return;
            auto lumps = converted.result();
            // Cancelled, or no longer this window's session (closed, or a newer import began).
            if (!lumps || importSession_ != session) return;
            setImportSession(nullptr);

            if (session->purpose().isAdd()) {
                QStringList failed;
                std::size_t next = 0;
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

            const UUID id = *session->purpose().replacing;
            if (lumps->empty() || !lumps->front().mipTexture()) {
                if (!sent.empty())
                    setImportAlert(tr("“%1” could not be converted; the texture was not changed.")
                                       .arg(sent.front().sourceName));
                return;
            }
            const auto index = container_.indexOf(id);
            if (!index) return;
            TextureContainer changed = container_;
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
