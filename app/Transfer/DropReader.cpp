/*
 * Decides whether dropped data can be taken and carries it out against a DocumentModel. canAccept
 * answers from the record format alone when it is present, else from whether picture files or
 * picture data can be read out. handle tries four readings in turn and the first that yields
 * anything wins: lumps from a LumpDragSource, lumps decoded from the record, picture files, then
 * picture data. Lumps are converted and inserted as one step under a plural undo name; files and
 * pictures go to beginImport.
 */
#include "Transfer/DropReader.h"

#include "Document/DocumentModel.h"
#include "Transfer/LumpDragSource.h"
#include "Transfer/LumpTransfer.h"

#include <QCoreApplication>
#include <QMimeData>

#include <algorithm>
#include <unordered_set>

namespace texelforge {

namespace {

const LumpDragSource* dragSource(const QObject* source) {
    return dynamic_cast<const LumpDragSource*>(source);
}

// Lumps of this very window: a drag out of its own browser.
bool areOwn(const std::vector<radidu::Lump>& lumps, const DocumentModel& model) {
    // A hash set of this model's ids, so each dragged lump is checked in one lookup.
    std::unordered_set<radidu::UUID> own;
    for (const auto& lump : model.container().lumps)
        own.insert(lump.id());
    return std::all_of(lumps.begin(), lumps.end(),
                       [&](const radidu::Lump& lump) { return own.contains(lump.id()); });
}

} // namespace

const QStringList& DropReader::acceptedTypes() {
    static const QStringList types{LumpTransfer::pasteboardType(), QStringLiteral("text/uri-list"),
                                   QStringLiteral("image/png"), QStringLiteral("image/tiff")};
    return types;
}

bool DropReader::canAccept(const QMimeData* data) {
    if (!data) return false;
    if (data->hasFormat(LumpTransfer::pasteboardType())) return true;
    // Reached only without the record format, so reading files or picture data is the only way
    // left to answer.
    return !DocumentModel::imageFiles(data).empty() || !DocumentModel::imageData(data).empty();
}

QString DropReader::actionName(int count) {
    //: Undo action name for textures dropped into the window
    return QCoreApplication::translate("DropReader", "Drop %n Textures", nullptr, count);
}

bool DropReader::handle(const QMimeData* data, const QObject* source, DocumentModel& model) {
    if (const auto* browser = dragSource(source)) {
        auto lumps = browser->draggedLumps();
        // A browser source with nothing dragged falls through to reading the data itself.
        if (!lumps.empty()) {
            // Refused only when every dragged lump is already in this model; a mix of own and
            // foreign lumps is inserted whole.
            if (areOwn(lumps, model)) return false;
            auto converted = model.converted(lumps, browser->draggedGame());
            // Counted after conversion, so the undo name gets the number actually inserted, e.g. 3
            // gives "Drop 3 Textures".
            const int count = static_cast<int>(converted.size());
            model.insert(std::move(converted), actionName(count));
            return true;
        }
    }

    std::vector<DocumentModel::LumpFromGame> items;
    for (auto& received : LumpTransfer::lumps(data))
        items.push_back({std::move(received.lump), std::move(received.game)});
    // Empty when the record format is absent or yields no lumps, which moves on to files.
    if (!items.empty()) {
        auto converted = model.converted(items);
        const int count = static_cast<int>(converted.size());
        model.insert(std::move(converted), actionName(count));
        return true;
    }

    // Files win over picture data that comes with them.
    if (auto files = DocumentModel::imageFiles(data); !files.empty()) {
        model.beginImport(std::move(files));
        return true;
    }
    if (auto pictures = DocumentModel::imageData(data); !pictures.empty()) {
        model.beginImport(std::move(pictures));
        return true;
    }
    return false;
}

} // namespace texelforge
