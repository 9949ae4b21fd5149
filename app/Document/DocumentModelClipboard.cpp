// Copy, Cut and Paste, and what one copied or dragged texture carries.

#include "Document/DocumentModel.h"

#include "Document/DocumentError.h"
#include "Transfer/LumpPasteboardProvider.h"
#include "Transfer/LumpTransfer.h"

#include <QClipboard>
#include <QMimeData>

#include <algorithm>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

bool DocumentModel::writeSelection(QClipboard& clipboard) {
    const auto lumps = selectedLumps();
    if (lumps.empty()) return false;
    for (const auto& lump : lumps) {
        if (!lump.isReadable()) {
            setImportAlert(DocumentError(radidu::WADError::unreadable(lump.name())).errorDescription());
            return false;
        }
    }

    const auto textures = std::count_if(lumps.begin(), lumps.end(),
                                        [](const Lump& lump) { return lump.payload().isMipTexture(); });
    std::vector<LumpPromiseProvider::Payload> payloads;
    payloads.reserve(lumps.size());
    for (const auto& lump : lumps)
        payloads.push_back(transferPayload(lump));
    // The clipboard owns the data and replaces what it held; nothing is encoded before a reader asks.
    clipboard.setMimeData(new LumpPasteboardProvider(std::move(payloads), textures <= pngTextureLimit));
    return true;
}

void DocumentModel::cutSelection(QClipboard& clipboard) {
    // Exactly what Copy puts on the clipboard is removed: the selected lumps that are shown.
    const auto lumps = selectedLumps();
    if (!writeSelection(clipboard)) return;
    std::set<UUID> cut;
    for (const auto& lump : lumps)
        cut.insert(lump.id());
    radidu::TextureContainer edited = *container_;
    std::erase_if(edited.lumps, [&](const Lump& lump) { return cut.contains(lump.id()); });
    //: Undo action name
    applyEdit(std::move(edited), tr("Cut %n Textures", nullptr, static_cast<int>(cut.size())));
    setSelection({});
}

void DocumentModel::paste(const QMimeData* data) {
    std::vector<LumpFromGame> items;
    for (auto& received : LumpTransfer::lumps(data))
        items.push_back({std::move(received.lump), std::move(received.game)});
    if (!items.empty()) {
        auto lumps = converted(items);
        const auto count = static_cast<int>(lumps.size());
        //: Undo action name
        insert(std::move(lumps), tr("Paste %n Textures", nullptr, count));
        return;
    }
    auto sources = imageFiles(data);
    if (sources.empty()) sources = imageData(data);
    if (!sources.empty()) beginImport(std::move(sources));
}

bool DocumentModel::canPaste(const QMimeData* data) const {
    if (!data) return false;
    if (data->hasFormat(LumpTransfer::pasteboardType())) return true;
    return !imageFiles(data).empty() || !imageData(data).empty();
}

LumpPromiseProvider::Payload DocumentModel::transferPayload(const Lump& lump) const {
    return LumpPromiseProvider::Payload(lump, profile_->id(), format_, rendering_);
}

} // namespace texelforge
