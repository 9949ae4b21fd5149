/*
 * Finds the dialog's name field by its object name; when there is none, text is empty and clear
 * does nothing.
 */
#include "Views/TypedPath.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace texelforge::TypedPath {

namespace {

QLineEdit* field(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

} // namespace

QString text(const QFileDialog& dialog) {
    const QLineEdit* typed = field(dialog);
    return typed ? typed->text() : QString();
}

void clear(QFileDialog& dialog) {
    if (QLineEdit* typed = field(dialog)) typed->clear();
}

QString path(const QFileDialog& dialog) {
    QString typed = text(dialog).trimmed();
    // Several names are typed in quotes: "a.png" "b.png".
    if (typed.isEmpty() || typed.count(QLatin1Char('"')) > 2) return {};
    if (typed.size() > 1 && typed.startsWith(QLatin1Char('"')) && typed.endsWith(QLatin1Char('"')))
        typed = typed.mid(1, typed.size() - 2);
    // Only a lone ~ or a leading ~/ expands; ~name is left as typed.
    if (typed == QLatin1String("~"))
        typed = QDir::homePath();
    else if (typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    // Relative names resolve against the folder shown: in /home/u/wads, ../x.wad gives
    // /home/u/x.wad; an absolute name is kept.
    return QDir::cleanPath(dialog.directory().absoluteFilePath(typed));
}

} // namespace texelforge::TypedPath
