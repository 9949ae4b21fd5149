/*
 * Implements the clipboard data. formats() always lists the record type, and lists PNG only when
 * both the flag and a mip texture allow it. retrieveData() builds each type's bytes from the
 * stored payloads on every request, and gives an empty variant where no data can be made.
 */
#include "Transfer/LumpPasteboardProvider.h"

namespace texelforge {

LumpPasteboardProvider::LumpPasteboardProvider(std::vector<LumpPromiseProvider::Payload> payloads,
                                               bool offersPNG)
    : payloads_(std::move(payloads)), offersPNG_(offersPNG) {}

const QString& LumpPasteboardProvider::pngType() {
    static const QString type = QStringLiteral("image/png");
    return type;
}

QStringList LumpPasteboardProvider::formats() const {
    QStringList types{LumpTransfer::pasteboardType()};
    // This uses the same test as retrieveData(), so a listed PNG type is one that retrieveData()
    // will at least try to fill.
    if (offersPNG_ && firstMipTexture()) types.append(pngType());
    return types;
}

QVariant LumpPasteboardProvider::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType == LumpTransfer::pasteboardType()) {
        QByteArray records = LumpPromiseProvider::records(payloads_);
        if (records.isEmpty()) return {};
        return records;
    }
    if (mimeType == pngType() && offersPNG_) {
        const auto* payload = firstMipTexture();
        if (!payload) return {};
        QByteArray png = payload->png();
        if (png.isEmpty()) return {};
        return png;
    }
    return {};
}

const LumpPromiseProvider::Payload* LumpPasteboardProvider::firstMipTexture() const {
    for (const auto& payload : payloads_)
        if (payload.isMipTexture()) return &payload;
    return nullptr;
}

} // namespace texelforge
