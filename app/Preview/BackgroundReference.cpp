/*
 * Equality and hashing agree: both lowercase the name, take the path case for case and ignore the
 * bookmark, so equal references hash alike. In JSON the bookmark is stored as Base64 text and
 * decoded strictly when read back.
 */
#include "Preview/BackgroundReference.h"

#include <QHash>

namespace texelforge {

bool BackgroundReference::operator==(const BackgroundReference& other) const {
    return path == other.path && name.toLower() == other.name.toLower();
}

std::size_t BackgroundReference::hashValue() const {
    std::size_t seed = qHash(name.toLower());
    // The presence flag is mixed in, so an absent path and a present one already differ in the
    // seed before the path's own hash.
    seed = seed * 31 + (path ? 1 : 0);
    if (path) seed = seed * 31 + qHash(*path);
    return seed;
}

QJsonObject BackgroundReference::toJSON() const {
    QJsonObject object{{QStringLiteral("name"), name}};
    if (path) object.insert(QStringLiteral("path"), *path);
    if (bookmark) object.insert(QStringLiteral("bookmark"), QString::fromLatin1(bookmark->toBase64()));
    return object;
}

std::optional<BackgroundReference> BackgroundReference::fromJSON(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString()) return std::nullopt;
    BackgroundReference reference{name.toString(), std::nullopt, std::nullopt};
    if (const QJsonValue path = object.value(QStringLiteral("path")); path.isString()) reference.path = path.toString();
    if (const QJsonValue bookmark = object.value(QStringLiteral("bookmark")); bookmark.isString()) {
        // Strict decoding: an invalid Base64 bookmark is dropped, and the reference still works
        // through its path.
        const auto decoded = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) reference.bookmark = *decoded;
    }
    return reference;
}

} // namespace texelforge
