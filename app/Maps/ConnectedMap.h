#pragma once
// One map compared with a WAD: where it is, what it uses as last read (or why it could not be read), and
// the file's modification date at that reading. Identified by its file; compared by all four fields.

#include "RADIdu/Formats/MapUsage.h"

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>

namespace texelforge {

struct ConnectedMap {
    std::filesystem::path url;
    // Absent when the file could not be read; `failure` says why.
    std::optional<radidu::MapUsage::Map> map;
    std::optional<QString> failure;
    std::optional<QDateTime> modified;

    const std::filesystem::path& id() const { return url; }

    bool operator==(const ConnectedMap&) const = default;
};

} // namespace texelforge
