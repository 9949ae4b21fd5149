/*
 * Shows the export flows' dialogs, either window-modal on a parent window or application-wide when
 * none is given, and builds plain warning alerts for the caller to show.
 */
#include "Style/WindowModal.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace texelforge::WindowModal {

void present(QDialog& dialog, QWidget* window) {
    if (window) return dialog.open();
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
}

QMessageBox* makeAlert(QWidget* window, const QString& text, const QString& informativeText) {
    auto* alert = new QMessageBox(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(QGuiApplication::applicationDisplayName());
    // Plain text makes the message show literally, even when it contains characters that look like
    // markup.
    alert->setTextFormat(Qt::PlainText);
    alert->setText(text);
    alert->setInformativeText(informativeText);
    alert->setStandardButtons(QMessageBox::Ok);
    return alert;
}

} // namespace texelforge::WindowModal
