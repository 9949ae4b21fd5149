/*
 * Stores the recent list as one settings value and keeps no copy. paths() parses it leniently on
 * each call, and add and remove read it through paths(), edit it and write every entry back. Any
 * change to that key in the store, from this object or another, is forwarded as changed().
 */
#include "Document/RecentDocuments.h"

#include "Platform/Text.h"
#include "Support/AppSettings.h"
#include "Support/SettingsStore.h"

#include <QStringList>

#include <algorithm>

namespace texelforge {

namespace {

// Makes a relative path absolute against the current directory and normalises it, so the same file
// named two ways matches one stored entry.
std::filesystem::path normalised(const std::filesystem::path& file) {
    std::error_code ignored;
    const auto absolute = file.is_absolute() ? file : std::filesystem::absolute(file, ignored);
    return absolute.lexically_normal();
}

} // namespace

RecentDocuments::RecentDocuments(SettingsStore& store, QObject* parent) : QObject(parent), store_(store) {
    connect(&store_, &SettingsStore::valueChanged, this, [this](const QString& changedKey) {
        if (changedKey == key) emit changed();
    });
}

RecentDocuments& RecentDocuments::shared() {
    static auto* const list = new RecentDocuments(AppSettings::store());
    return *list;
}

std::vector<std::filesystem::path> RecentDocuments::paths() const {
    std::vector<std::filesystem::path> paths;
    const QVariant stored = store_.value(key);
    // Accepts a list or a single string; any other stored type reads as an empty list.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList &&
        stored.typeId() != QMetaType::QString)
        return paths;
    for (const auto& text : stored.toStringList()) {
        if (paths.size() == maxCount) break;
        // Empty entries, entries with a NUL, relative paths and repeats after normalising are
        // skipped, and the cap of maxCount counts only accepted paths.
        if (text.isEmpty() || text.contains(QChar(u'\0'))) continue;
        const auto path = Text::toPath(text).lexically_normal();
        if (!path.is_absolute() || std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
        paths.push_back(path);
    }
    return paths;
}

void RecentDocuments::add(const std::filesystem::path& file) {
    const auto path = normalised(file);
    auto paths = this->paths();
    // An earlier copy is dropped so that the file appears once, at the front.
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    if (paths.size() > maxCount) paths.resize(maxCount);
    write(paths);
}

void RecentDocuments::remove(const std::filesystem::path& file) {
    auto paths = this->paths();
    if (std::erase(paths, normalised(file)) > 0) write(paths);
}

void RecentDocuments::clear() {
    store_.remove(key);
}

void RecentDocuments::write(const std::vector<std::filesystem::path>& paths) {
    QStringList list;
    for (const auto& path : paths)
        list.append(Text::fromPath(path));
    store_.setValue(key, list);
}

} // namespace texelforge
