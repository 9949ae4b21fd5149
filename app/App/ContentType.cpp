/*
 * Describes the two content types the program knows: a WAD type, recognised by suffix and by
 * leading signature bytes, and a miptex type with neither. Each is built once, on first use, and
 * returned by reference. Lookups scan both types and return null when none matches; conforms tries
 * the program's own suffixes before asking the system's MIME database.
 */
#include "App/ContentType.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cstring>

namespace texelforge {

const ContentType& ContentType::quakeWAD() {
    static const ContentType type{QStringLiteral("org.texelforge.wad"),
                                  QStringLiteral("application/x-texelforge-wad"),
                                  {QStringLiteral("wad")},
                                  {QByteArray("WAD2"), QByteArray("WAD3")},
                                  false};
    return type;
}

const ContentType& ContentType::texelforgeMiptex() {
    static const ContentType type{QStringLiteral("org.texelforge.miptex"),
                                  QStringLiteral("application/x-org.texelforge.miptex"),
                                  {},
                                  {},
                                  true};
    return type;
}

const ContentType* ContentType::withIdentifier(const QString& identifier) {
    for (const ContentType* type : {&quakeWAD(), &texelforgeMiptex()})
        if (type->identifier == identifier) return type;
    return nullptr;
}

const ContentType* ContentType::withMimeType(const QString& mimeType) {
    for (const ContentType* type : {&quakeWAD(), &texelforgeMiptex()})
        if (type->mimeType == mimeType) return type;
    return nullptr;
}

bool ContentType::matchesContent(std::span<const std::uint8_t> firstBytes) const {
    for (const QByteArray& signature : signatures) {
        const auto length = static_cast<std::size_t>(signature.size());
        // A signature longer than the bytes given never matches: 3 bytes against a 4-byte
        // signature fail the size test before memcmp runs. A type with no signatures always yields
        // false.
        if (firstBytes.size() >= length && std::memcmp(firstBytes.data(), signature.constData(), length) == 0)
            return true;
    }
    return false;
}

bool ContentType::conforms(const QString& path, const QStringList& mimeTypes) {
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty()) {
        for (const ContentType* type : {&quakeWAD(), &texelforgeMiptex()}) {
            // The suffix compares case-insensitively, so "A.WAD" conforms only when the WAD MIME
            // type is among those accepted.
            if (type->suffixes.contains(suffix, Qt::CaseInsensitive) && mimeTypes.contains(type->mimeType))
                return true;
        }
    }
    // An invalid type from the database yields false; otherwise inheritance counts, not just an
    // exact name.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return type.isValid() && std::any_of(mimeTypes.begin(), mimeTypes.end(),
                                         [&type](const QString& name) { return type.inherits(name); });
}

} // namespace texelforge
