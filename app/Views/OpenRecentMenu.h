#pragma once
// File ▸ Open Recent: the recent files, newest first, then "Clear Menu". Kept up to date with the list,
// so that every window's menu shows the same files. Choosing a file asks for it to be opened; whoever
// opens it drops it from the list when it is gone. Main thread. Throws nothing.

#include <QMenu>

#include <filesystem>

namespace texelforge {

class RecentDocuments;

class OpenRecentMenu : public QMenu {
    Q_OBJECT

public:
    explicit OpenRecentMenu(RecentDocuments& recent, QWidget* parent = nullptr);

    QAction* clearAction() const { return clear_; }

signals:
    void openRequested(const std::filesystem::path& file);

private:
    void rebuild();

    RecentDocuments& recent_;
    QAction* clear_;
};

} // namespace texelforge
