#pragma once
// One map compared with a WAD: where it is, what it uses as last read (or why it could not be read), and
// the file's modification date at that reading. Identified by its file; compared by all four fields. Reading
// touches only the map's file and may run on any thread; it never throws: a file that can't be used gets
// its sentence in `failure`.

#include "RADIdu/Formats/MapUsage.h"

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace texelforge {

struct ConnectedMap {
    std::filesystem::path url;
    // Absent when the file could not be read; `failure` says why.
    std::optional<radidu::MapUsage::Map> map;
    std::optional<QString> failure;
    std::optional<QDateTime> modified;

    const std::filesystem::path& id() const { return url; }

    // The file's modification date (links followed); none when its attributes cannot be read.
    static std::optional<QDateTime> modificationDate(const std::filesystem::path& url);
    // The map at `url` as it is now: its date taken first, then its bytes read whole (regular files only)
    // and parsed under its file name.
    static ConnectedMap read(const std::filesystem::path& url);
    // One record per URL, in order.
    static std::vector<ConnectedMap> read(const std::vector<std::filesystem::path>& urls);
    // The maps that could be read, in order: only they are compared with the WAD.
    static std::vector<ConnectedMap> compared(const std::vector<ConnectedMap>& maps);

    bool operator==(const ConnectedMap&) const = default;
};

} // namespace texelforge
