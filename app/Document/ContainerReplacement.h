#pragma once
// One edit of a window's textures in its undo stack: the container to go back to and the one the edit
// installed, under the edit's action name. Both are the window's own values, shared with it and with the
// steps beside it, never copies. The model has installed the new container before it pushes the step, so
// the stack's first redo() does nothing; undo and redo install the other container and reveal what came
// back, and never push a step themselves. A step whose model is gone does nothing. Main thread only;
// throws nothing.

#include "RADIdu/Model/TextureContainer.h"

#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include <memory>

namespace texelforge {

class DocumentModel;

class ContainerReplacement : public QUndoCommand {
public:
    using ContainerPointer = std::shared_ptr<const radidu::TextureContainer>;

    // Precondition: neither is null.
    ContainerReplacement(DocumentModel* model, ContainerPointer previous, ContainerPointer container,
                         const QString& actionName);

    void undo() override;
    void redo() override;

    const ContainerPointer& previous() const { return previous_; }
    const ContainerPointer& container() const { return container_; }

private:
    QPointer<DocumentModel> model_;
    ContainerPointer previous_;
    ContainerPointer container_;
    bool skipsRedo_ = true;
};

} // namespace texelforge
