/*
 * Undo and redo are mirror images: each hands the model the container to install along with the
 * one it replaces, then asks it to reveal the difference from the one leaving to the one arriving.
 * Undo installs previous over container, and redo installs container over previous.
 */
#include "Document/ContainerReplacement.h"

#include "Document/DocumentModel.h"

#include <QThread>

#include <utility>

namespace texelforge {

ContainerReplacement::ContainerReplacement(DocumentModel* model, ContainerPointer previous,
                                           ContainerPointer container, const QString& actionName)
    : QUndoCommand(actionName), model_(model), previous_(std::move(previous)),
      container_(std::move(container)) {}

void ContainerReplacement::undo() {
    if (!model_) return;
    Q_ASSERT(QThread::currentThread() == model_->thread());
    model_->installContainer(previous_, *container_);
    model_->revealChanges(*container_, *previous_);
}

void ContainerReplacement::redo() {
    // Pushing runs redo() once; the edit is already in place then.
    if (std::exchange(skipsRedo_, false)) return;
    if (!model_) return;
    Q_ASSERT(QThread::currentThread() == model_->thread());
    model_->installContainer(container_, *previous_);
    model_->revealChanges(*previous_, *container_);
}

} // namespace texelforge
