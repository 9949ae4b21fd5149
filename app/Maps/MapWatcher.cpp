/*
 * Watches folders and files through one QFileSystemWatcher and turns each event into a restart of
 * a single-shot timer whose timeout calls onChange. The constructor fixes the file list and the
 * folders once; after that only watchFiles changes the file watches.
 */
#include "Maps/MapWatcher.h"

#include "Platform/Text.h"

#include <QFileInfo>

#include <set>

namespace texelforge {

MapWatcher::MapWatcher(const std::vector<std::filesystem::path>& maps, std::chrono::milliseconds delay,
                       std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {
    pending_.setSingleShot(true);
    pending_.setInterval(delay);
    connect(&pending_, &QTimer::timeout, this, [this] {
        if (onChange_) onChange_();
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &MapWatcher::changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &MapWatcher::changed);

    std::set<QString> folders;
    for (const auto& map : maps) {
        // Normalised and then deduplicated, so "a/./m.map" and "a/m.map" are one path; a bare file
        // name is watched through ".".
        const std::filesystem::path file = map.lexically_normal();
        files_.push_back(Text::fromPath(file));
        folders.insert(Text::fromPath(file.has_parent_path() ? file.parent_path() : std::filesystem::path(".")));
    }
    files_.removeDuplicates();
    for (const QString& folder : folders) {
        // A folder that does not exist is never watched.
        if (QFileInfo(folder).isDir()) watcher_.addPath(folder);
    }
    watchFiles();
}

MapWatcher::~MapWatcher() {
    pending_.stop();
    // Stops the timer and cuts the watcher's signals before the members go, so no event or
    // onChange runs during destruction.
    watcher_.disconnect(this);
}

void MapWatcher::changed() {
    watchFiles();
    // Each event restarts the delay, so a burst gives one call.
    pending_.start();
}

void MapWatcher::watchFiles() {
    // The kernel keeps watching a replaced file's old inode, so each path is watched afresh.
    const QStringList watched = watcher_.files();
    for (const QString& file : files_) {
        if (watched.contains(file)) watcher_.removePath(file);
        // A path that is not a file right now stays unwatched until a later event finds it.
        if (QFileInfo(file).isFile()) watcher_.addPath(file);
    }
}

} // namespace texelforge
