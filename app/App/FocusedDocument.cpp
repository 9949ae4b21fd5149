/*
 * Finds the document window behind whatever widget is active, so the menu bar knows which model to
 * act on. windowOf() walks up the parent widgets to a MainWindow, and turns a preview panel into
 * the document window its controller names.
 */
#include "App/FocusedDocument.h"

#include "Document/DocumentModel.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookPanel.h"
#include "Views/MainWindow.h"

#include <QApplication>

namespace texelforge {

MainWindow* FocusedDocument::windowOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<MainWindow*>(widget)) return window;
        // The preview panel floats over the document window it shows, and belongs to it.
        if (auto* panel = qobject_cast<QuickLookPanel*>(widget))
            return panel->controller() ? windowOf(panel->controller()->documentWindow()) : nullptr;
    }
    return nullptr;
}

MainWindow* FocusedDocument::activeWindow() {
    // An open popup is checked first; if it leads to no document window, the application's active
    // window is used instead.
    if (auto* popup = QApplication::activePopupWidget()) {
        if (auto* window = windowOf(popup)) return window;
    }
    return windowOf(QApplication::activeWindow());
}

FocusedDocument FocusedDocument::current() {
    MainWindow* window = activeWindow();
    // The model is held in a QPointer, which is empty when no document window is active.
    return {window ? &window->model() : nullptr};
}

} // namespace texelforge
