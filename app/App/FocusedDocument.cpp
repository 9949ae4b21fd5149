#include "App/FocusedDocument.h"

#include "Document/DocumentModel.h"
#include "Views/MainWindow.h"

#include <QApplication>

namespace texelforge {

MainWindow* FocusedDocument::windowOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<MainWindow*>(widget)) return window;
    }
    return nullptr;
}

MainWindow* FocusedDocument::activeWindow() {
    if (auto* popup = QApplication::activePopupWidget()) {
        if (auto* window = windowOf(popup)) return window;
    }
    return windowOf(QApplication::activeWindow());
}

FocusedDocument FocusedDocument::current() {
    MainWindow* window = activeWindow();
    return {window ? &window->model() : nullptr};
}

} // namespace texelforge
