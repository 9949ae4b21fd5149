#pragma once
// The models of the open document windows, in the order their windows came on screen, so that one window
// can reach the others (backgrounds for the preview panel, textures for the map comparison, the actions'
// question whether a file is open). Holds the models weakly: a window that goes away without unregistering
// leaves an entry that is skipped and dropped at the next change. Main thread only; throws nothing.

#include <QObject>
#include <QPointer>

#include <vector>

namespace texelforge {

class DocumentModel;

class OpenDocuments : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The live registered models, in registration order.
    std::vector<DocumentModel*> models() const;
    // Adds the model unless it is registered already.
    void registerModel(DocumentModel& model);
    void unregisterModel(DocumentModel& model);
    // `models()` without this one.
    std::vector<DocumentModel*> others(const DocumentModel& than) const;

signals:
    void entriesChanged();

private:
    std::vector<QPointer<DocumentModel>> entries_;
};

} // namespace texelforge
