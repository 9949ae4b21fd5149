/*
 * A save-mode QFileDialog that, for folder outputs, catches Accept when the name field holds an
 * existing folder without a trailing "/". It closes the dialog with that folder as the choice
 * instead of letting QFileDialog open it. `chosen` returns that folder, or the first selected
 * file, only after acceptance.
 */
#include "ContactSheet/ContactSheetSavePanel.h"

#include "Views/TypedPath.h"

#include <QFileInfo>

namespace texelforge {

ContactSheetSavePanel::ContactSheetSavePanel(bool folders, QWidget* parent)
    : QFileDialog(parent), folders_(folders) {
    setObjectName(QStringLiteral("contactSheetSavePanel"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

void ContactSheetSavePanel::accept() {
    // Cleared on every Accept, so a folder from an earlier attempt never lingers.
    typedFolder_.clear();
    const QString typed = TypedPath::path(*this);
    if (folders_ && !typed.isEmpty() && !TypedPath::text(*this).trimmed().endsWith(QLatin1Char('/')) &&
        QFileInfo(typed).isDir()) {
        typedFolder_ = typed;
        // QDialog's accept skips QFileDialog's own handling, which would navigate into the folder.
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

QString ContactSheetSavePanel::chosen() const {
    if (result() != QDialog::Accepted) return {};
    if (!typedFolder_.isEmpty()) return typedFolder_;
    // `value(0)` gives an empty string when nothing is selected.
    return selectedFiles().value(0);
}

} // namespace texelforge
