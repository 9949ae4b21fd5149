#pragma once
// How the menu bar finds the document window it acts on: the active document window publishes its model,
// held weakly, so that a closed window's model is never kept alive by a stale value. Main thread; throws
// nothing.

#include "Document/DocumentModel.h"

#include <QPointer>

class QWidget;

namespace texelforge {

class MainWindow;

struct FocusedDocument {
    QPointer<DocumentModel> model;

    // Equal when neither refers to a live model, or both refer to the same one (identity, not content).
    friend bool operator==(const FocusedDocument& a, const FocusedDocument& b) {
        const DocumentModel* left = a.model.data();
        const DocumentModel* right = b.model.data();
        return left == right;
    }

    // The document window of the active window: itself, or the one a dialog, sheet or menu of it belongs
    // to (found by walking up parentWidget()), or the one the preview panel shows. Null while no document
    // window is active.
    static MainWindow* activeWindow();
    static MainWindow* windowOf(QWidget* widget);
    // What the active document window publishes; empty while none is active.
    static FocusedDocument current();
};

} // namespace texelforge
