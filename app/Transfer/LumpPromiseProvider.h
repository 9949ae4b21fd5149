#pragma once
// The data of textures dragged out of a browser. Each lump's payload is taken when the drag starts: the
// lump (its bytes still read on demand from its file), the window's game and container format, its
// rendering settings for exports, and the name of its PNG file. The drag offers the records of all lumps
// (one CBOR array under LumpTransfer::pasteboardType()), read by other windows, and, when mip textures are
// among them, "text/uri-list" of one PNG file each, for file managers and other programs. Nothing is
// encoded, drawn or written until a receiver asks for a type: asking for the formats never does, so
// hovering over a window writes no file. The files are written by the browser's LumpPromiseWriter on the
// first request for them and given again on later ones. Main thread; throws nothing.

#include "Transfer/LumpTransfer.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Model/Lump.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <memory>

#include <optional>
#include <string>
#include <vector>

namespace texelforge {

class LumpPromiseWriter;

class LumpPromiseProvider : public QMimeData {
    Q_OBJECT

public:
    struct Payload {
        radidu::Lump lump;
        std::string profileID;
        // Not null.
        radidu::FormatRegistry::FormatPointer format;
        texelforgekit::TextureRendering rendering;
        std::string fileName;

        // The file name is the lump's name as an exported level 0.
        Payload(radidu::Lump lump, std::string profileID, radidu::FormatRegistry::FormatPointer format,
                texelforgekit::TextureRendering rendering);

        bool isMipTexture() const { return lump.payload().isMipTexture(); }

        // The lump's record; none when its bytes can no longer be read.
        std::optional<LumpTransfer> record() const;
        // The record's CBOR encoding alone; empty when there is no record.
        QByteArray transfer() const;
        // A mip texture's level 0 drawn with `rendering`, as PNG; empty for any other lump, for a
        // texture whose file has changed under it, or when the image cannot be made.
        QByteArray png() const;
    };

    // `writer` is not null.
    LumpPromiseProvider(std::vector<Payload> payloads, std::shared_ptr<const LumpPromiseWriter> writer);
    ~LumpPromiseProvider() override;

    static const QString& fileListType();

    const std::vector<Payload>& payloads() const { return payloads_; }

    // The record type, then "text/uri-list" when a payload is a mip texture.
    QStringList formats() const override;

    // One CBOR array of the records that can be made; empty when none can.
    static QByteArray records(const std::vector<Payload>& payloads);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    bool hasMipTexture() const;

    std::vector<Payload> payloads_;
    std::shared_ptr<const LumpPromiseWriter> writer_;
    // Written on the first request, then kept for the drag.
    mutable std::optional<QList<QUrl>> files_;
};

} // namespace texelforge
