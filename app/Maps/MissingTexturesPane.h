#pragma once
// The content area's pane of the missing-textures category: a new MissingTexturesView each time the window
// enters the category (a fresh selection, every section open), dropped when it leaves. The registry of open
// windows is the document window's. Main thread only; throws nothing.

#include "Document/OpenDocuments.h"

#include <QPointer>
#include <QWidget>

namespace texelforge {

class DocumentModel;
class MissingTexturesView;

class MissingTexturesPane : public QWidget {
    Q_OBJECT

public:
    explicit MissingTexturesPane(DocumentModel& model, QWidget* parent = nullptr);

    // The view of this stay in the category; null outside it.
    MissingTexturesView* view() const;

private:
    void categoryChanged();
    OpenDocuments& openDocuments();

    DocumentModel& model_;
    QPointer<MissingTexturesView> view_;
    // Without a document window, as in tests of the column alone: a registry of its own.
    OpenDocuments own_;
};

} // namespace texelforge
