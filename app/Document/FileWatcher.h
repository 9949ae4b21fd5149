#pragma once
// Tells a document window that its file may have changed on disk: written by another program, replaced by
// an atomic save (its own or someone else's), renamed or deleted. Watches the file and its folder; once
// events have been quiet for `delay`, watches whatever file now stands at the path and calls `onChange`
// once. It never looks at the contents: deciding what changed is the model's job. Events and `onChange`
// run on the thread the watcher was made on; nothing runs after the watcher is destroyed. Throws nothing.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>

namespace texelforge {

class FileWatcher : public QObject {
    Q_OBJECT

public:
    FileWatcher(std::filesystem::path url, std::chrono::milliseconds delay, std::function<void()> onChange,
                QObject* parent = nullptr);
    ~FileWatcher() override;

    const std::filesystem::path& url() const { return url_; }

private:
    void changed();
    // The kernel keeps watching the old file after a replace by rename, so the path is watched afresh.
    void watchFile();

    std::filesystem::path url_;
    QString filePath_;
    QString folderPath_;
    std::function<void()> onChange_;
    QFileSystemWatcher watcher_;
    QTimer pending_;
};

} // namespace texelforge
