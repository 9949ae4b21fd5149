#pragma once
// One edit of a window's textures in its undo stack: the container to go back to and the one the edit
// installed, under the edit's action name. The model has installed the new container before it pushes the
// step, so the stack's first redo() does nothing; undo and redo install the other container and reveal
// what came back, and never push a step themselves. A step whose model is gone does nothing. Main thread
// only; throws nothing.

#include "RADIdu/Model/TextureContainer.h"

#include <QPointer>
#include <QString>
#include <QUndoCommand>

namespace texelforge {

class DocumentModel;

class ContainerReplacement : public QUndoCommand {
public:
    ContainerReplacement(DocumentModel* model, radidu::TextureContainer previous,
                         radidu::TextureContainer container, const QString& actionName);

    void undo() override;
    void redo() override;

private:
    QPointer<DocumentModel> model_;
    radidu::TextureContainer previous_;
    radidu::TextureContainer container_;
    bool skipsRedo_ = true;
};

} // namespace texelforge
