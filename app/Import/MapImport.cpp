/*
 * Reads the textures of compiled map files into one MapImport, turning each file that fails into a
 * sentence for the user and each gap in a readable map into notes, and supplies the MIME type
 * lists for open panels. In read(), every file goes the same way: its raw bytes are loaded,
 * radidu::MapTextures parses them, and the game registry detects the game from those same bytes.
 * Textures are then filtered against a table of names already filed. failure() and notesOn() build
 * the translated sentences, note() joins them for display, and operator== compares games by
 * identifier through sameGame.
 */
#include "Import/MapImport.h"

#include "Document/GameNames.h"
#include "Platform/FileIO.h"
#include "Platform/Text.h"
#include "Support/ContentType.h"

#include "TexelforgeKit/Text/ListText.h"

#include "RADIdu/Formats/BSP/MapTextures.h"

#include <QCoreApplication>
#include <QMimeDatabase>

#include <exception>
#include <unordered_map>

namespace texelforge {

namespace {

// Identical pointers match, including two nulls; otherwise both must be set and share an id, so
// one null and one set never match.
bool sameGame(const MapImport::ProfilePointer& a, const MapImport::ProfilePointer& b) {
    return a == b || (a && b && a->id() == b->id());
}

// Counted texts call QCoreApplication::translate themselves, where lupdate finds them, with the count as
// a plain call: lupdate skips a translate() whose count holds a template argument.
QString translated(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("MapImport", text, comment);
}

// Turns any count type into a plain int, so the translate call that takes it as %n has no template
// argument in it.
template <typename Count> int countArgument(Count count) {
    return static_cast<int>(count);
}

// Ours first, then the system's for each extension, each MIME type once.
QStringList typesFor(const QStringList& ours, const QStringList& suffixes) {
    QStringList types = ours;
    const QMimeDatabase database;
    // Each suffix becomes a file name such as "map.bsp", so the database matches by extension. The
    // contains check keeps the first occurrence, so our own types stay ahead of the system's.
    for (const QString& suffix : suffixes) {
        for (const QMimeType& type : database.mimeTypesForFileName(QStringLiteral("map.") + suffix))
            if (!types.contains(type.name())) types.push_back(type.name());
    }
    return types;
}

// The notes on a map that could be read, in their fixed order.
QStringList notesOn(const QString& name, const radidu::MapTextures::Contents& contents) {
    QStringList notes;
    // All referenced names go into one note, with %n as their count and the names joined as a
    // conjunction list.
    if (!contents.referencedNames.empty()) {
        QStringList names;
        for (const auto& referenced : contents.referencedNames)
            names.push_back(Text::toQString(referenced));
        notes.push_back(
            QCoreApplication::translate(
                "MapImport",
                "“%1” uses %n textures it doesn’t contain; they stay in the WAD the map was built with: %2.",
                nullptr, countArgument(names.size()))
                .arg(name,
                     texelforgekit::ListText::joined(names, texelforgekit::ListText::Type::conjunction)));
    }
    if (contents.emptyEntries > 0)
        notes.push_back(
            QCoreApplication::translate(
                "MapImport",
                "“%1” lists %n textures that were missing when it was built; their names weren’t kept.",
                "Map import note: entries the map compiler left empty", countArgument(contents.emptyEntries))
                .arg(name));
    if (!contents.unreadableNames.empty())
        notes.push_back(QCoreApplication::translate("MapImport",
                                                    "In “%1”, %n textures are damaged and were left out.",
                                                    nullptr, countArgument(contents.unreadableNames.size()))
                            .arg(name));
    // The "no textures" note comes only when no other note was made, so a map whose entries are
    // all external, empty or damaged gets just those notes.
    if (notes.isEmpty() && contents.textures.empty())
        notes.push_back(translated("“%1” contains no textures.").arg(name));
    return notes;
}

} // namespace

MapImport MapImport::read(const std::vector<std::filesystem::path>& files) {
    const auto& registry = radidu::GameProfileRegistry::standard();
    MapImport result;
    // Starts from the default so that a read where every file fails still names a game.
    result.game = registry.defaultProfile();
    // The first texture filed under each lower-cased name.
    std::unordered_map<std::string, radidu::Lump> filed;
    for (const auto& file : files) {
        const QString name = Text::fromPath(file.filename());
        FileIO::Bytes bytes;
        try {
            bytes = FileIO::readAll(file);
        } catch (const std::exception&) {
            result.failures.push_back(translated("“%1” couldn’t be read.").arg(name));
            continue;
        }
        radidu::MapTextures::Contents contents;
        try {
            contents = radidu::MapTextures::read(bytes);
        } catch (const radidu::WADError& error) {
            result.failures.push_back(failure(error, name));
            continue;
        } catch (const std::exception&) {
            result.failures.push_back(failure(radidu::WADError::unreadable(Text::toUTF8(name)), name));
            continue;
        }
        auto game = registry.detectGameInMap(bytes);
        if (!game) game = registry.defaultProfile();
        // This is overwritten for each readable map until some texture has been kept. The result
        // therefore takes the game of the first map that contributed, or of the last readable map
        // when none did.
        if (result.textures.empty()) result.game = game;

        for (auto& texture : contents.textures) {
            // The key is lower-cased through QString, so case folding is Unicode-aware. For
            // example, "+0Button" and "+0BUTTON" share the key "+0button".
            const std::string key = Text::toUTF8(Text::toQString(texture.name()).toLower());
            const auto found = filed.find(key);
            // A texture is skipped only when it has the same key and identical payload as the
            // first one filed. The same name with other pixels is still added, but it never
            // replaces the filed entry.
            if (found != filed.end() && found->second.payload() == texture.payload()) continue;
            if (found == filed.end()) filed.emplace(key, texture);
            result.textureGames[texture.id()] = game;
            result.textures.push_back(std::move(texture));
        }
        // Notes are appended per map, so they stay in file order.
        result.notes += notesOn(name, contents);
    }
    return result;
}

QString MapImport::failure(const radidu::WADError& error, const QString& file) {
    const QString games = GameNames::of(radidu::GameProfileRegistry::standard());
    // An UnsupportedFormat error names the kind of map, unknownFormat says the file is no map, and
    // any other error counts as damage.
    if (const auto* unsupported = error.as<radidu::WADError::UnsupportedFormat>())
        return translated(
                   "“%1” is a %2. Texelforge reads the textures of %3 maps.",
                   "First: a file name; second: a kind of map, e.g. Quake 2 or Quake 3 map; third: the games "
                   "Texelforge knows, e.g. Quake")
            .arg(file, Text::toQString(unsupported->name), games);
    if (error.kind() == radidu::WADError::Kind::unknownFormat)
        return translated("“%1” isn’t a %2 map.",
                          "First: a file name; second: the games Texelforge knows, e.g. Quake")
            .arg(file, games);
    return translated("“%1” is damaged and can’t be read.").arg(file);
}

const QStringList& MapImport::mapTypes() {
    // The static local is built on the first call only; C++ makes that initialisation happen once
    // even across threads.
    static const QStringList types = typesFor({ContentType::compiledMap().mimeType}, {QStringLiteral("bsp")});
    return types;
}

const QStringList& MapImport::mapSourceTypes() {
    static const QStringList types =
        typesFor({ContentType::mapSource().mimeType, ContentType::hammerMap().mimeType},
                 {QStringLiteral("map"), QStringLiteral("rmf")});
    return types;
}

std::optional<MapNote> MapImport::note(std::int64_t added) const {
    // Failures come before notes, and each becomes its own paragraph.
    const QStringList lines = failures + notes;
    if (lines.isEmpty()) return std::nullopt;
    MapNote made;
    // A count of zero or below gets the uncounted "No textures were added" title.
    made.title = added > 0
                     ? QCoreApplication::translate("MapImport", "%n textures were added",
                                                   "Title of the note after adding the textures of maps",
                                                   countArgument(added))
                     : translated("No textures were added");
    made.message = lines.join(QStringLiteral("\n\n"));
    return made;
}

bool MapImport::operator==(const MapImport& other) const {
    // Checking sizes first, then finding every id of this map in the other, proves that both maps
    // have the same keys.
    if (textures != other.textures || notes != other.notes || failures != other.failures ||
        !sameGame(game, other.game) || textureGames.size() != other.textureGames.size())
        return false;
    for (const auto& [id, profile] : textureGames) {
        const auto found = other.textureGames.find(id);
        if (found == other.textureGames.end() || !sameGame(profile, found->second)) return false;
    }
    return true;
}

} // namespace texelforge
