/*
 * Implements the drag data. Each Payload keeps what is needed to rebuild a lump's record or its
 * picture later, and the provider turns payloads into bytes only inside retrieveData(). Records
 * are encoded again on every request. The files are asked of the writer once, and their URLs are
 * kept in files_ for the rest of the drag.
 */
#include "Transfer/LumpPromiseProvider.h"

#include "Platform/Text.h"
#include "Transfer/ExportNaming.h"
#include "Transfer/LumpPromiseWriter.h"

#include "RADIdu/Formats/WADError.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QCborValue>
#include <QVariantList>

#include <algorithm>

namespace texelforge {

LumpPromiseProvider::Payload::Payload(radidu::Lump lumpValue, std::string profile,
                                      radidu::FormatRegistry::FormatPointer containerFormat,
                                      texelforgekit::TextureRendering renderingSettings)
    : lump(std::move(lumpValue)), profileID(std::move(profile)), format(std::move(containerFormat)),
      rendering(std::move(renderingSettings)), fileName(ExportNaming::fileName(lump.name(), 0)) {}

std::optional<LumpTransfer> LumpPromiseProvider::Payload::record() const {
    try {
        return LumpTransfer(lump, profileID, *format);
    } catch (const radidu::WADError&) {
        return std::nullopt;
    }
}

QByteArray LumpPromiseProvider::Payload::transfer() const {
    const auto made = record();
    // The inner toCbor() builds the map value, and the outer one serialises it to bytes.
    return made ? made->toCbor().toCbor() : QByteArray();
}

QByteArray LumpPromiseProvider::Payload::png() const {
    const auto* texture = lump.mipTexture();
    // Drawing is lenient and would give black for pixels it cannot read: no picture is better than that.
    if (!texture || !lump.isReadable()) return {};
    // The kind comes from the rendering's own profile classifying the lump's facts, and only level
    // 0 is rendered as RGBA.
    const auto kind = rendering.profile().classify(lump.facts());
    const auto image = texelforgekit::ImageBridge::qImage(rendering.rgba(*texture, kind, 0));
    if (!image) return {};
    // A failed PNG encoding gives an empty array, the same signal as a lump with no texture.
    return texelforgekit::ImageBridge::pngData(*image).value_or(QByteArray());
}

LumpPromiseProvider::LumpPromiseProvider(std::vector<Payload> payloads,
                                         std::shared_ptr<const LumpPromiseWriter> writer)
    : payloads_(std::move(payloads)), writer_(std::move(writer)) {}

LumpPromiseProvider::~LumpPromiseProvider() = default;

const QString& LumpPromiseProvider::fileListType() {
    static const QString type = QStringLiteral("text/uri-list");
    return type;
}

bool LumpPromiseProvider::hasMipTexture() const {
    return std::any_of(payloads_.begin(), payloads_.end(), [](const Payload& p) { return p.isMipTexture(); });
}

QStringList LumpPromiseProvider::formats() const {
    QStringList types{LumpTransfer::pasteboardType()};
    if (hasMipTexture()) types.append(fileListType());
    return types;
}

QByteArray LumpPromiseProvider::records(const std::vector<Payload>& payloads) {
    std::vector<LumpTransfer> made;
    for (const auto& payload : payloads)
        if (auto record = payload.record()) made.push_back(std::move(*record));
    // With no record made the result is empty rather than an encoded empty array, so
    // retrieveData() offers no data for the type.
    return made.empty() ? QByteArray() : LumpTransfer::encode(made);
}

QVariant LumpPromiseProvider::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType == LumpTransfer::pasteboardType()) {
        QByteArray data = records(payloads_);
        if (data.isEmpty()) return {};
        return data;
    }
    if (mimeType == fileListType() && hasMipTexture()) {
        // The writer runs at most once per provider; each write() call makes a new folder, so
        // asking again would write the files a second time.
        if (!files_) {
            files_.emplace();
            for (const auto& file : writer_->write(payloads_))
                files_->append(QUrl::fromLocalFile(Text::fromPath(file)));
        }
        // Even when the write produced nothing, files_ now holds an empty list, so later requests
        // give no data without writing again.
        if (files_->isEmpty()) return {};
        // The form QMimeData::setUrls() keeps, which it turns into the text of the list itself.
        QVariantList urls;
        for (const QUrl& url : *files_)
            urls.append(url);
        return urls;
    }
    return {};
}

} // namespace texelforge
