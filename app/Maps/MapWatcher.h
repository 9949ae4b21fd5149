#pragma once
// Tells a window that one of its connected maps may have changed on disk. It watches each distinct folder
// that holds a map and also each map file, watched afresh after every event: a folder watch misses a file
// rewritten in place, which is how map compilers write, and a file replaced by rename drops out of the
// watch. A burst of events gives one call of `onChange`, `delay` after the last of them. It knows nothing
// of maps or windows; a different set of maps gets a new watcher. Paths that cannot be watched are left
// out. Events and `onChange` run on the thread the watcher was made on (the main thread); nothing runs
// after it is destroyed. Throws nothing.

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace texelforge {

class MapWatcher : public QObject {
    Q_OBJECT

public:
    MapWatcher(const std::vector<std::filesystem::path>& maps, std::chrono::milliseconds delay,
               std::function<void()> onChange, QObject* parent = nullptr);
    ~MapWatcher() override;

    // The folders being watched, each once, in no particular order.
    QStringList folders() const { return watcher_.directories(); }

private:
    void changed();
    void watchFiles();

    QStringList files_;
    std::function<void()> onChange_;
    QFileSystemWatcher watcher_;
    QTimer pending_;
};

} // namespace texelforge
