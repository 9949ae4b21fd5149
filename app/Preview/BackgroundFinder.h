#pragma once
// Finding background textures again: a WAD file by its reference (through its bookmark, else its path,
// never in the Trash), one texture read from a WAD file on disk into memory of its own, a texture of the
// lumps of an open WAD, and what is remembered per WAD file (the chosen background and the recent ones).
// Stateless; the reads run on any thread. Throws nothing.

#include "Preview/BackgroundReference.h"
#include "Preview/ResolvedBackground.h"

#include "RADIdu/Model/Lump.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

namespace texelforge::BackgroundFinder {

struct Location {
    std::filesystem::path url;
    // The reference as it should now be stored (a new place or a new bookmark); none when it is current.
    std::optional<BackgroundReference> refreshed;
};

// What is remembered for one WAD file: {"current": …, "recent": […]}, "recent" required.
struct Saved {
    std::optional<BackgroundReference> current;
    std::vector<BackgroundReference> recent;

    QByteArray toJSON() const;
    static std::optional<Saved> fromJSON(const QByteArray& data);
};

// The WAD file of a reference with a path; none when it cannot be found or lies in the Trash.
std::optional<Location> locate(const BackgroundReference& reference);
// In the user's Trash (freedesktop's, in the home or at the top of the file's volume), or in a folder
// named ".Trash" or ".Trashes".
bool isInTrash(const std::filesystem::path& file);
// The first mip texture of that name (ignoring case) in the WAD file, copied into memory, with the file's
// game and date; none when the file, the texture or one of its levels cannot be read.
std::optional<ResolvedBackground> read(const QString& name, const std::filesystem::path& url);
// The first mip texture of that name, ignoring case.
std::optional<radidu::Lump> texture(const QString& name, const std::vector<radidu::Lump>& lumps);
// The older memory, names of the shown WAD with the chosen one first, in the new form.
Saved saved(const QStringList& names);
// The file's content modification time in nanoseconds since 1970.
std::optional<std::int64_t> modificationTime(const std::filesystem::path& file);

} // namespace texelforge::BackgroundFinder
