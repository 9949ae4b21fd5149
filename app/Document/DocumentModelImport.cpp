// Where pictures and compiled maps enter a window: the readers of the clipboard's picture files and data,
// the entry that hands sources to the image import, and the insertion of textures read from maps.

#include "Document/DocumentModel.h"

#include "Platform/Text.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <system_error>

namespace texelforge {

namespace {

// The picture types an import reads (PNG, JPEG, TIFF, BMP, GIF, HEIC, TGA), by MIME type.
const QStringList& importableMimeTypes() {
    static const QStringList types{
        QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),  QStringLiteral("image/tiff"),
        QStringLiteral("image/bmp"),  QStringLiteral("image/gif"),   QStringLiteral("image/heif"),
        QStringLiteral("image/heic"), QStringLiteral("image/x-tga"),
    };
    return types;
}

// A folder, a compiled map (by its extension), or a file whose content is a picture an import reads.
bool isImportable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return false;
    if (info.isDir()) return true;
    if (info.suffix().compare(QStringLiteral("bsp"), Qt::CaseInsensitive) == 0) return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return std::any_of(importableMimeTypes().begin(), importableMimeTypes().end(),
                       [&type](const QString& name) { return type.inherits(name); });
}

void removeFolder(const std::optional<std::filesystem::path>& folder) {
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
}

} // namespace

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

} // namespace texelforge
