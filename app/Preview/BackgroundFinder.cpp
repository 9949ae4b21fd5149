/*
 * Finds and reads background textures that live outside the open document. locate tries a
 * reference's bookmark first, then its stored path, and rejects anything isInTrash reports; it
 * also says whether the stored reference should be replaced. read then opens the WAD file found,
 * picks a mip texture by name and copies its levels and palette into a Lump of its own. Saved
 * carries the per-WAD memory to and from compact JSON, and saved turns the older list of names
 * into that form. isInside resolves only the folder, so callers pass a path already resolved, as
 * isInTrash does.
 */
#include "Preview/BackgroundFinder.h"

#include "Platform/FileBookmark.h"
#include "Platform/FileIO.h"
#include "Platform/Text.h"

#include "TexelforgeKit/Games/GameTag.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace texelforge::BackgroundFinder {

namespace {

// Purely lexical, without touching the disk: "." and "a/.." segments go, so "/w/./a/../t.wad"
// becomes "/w/t.wad".
std::filesystem::path standardized(const std::filesystem::path& path) {
    return path.lexically_normal();
}

// The path with its links resolved as far as it exists.
std::filesystem::path resolvedPath(const std::filesystem::path& path) {
    std::error_code error;
    // Resolves the part of the path that exists on disk and appends the rest as written; on any
    // error it falls back to the lexical form rather than returning an empty path.
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? standardized(path) : resolved;
}

// A string prefix test; the added trailing slash keeps "/home/u/Trash2/x" from counting as inside
// "/home/u/Trash". An empty folder never contains anything.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    const std::string inner = path.string();
    std::string outer = resolvedPath(folder).string();
    if (!outer.ends_with('/')) outer += '/';
    return inner.starts_with(outer);
}

// The top folder of the volume the path is on: the last folder upwards on the same device.
std::optional<std::filesystem::path> volumeTop(const std::filesystem::path& path) {
    struct stat info {};
    // Starts from the file's folder, which must exist for stat to succeed, else there is no volume
    // top.
    auto folder = path.parent_path();
    if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
    const auto device = info.st_dev;
    // Climbs until the root, whose parent is itself, or until stat fails or the device changes,
    // and returns the last folder still on the file's device; a file on its own device at
    // /media/usb/x/t.wad gives /media/usb.
    for (;;) {
        const auto up = folder.parent_path();
        if (up == folder) return folder;
        struct stat above {};
        if (::stat(up.c_str(), &above) != 0 || above.st_dev != device) return folder;
        folder = up;
    }
}

std::optional<BackgroundReference> withNewBookmark(const BackgroundReference& reference,
                                                   const std::filesystem::path& url) {
    // Keeps the reference's name and records the given path with a bookmark made for it now.
    return BackgroundReference{reference.name, Text::fromPath(url), FileBookmark::make(url)};
}

} // namespace

