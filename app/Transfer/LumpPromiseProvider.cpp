#include "Transfer/LumpPromiseProvider.h"

#include "Transfer/ExportNaming.h"

#include "RADIdu/Formats/WADError.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QCborValue>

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
    return made ? made->toCbor().toCbor() : QByteArray();
}

QByteArray LumpPromiseProvider::Payload::png() const {
    const auto* texture = lump.mipTexture();
    // Drawing is lenient and would give black for pixels it cannot read: no picture is better than that.
    if (!texture || !lump.isReadable()) return {};
    const auto kind = rendering.profile().classify(lump.facts());
    const auto image = texelforgekit::ImageBridge::qImage(rendering.rgba(*texture, kind, 0));
    if (!image) return {};
    return texelforgekit::ImageBridge::pngData(*image).value_or(QByteArray());
}

} // namespace texelforge
