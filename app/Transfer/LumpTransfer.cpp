/*
 * Converts lumps to and from the CBOR records that move between windows. The constructor encodes a
 * lump with its container format, and toCbor() and encode() write one map per record into a single
 * array. decode() and fromCbor() read the records back, keeping whatever is valid. lumps() looks
 * up each record's format and game in the standard registries to rebuild a lump, dropping records
 * whose format id is unknown.
 */
#include "Transfer/LumpTransfer.h"

#include "Platform/Text.h"
#include "Support/ContentType.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QMimeData>

namespace texelforge {

namespace {

// These strings are the map keys of every record; the writer in toCbor() and the reader in
// fromCbor() must agree on them.
const QString profileIDKey = QStringLiteral("profileID");
const QString formatIDKey = QStringLiteral("formatID");
const QString nameKey = QStringLiteral("name");
const QString typeKey = QStringLiteral("type");
const QString bytesKey = QStringLiteral("bytes");
const QString isOpaqueKey = QStringLiteral("isOpaque");

// None when the key is absent or holds anything but a text string, such as an integer; fromCbor()
// then rejects the whole record.
std::optional<std::string> text(const QCborMap& map, const QString& key) {
    const QCborValue value = map.value(key);
    if (!value.isString()) return std::nullopt;
    return Text::toUTF8(value.toString());
}

} // namespace

LumpTransfer::LumpTransfer(const radidu::Lump& lump, std::string profile,
                           const radidu::TextureContainerFormat& format) {
    auto encoded = format.encodeLump(lump);
    profileID = std::move(profile);
    formatID = format.id();
    name = lump.name();
    type = encoded.type;
    bytes = std::move(encoded.bytes);
    // Anything that is not a mip texture is marked opaque, so the receiver keeps its bytes as they
    // are instead of decoding them with the format.
    isOpaque = !lump.payload().isMipTexture();
}

const QString& LumpTransfer::pasteboardType() {
    static const QString type = ContentType::texelforgeMiptex().mimeType;
    return type;
}

QCborValue LumpTransfer::toCbor() const {
    QCborMap map;
    map.insert(profileIDKey, Text::toQString(profileID));
    map.insert(formatIDKey, Text::toQString(formatID));
    map.insert(nameKey, Text::toQString(name));
    map.insert(typeKey, static_cast<qint64>(type));
    map.insert(bytesKey,
               QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    // The key is written only when the flag is set, so a record whose flag is unset has no
    // isOpaque key at all.
    if (isOpaque) map.insert(isOpaqueKey, *isOpaque);
    return map;
}

std::optional<LumpTransfer> LumpTransfer::fromCbor(const QCborValue& value) {
    if (!value.isMap()) return std::nullopt;
    const QCborMap map = value.toMap();
    LumpTransfer record;

    auto profile = text(map, profileIDKey);
    auto format = text(map, formatIDKey);
    auto lumpName = text(map, nameKey);
    if (!profile || !format || !lumpName) return std::nullopt;
    record.profileID = std::move(*profile);
    record.formatID = std::move(*format);
    record.name = std::move(*lumpName);

    const QCborValue typeValue = map.value(typeKey);
    // The type must fit in a byte: 7 and 255 pass, while -1, 256 or a non-integer rejects the
    // record.
    if (!typeValue.isInteger() || typeValue.toInteger() < 0 || typeValue.toInteger() > 255)
        return std::nullopt;
    record.type = static_cast<std::uint8_t>(typeValue.toInteger());

    const QCborValue bytesValue = map.value(bytesKey);
    if (!bytesValue.isByteArray()) return std::nullopt;
    const QByteArray data = bytesValue.toByteArray();
    record.bytes.assign(reinterpret_cast<const std::uint8_t*>(data.constData()),
                        reinterpret_cast<const std::uint8_t*>(data.constData()) + data.size());

    // A null stands for an absent value, as in other keyed decoders.
    const QCborValue opaqueValue = map.value(isOpaqueKey);
    // A bool sets the flag; a missing key, which reads as undefined, or a null leaves it unset;
    // any other kind, such as the integer 1, rejects the record.
    if (opaqueValue.isBool())
        record.isOpaque = opaqueValue.toBool();
    else if (!opaqueValue.isUndefined() && !opaqueValue.isNull())
        return std::nullopt;
    return record;
}

QByteArray LumpTransfer::encode(std::span<const LumpTransfer> records) {
    QCborArray array;
    for (const auto& record : records)
        array.append(record.toCbor());
    return QCborValue(array).toCbor();
}

std::vector<LumpTransfer> LumpTransfer::decode(const QByteArray& data) {
    std::vector<LumpTransfer> records;
    // Element by element, so that one bad element costs only itself, and damage only what follows it.
    QCborStreamReader reader(data);
    // Data that is not a CBOR array, including empty data, gives no records.
    if (!reader.isArray() || !reader.enterContainer()) return records;
    while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
        const QCborValue element = QCborValue::fromCbor(reader);
        // After a read error the reader's position cannot be trusted, so the rest of the array is
        // given up; a readable element that is not a valid record is only skipped by the check
        // below.
        if (reader.lastError() != QCborError::NoError) break;
        if (auto record = fromCbor(element)) records.push_back(std::move(*record));
    }
    return records;
}

radidu::Lump LumpTransfer::lump(const radidu::TextureContainerFormat& format) const {
    // An unset flag counts as false, so records without the key go through the format's decoder;
    // the opaque lump gets a default-constructed UUID and the record's type and bytes unchanged.
    if (isOpaque.value_or(false))
        return radidu::Lump(radidu::UUID(), name, radidu::LumpPayload::opaque(type, bytes));
    return format.decodeLump(name, type, bytes);
}

std::vector<LumpTransfer::Received> LumpTransfer::lumps(const QMimeData* data) {
    std::vector<Received> received;
    // Null data, or data without the record type, gives an empty list.
    if (!data || !data->hasFormat(pasteboardType())) return received;
    for (const auto& record : decode(data->data(pasteboardType()))) {
        const auto format = radidu::FormatRegistry::standard().format(record.formatID);
        // A format id unknown to the standard registry drops only that record; the others are
        // still received.
        if (!format) continue;
        received.push_back(
            {record.lump(*format), radidu::GameProfileRegistry::standard().profile(record.profileID)});
    }
    return received;
}

} // namespace texelforge