QByteArray Saved::toJSON() const {
    QJsonObject object;
    if (current) object.insert(QStringLiteral("current"), current->toJSON());
    QJsonArray list;
    for (const auto& reference : recent)
        list.append(reference.toJSON());
    // recent is written even when empty, because fromJSON rejects data without it; current is
    // written only when set.
    object.insert(QStringLiteral("recent"), list);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Saved> Saved::fromJSON(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue recent = object.value(QStringLiteral("recent"));
    if (!recent.isArray()) return std::nullopt;
    Saved saved;
    for (const QJsonValue& entry : recent.toArray()) {
        auto reference = BackgroundReference::fromJSON(entry);
        // One malformed entry rejects the whole record rather than being skipped, so the file's
        // remembered backgrounds are all lost.
        if (!reference) return std::nullopt;
        saved.recent.push_back(std::move(*reference));
    }
    // A present but invalid current also fails the parse; an absent one leaves current empty.
    if (object.contains(QStringLiteral("current"))) {
        saved.current = BackgroundReference::fromJSON(object.value(QStringLiteral("current")));
        if (!saved.current) return std::nullopt;
    }
    return saved;
}

std::optional<Location> locate(const BackgroundReference& reference) {
    if (!reference.path) return std::nullopt;
    const auto stored = Text::toPath(*reference.path);
    // The bookmark wins when it resolves to an existing file outside the Trash. The reference
    // counts as current only if the bookmark is not stale and points at the stored path, compared
    // lexically; otherwise a refreshed reference with a new bookmark is returned.
    if (reference.bookmark) {
        const auto resolved = FileBookmark::resolve(*reference.bookmark);
        std::error_code error;
        if (resolved && std::filesystem::exists(resolved->path, error) && !isInTrash(resolved->path)) {
            if (standardized(resolved->path) == standardized(stored) && !resolved->stale)
                return Location{resolved->path, std::nullopt};
            return Location{resolved->path, withNewBookmark(reference, resolved->path)};
        }
    }
    // Fallback to the stored path; a reference without a bookmark gets one made now, so a later
    // move can be followed.
    std::error_code error;
    if (!std::filesystem::exists(stored, error) || isInTrash(stored)) return std::nullopt;
    if (!reference.bookmark) return Location{stored, withNewBookmark(reference, stored)};
    // The bookmark failed though the file is there: it is kept as it is.
    return Location{stored, std::nullopt};
}

bool isInTrash(const std::filesystem::path& file) {
    const auto path = resolvedPath(file);
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The home Trash, under the generic data location.
    if (!dataHome.isEmpty() && isInside(path, Text::toPath(dataHome) / "Trash")) return true;
    // The per-volume trash folders at the volume top, either ".Trash/<uid>" or ".Trash-<uid>".
    if (const auto top = volumeTop(path)) {
        const std::string user = std::to_string(::getuid());
        if (isInside(path, *top / ".Trash" / user) || isInside(path, *top / (".Trash-" + user))) return true;
    }
    // Any path with a ".Trash" or ".Trashes" folder in it counts, whoever's uid it belongs to.
    const std::string text = path.string();
    return text.find("/.Trashes/") != std::string::npos || text.find("/.Trash/") != std::string::npos;
}

std::optional<ResolvedBackground> read(const QString& name, const std::filesystem::path& url) {
    // Every failure, thrown or not, ends as nullopt, so callers on any thread see no exception.
    try {
        auto bytes = FileIO::readAll(url);
        const auto directory = radidu::FormatRegistry::standard().readDirectory(std::move(bytes));
        const QString wanted = name.toLower();
        const radidu::TextureDirectory::Entry* entry = nullptr;
        // Only entries whose facts report a texture size are candidates; the first name match
        // ignoring case wins, so a later duplicate is never read.
        for (const auto& candidate : directory.entries) {
            if (candidate.facts.textureSize && Text::toQString(candidate.name()).toLower() == wanted) {
                entry = &candidate;
                break;
            }
        }
        if (!entry) return std::nullopt;
        const radidu::Lump decoded = entry->decode();
        const auto* texture = decoded.mipTexture();
        if (!texture) return std::nullopt;
        // Resolved from the file's path together with the directory's detected game and format
        // IDs.
        const auto profile = texelforgekit::GameTag::profile(url, directory.gameProfileID, directory.formatID,
                                                              radidu::GameProfileRegistry::standard());

        // Copied into memory, so that the file's bytes are not kept alive by a background.
        std::vector<radidu::IndexedImage> levels;
        // A single unreadable level fails the whole read rather than giving a texture with fewer
        // levels.
        for (const auto& level : texture->mips) {
            auto pixels = level.pixelArray();
            if (!pixels) return std::nullopt;
            levels.emplace_back(level.width(), level.height(), std::move(*pixels));
        }
        std::optional<radidu::Palette> palette;
        if (texture->palette) {
            // An unreadable palette is not fatal: the texture is kept without one.
            try {
                palette = radidu::Palette(texture->palette->readColors(decoded.name()));
            } catch (...) {
                // Drawn with the game's palette.
            }
        }
        // A new UUID gives the copy an identity apart from any lump of the file.
        radidu::Lump lump(radidu::UUID(), decoded.name(), radidu::MipTexture(std::move(levels), std::move(palette)));
        // Only the file name is kept as text, with its modification time, which is none when stat
        // fails.
        return ResolvedBackground{std::move(lump), profile, Text::fromPath(url.filename()), modificationTime(url)};
    } catch (...) {
        return std::nullopt;
    }
}

// Only lumps whose payload is a mip texture match, so a lump of another kind with the same name is
// passed over; the match is returned as a copy.
std::optional<radidu::Lump> texture(const QString& name, const std::vector<radidu::Lump>& lumps) {
    const QString wanted = name.toLower();
    for (const auto& lump : lumps) {
        if (lump.payload().isMipTexture() && Text::toQString(lump.name()).toLower() == wanted) return lump;
    }
    return std::nullopt;
}

// In the older form the first name is the chosen texture, empty for none: ["", "brick", "sky"]
// gives no current and recent "brick", "sky". The names all belong to the shown WAD, so no path or
// bookmark is set.
Saved saved(const QStringList& names) {
    Saved result;
    if (names.isEmpty()) return result;
    if (!names.front().isEmpty()) result.current = BackgroundReference{names.front(), std::nullopt, std::nullopt};
    for (qsizetype i = 1; i < names.size(); ++i)
        result.recent.push_back({names[i], std::nullopt, std::nullopt});
    return result;
}

std::optional<std::int64_t> modificationTime(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    // Seconds and nanoseconds combined: 5 s and 250 ns give 5000000250.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

} // namespace texelforge::BackgroundFinder
