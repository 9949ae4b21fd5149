// Reads arbitrary bytes as the clipboard's texture records, as a paste or a drop does: the records, the
// lumps they rebuild with their pixels and palettes, and the records written again.

#include "Transfer/LumpTransfer.h"

#include <QByteArray>
#include <QMimeData>

#include <cstddef>
#include <cstdint>

using namespace texelforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QMimeData mime;
    mime.setData(LumpTransfer::pasteboardType(), bytes);
    for (const auto& received : LumpTransfer::lumps(&mime)) {
        if (const auto* texture = received.lump.mipTexture()) {
            for (const auto& level : texture->mips)
                (void)level.pixelArray();
            if (texture->palette) (void)texture->palette->data();
        }
    }
    // What was read is written and read again unchanged.
    const auto records = LumpTransfer::decode(bytes);
    if (LumpTransfer::decode(LumpTransfer::encode(records)) != records) __builtin_trap();
    return 0;
}
