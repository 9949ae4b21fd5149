/*
 * Watches a path and its folder, and collapses bursts of events with a single-shot timer. Each
 * event watches the path afresh and restarts the timer; when the timer fires, the path is watched
 * afresh once more and onChange runs once.
 */
#include "Document/FileWatcher.h"

#include "Platform/Text.h"

#include <QFileInfo>

namespace texelforge {

FileWatcher::FileWatcher(std::filesystem::path url, std::chrono::milliseconds delay,
                         std::function<void()> onChange, QObject* parent)
    : QObject(parent), url_(std::move(url)), filePath_(Text::fromPath(url_)),
      folderPath_(Text::fromPath(url_.has_parent_path() ? url_.parent_path() : std::filesystem::path("."))),
      onChange_(std::move(onChange)) {
    pending_.setSingleShot(true);
    pending_.setInterval(delay);
    connect(&pending_, &QTimer::timeout, this, [this] {
        watchFile();
        if (onChange_) onChange_();
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatcher::changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatcher::changed);
    // The folder is watched as well, so a file created again after a delete or rename still raises
    // events.
    if (QFileInfo(folderPath_).isDir()) watcher_.addPath(folderPath_);
    watchFile();
}

FileWatcher::~FileWatcher() {
    pending_.stop();
    // Disconnecting means no queued signal reaches this object while it is being torn down.
    watcher_.disconnect(this);
}

void FileWatcher::changed() {
    watchFile();
    pending_.start();
}

void FileWatcher::watchFile() {
    if (watcher_.files().contains(filePath_)) watcher_.removePath(filePath_);
    if (QFileInfo::exists(filePath_)) watcher_.addPath(filePath_);
}

} // namespace texelforge
