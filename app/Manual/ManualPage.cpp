/*
 * Maps each manual page to its raw value, its translated title and its HTML file, and finds the
 * folder that holds those files. fromRawValue inverts rawValue by trying each page in `all`.
 * url(folder) builds "<raw value>.html" and returns it only when that is a regular file. url()
 * chains folder(), findFolder and url(folder), and findFolder tries the installed location before
 * the build-tree one.
 */
#include "Manual/ManualPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace texelforge {

QString ManualPage::rawValue() const {
    switch (value_) {
    case manual:
        return QStringLiteral("index");
    case releaseNotes:
        return QStringLiteral("release-notes");
    case licenses:
        return QStringLiteral("licenses");
    }
    // Reached only when value_ holds no enumerator, since each of the three cases returns.
    return {};
}

std::optional<ManualPage> ManualPage::fromRawValue(const QString& rawValue) {
    // Tries each page in turn: "release-notes" matches releaseNotes on the second try, and "Index"
    // matches nothing because QString comparison is case-sensitive.
    for (const Value value : all) {
        if (ManualPage(value).rawValue() == rawValue) return ManualPage(value);
    }
    return std::nullopt;
}

QString ManualPage::title() const {
    switch (value_) {
    case manual:
        return QCoreApplication::translate("ManualPage", "Texelforge Manual");
    case releaseNotes:
        //: Window title and Help menu item
        return QCoreApplication::translate("ManualPage", "Release Notes");
    case licenses:
        //: Window title of the licenses and credits page, and Help menu item
        return QCoreApplication::translate("ManualPage", "Licenses & Acknowledgements");
    }
    return {};
}

std::optional<QUrl> ManualPage::url(const QString& folder) const {
    const QFileInfo file(QDir(folder).filePath(rawValue() + QStringLiteral(".html")));
    if (!file.isFile()) return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

std::optional<QUrl> ManualPage::url() const {
    const auto found = folder();
    if (!found) return std::nullopt;
    return url(*found);
}

std::optional<QString> ManualPage::findFolder(const QString& programFolder) {
    const QDir program(programFolder);
    for (const QString& candidate : {program.filePath(QStringLiteral("../share/texelforge/Manual")),
                                     program.filePath(QStringLiteral("Manual"))}) {
        // cleanPath folds the "..", so the installed folder comes back without the program
        // folder's own name in it.
        if (QFileInfo(candidate).isDir()) return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return std::nullopt;
}

std::optional<QString> ManualPage::folder() {
    return findFolder(QCoreApplication::applicationDirPath());
}

} // namespace texelforge
