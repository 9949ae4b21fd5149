#pragma once
// How the export flows show their panels and alerts: window-modal on the window they belong to, or
// application-modal when there is none (open() alone would make a dialog without a parent modal to
// nothing). Main thread only; throws nothing.

class QDialog;
class QMessageBox;
class QString;
class QWidget;

namespace texelforge::WindowModal {

void present(QDialog& dialog, QWidget* window);

// A warning with a message, an informative text and only an OK button, deleted once closed; not yet shown.
QMessageBox* makeAlert(QWidget* window, const QString& text, const QString& informativeText);

} // namespace texelforge::WindowModal
