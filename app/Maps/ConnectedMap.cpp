#include "Maps/ConnectedMap.h"

#include "Import/MapImport.h"
#include "Platform/FileIO.h"
#include "Platform/Text.h"

#include "RADIdu/Formats/WADError.h"

#include <QCoreApplication>

#include <sys/stat.h>

namespace texelforge {

std::optional<QDateTime> ConnectedMap::modificationDate(const std::filesystem::path& url) {
    struct stat st {};
    if (::stat(url.c_str(), &st) != 0) return std::nullopt;
    const qint64 milliseconds =
        static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + static_cast<qint64>(st.st_mtim.tv_nsec) / 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

ConnectedMap ConnectedMap::read(const std::filesystem::path& url) {
    const QString name = Text::fromPath(url.filename());
    ConnectedMap record{url, std::nullopt, std::nullopt, modificationDate(url)};
    FileIO::Bytes bytes;
    try {
        // A folder, device or pipe, a file too large to hold and one that is gone all end here.
        bytes = FileIO::readAll(url);
    } catch (...) {
        //: A connected map whose file is gone or unreadable
        record.failure =
            QCoreApplication::translate("ConnectedMap", "“%1” can’t be found or read.").arg(name);
        return record;
    }
    try {
        record.map = radidu::MapUsage::Map::read(bytes, Text::toUTF8(name));
    } catch (const radidu::WADError& error) {
        record.failure = MapImport::failure(error, name);
    } catch (...) {
        // Memory that ran out while parsing: the file is read again at its next change.
        record.failure =
            QCoreApplication::translate("ConnectedMap", "“%1” can’t be found or read.").arg(name);
    }
    return record;
}

std::vector<ConnectedMap> ConnectedMap::read(const std::vector<std::filesystem::path>& urls) {
    std::vector<ConnectedMap> records;
    records.reserve(urls.size());
    for (const auto& url : urls)
        records.push_back(read(url));
    return records;
}

std::vector<ConnectedMap> ConnectedMap::compared(const std::vector<ConnectedMap>& maps) {
    std::vector<ConnectedMap> read;
    for (const auto& map : maps) {
        if (!map.failure) read.push_back(map);
    }
    return read;
}

} // namespace texelforge
