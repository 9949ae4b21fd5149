/*
 * Shows a file selected in the desktop's file manager. A function set for tests takes every call;
 * otherwise the session bus is asked through the FileManager1 ShowItems call without waiting.
 * Where there is no bus, or the call ends in an error, the file's folder opens instead, with
 * nothing selected.
 */
#include "Platform/FileManager.h"

#include "Platform/Text.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

namespace texelforge::FileManager {

namespace {

// The test replacement, kept for the process's lifetime; empty means the desktop is used.
std::function<void(const std::filesystem::path&)>& replacement() {
    static std::function<void(const std::filesystem::path&)> function;
    return function;
}

void openFolder(const std::filesystem::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Text::fromPath(file.parent_path())));
}

} // namespace

void show(const std::filesystem::path& file) {
    if (replacement()) return replacement()(file);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return openFolder(file);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URLs and a startup id, left empty here.
    call << QStringList{QUrl::fromLocalFile(Text::fromPath(file)).toString(QUrl::FullyEncoded)} << QString();
    // Asked without waiting: a file manager that isn't there answers with an error, and the folder opens.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, file] {
        // Deleted later, not at once: the watcher is still emitting this signal.
        watcher->deleteLater();
        if (watcher->isError()) openFolder(file);
    });
}

void setShowForTesting(std::function<void(const std::filesystem::path&)> show) {
    replacement() = std::move(show);
}

} // namespace texelforge::FileManager
