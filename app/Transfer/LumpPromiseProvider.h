#pragma once
// What a dragged or copied lump carries out of a window, taken when the drag or copy starts: the lump
// (its bytes still read on demand from its file), the window's game and container format, its rendering
// settings for exports, and the name of the file a drag promises. The record and the PNG are made anew on
// every request, so starting a drag or a copy renders and encodes nothing. Throws nothing.

#include "Transfer/LumpTransfer.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Model/Lump.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace texelforge {

class LumpPromiseProvider {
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

    LumpPromiseProvider() = delete;
};

} // namespace texelforge
