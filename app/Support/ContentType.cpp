/*
 * Holds one static record for each content type the application names. It looks the records up by
 * identifier or MIME type and checks leading bytes against their signatures. conforms() decides
 * whether a path belongs to the given MIME types. It first asks our own table by extension. If
 * that gives no match, it falls back to the system MIME database, which judges by name and
 * content.
 */
#include "Support/ContentType.h"

#include "TexelforgeKit/Desktop/WADMimeType.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cstring>

namespace texelforge {

const ContentType& ContentType::quakeWAD() {
    // The only type with signatures, so matchesContent() can be true only for this type; every
    // other type returns false.
    static const ContentType type{QStringLiteral("org.texelforge.wad"),
                                  QString::fromLatin1(texelforgekit::wadMimeType),
                                  {QStringLiteral("wad")},
                                  {QByteArray("WAD2"), QByteArray("WAD3")},
                                  false,
                                  {}};
    return type;
}

const ContentType& ContentType::texelforgeMiptex() {
    // Has no suffixes, so conforms() never matches it by extension, only through the system
    // database.
    static const ContentType type{QStringLiteral("org.texelforge.miptex"),
                                  QStringLiteral("application/x-org.texelforge.miptex"),
                                  {},
                                  {},
                                  true,
                                  {}};
    return type;
}

const ContentType& ContentType::compiledMap() {
    static const ContentType type{QStringLiteral("org.texelforge.bsp"),
                                  QStringLiteral("application/x-texelforge-bsp"),
                                  {QStringLiteral("bsp")},
                                  {},
                                  false,
                                  {}};
    return type;
}

const ContentType& ContentType::mapSource() {
    static const ContentType type{QStringLiteral("org.texelforge.map"),
                                  QStringLiteral("text/x-texelforge-map"),
                                  {QStringLiteral("map")},
                                  {},
                                  false,
                                  {QStringLiteral("text/plain")}};
    return type;
}

const ContentType& ContentType::hammerMap() {
    static const ContentType type{QStringLiteral("org.texelforge.rmf"),
                                  QStringLiteral("application/x-texelforge-rmf"),
                                  {QStringLiteral("rmf")},
                                  {},
                                  false,
                                  {}};
    return type;
}

const std::vector<const ContentType*>& ContentType::all() {
    // lookups scan this fixed order and return the first match.
    static const std::vector<const ContentType*> types{&quakeWAD(), &texelforgeMiptex(), &compiledMap(),
                                                       &mapSource(), &hammerMap()};
    return types;
}

const ContentType* ContentType::withIdentifier(const QString& identifier) {
    for (const ContentType* type : all())
        if (type->identifier == identifier) return type;
    return nullptr;
}

const ContentType* ContentType::withMimeType(const QString& mimeType) {
    for (const ContentType* type : all())
        if (type->mimeType == mimeType) return type;
    return nullptr;
}

bool ContentType::matchesContent(std::span<const std::uint8_t> firstBytes) const {
    for (const QByteArray& signature : signatures) {
        const auto length = static_cast<std::size_t>(signature.size());
        // A signature longer than the bytes given cannot match. For example, bytes beginning
        // "WAD3" match the second WAD signature.
        if (firstBytes.size() >= length && std::memcmp(firstBytes.data(), signature.constData(), length) == 0)
            return true;
    }
    return false;
}

bool ContentType::conforms(const QString& path, const QStringList& mimeTypes) {
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty()) {
        for (const ContentType* type : all()) {
            // Compares case-insensitively, so "MAP" matches "map". A type that claims the suffix
            // but isn't wanted does not return false: the loop moves on and the database still
            // gets asked.
            if (!type->suffixes.contains(suffix, Qt::CaseInsensitive)) continue;
            if (mimeTypes.contains(type->mimeType)) return true;
            for (const QString& parent : type->parents)
                if (mimeTypes.contains(parent)) return true;
        }
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // inherits() is also true for the type itself; a path the database cannot type gives false.
    return type.isValid() && std::any_of(mimeTypes.begin(), mimeTypes.end(),
                                         [&type](const QString& name) { return type.inherits(name); });
}

} // namespace texelforge
