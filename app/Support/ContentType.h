#pragma once
// The content types the application names: the texture WAD it opens and saves ("org.texelforge.wad"), the
// clipboard and drag record of one texture ("org.texelforge.miptex"), and the maps it reads textures and
// names from (compiled "org.texelforge.bsp", sources "org.texelforge.map" and "org.texelforge.rmf"), each
// with its MIME type. The system learns them from Resources/texelforge-mime.xml (the WAD by its signature,
// since Doom WADs share the file name extension); until it has, the table answers by extension. Made once,
// safely from any thread; throws nothing.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

namespace texelforge {

struct ContentType {
    QString identifier;
    QString mimeType;
    // File name extensions without the dot.
    QStringList suffixes;
    // Signatures at offset 0; a file of this type begins with one of them.
    std::vector<QByteArray> signatures;
    // Owned by the application (true) or only used by it.
    bool exported = false;
    // The MIME types it is a kind of.
    QStringList parents;

    static const ContentType& quakeWAD();
    static const ContentType& texelforgeMiptex();
    static const ContentType& compiledMap();
    static const ContentType& mapSource();
    static const ContentType& hammerMap();
    // Every type of ours, in the order above.
    static const std::vector<const ContentType*>& all();
    // Null when no type of ours has that identifier or MIME type.
    static const ContentType* withIdentifier(const QString& identifier);
    static const ContentType* withMimeType(const QString& mimeType);

    bool matchesContent(std::span<const std::uint8_t> firstBytes) const;

    // Whether the file at `path` is of one of the MIME types (or of a type inheriting one): a type of ours
    // that claims its extension (in any letter case) answers first, since the system need not know our
    // types; then the system's type for the file, by its name and content.
    static bool conforms(const QString& path, const QStringList& mimeTypes);

    bool operator==(const ContentType&) const = default;
};

} // namespace texelforge
