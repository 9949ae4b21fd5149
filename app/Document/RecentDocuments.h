#pragma once
// The files opened or saved as lately, newest first, for File ▸ Open Recent: at most ten absolute paths,
// kept as a list under the settings key "recentDocuments". A stored value that was damaged or written by
// hand reads as the paths in it that make sense. Main thread. Throws nothing.

#include <QObject>
#include <QString>

#include <filesystem>
#include <vector>

namespace texelforge {

class SettingsStore;

class RecentDocuments : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t maxCount = 10;
    static inline const QString key = QStringLiteral("recentDocuments");

    explicit RecentDocuments(SettingsStore& store, QObject* parent = nullptr);

    // The application's list, over AppSettings::store().
    static RecentDocuments& shared();

    std::vector<std::filesystem::path> paths() const;
    // Puts the file first (moving it up when listed already), dropping the oldest past ten.
    void add(const std::filesystem::path& file);
    void remove(const std::filesystem::path& file);
    // "Clear Menu".
    void clear();

signals:
    // The list changed, here or through another list over the same store.
    void changed();

private:
    void write(const std::vector<std::filesystem::path>& paths);

    SettingsStore& store_;
};

} // namespace texelforge
