#pragma once
// The record in which one lump travels on the clipboard and in drags, between windows and programs: the
// lump in its container format's own lump encoding, with the identifiers of the game and the format it
// came from, so that a receiver can rebuild it exactly and convert it when the games differ. The
// clipboard carries one CBOR array of records under the MIME type "application/x-org.texelforge.miptex".
// Making a record throws the format encoder's radidu::WADError; encoding and reading throw nothing.

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Model/Lump.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QMimeData;

namespace texelforge {

struct LumpTransfer {
    using ProfilePointer = std::shared_ptr<const radidu::GameProfile>;

    // One rebuilt lump, with the game it came from (null when this system knows no game of that id).
    struct Received {
        radidu::Lump lump;
        ProfilePointer game;
    };

    std::string profileID;
    std::string formatID;
    std::string name;
    std::uint8_t type = 0;
    std::vector<std::uint8_t> bytes;
    // Always written by this system; a record from elsewhere may leave it out.
    std::optional<bool> isOpaque;

    LumpTransfer() = default;
    // The record of a lump of a window of game `profileID` whose container has `format`. Throws the
    // WADError of the format's lump encoder (bytes that can no longer be read from their file).
    LumpTransfer(const radidu::Lump& lump, std::string profileID,
                 const radidu::TextureContainerFormat& format);

    // "application/x-org.texelforge.miptex".
    static const QString& pasteboardType();

    // A CBOR map keyed by the field names; "isOpaque" only when present.
    QCborValue toCbor() const;
    // None for anything but a map with the five required keys of the right kinds ("type" an integer
    // from 0 to 255) and, when present, a boolean "isOpaque". Other keys are ignored.
    static std::optional<LumpTransfer> fromCbor(const QCborValue& value);

    // The clipboard's data: one CBOR array of the records, in order.
    static QByteArray encode(std::span<const LumpTransfer> records);
    // The records of such an array, in order; each element that is no record is skipped on its own, and
    // damaged data keeps the records before the damage. Anything but an array gives none.
    static std::vector<LumpTransfer> decode(const QByteArray& data);

    // The lump the record describes, under a new identity: an opaque record keeps its type byte and bytes
    // as they are; any other is decoded by the format (a texture when the bytes parse as one). Never fails.
    radidu::Lump lump(const radidu::TextureContainerFormat& format) const;

    // The lumps the clipboard or a drop carries, in order, each paired with the standard game registry's
    // profile for its record's game. Records of a format the standard format registry does not know are
    // skipped; data without records (or no data) gives an empty list.
    static std::vector<Received> lumps(const QMimeData* data);

    bool operator==(const LumpTransfer&) const = default;
};

} // namespace texelforge
