/*
 * Holds other content and forwards its own drag handlers to a DropBehavior, which refuses nothing.
 * It reports whether a takeable drag hovers through targetedChanged rather than drawing. Paste
 * goes through the EditActionTarget hooks.
 */
#include "Transfer/DropTargetView.h"

#include "Document/DocumentModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QVBoxLayout>

namespace texelforge {

DropTargetView::DropTargetView(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content),
      behavior_([this] { return model_.data(); }, [this](bool on) { setTargeted(on); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content_);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool DropTargetView::validateEditAction(EditAction action) const {
    // Valid only while the model lives and can paste what the clipboard holds now.
    return action == EditAction::paste && model_ && model_->canPaste(QApplication::clipboard()->mimeData());
}

void DropTargetView::performEditAction(EditAction action) {
    // Checked again, since the clipboard or the model can change after the menu was validated.
    if (validateEditAction(action)) model_->paste(QApplication::clipboard()->mimeData());
}

void DropTargetView::setTargeted(bool targeted) {
    // Returning early keeps targetedChanged firing only on a real change.
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    emit targetedChanged(targeted);
}

void DropTargetView::dragEnterEvent(QDragEnterEvent* event) {
    behavior_.entered(*event);
}

void DropTargetView::dragMoveEvent(QDragMoveEvent* event) {
    behavior_.updated(*event);
}

void DropTargetView::dragLeaveEvent(QDragLeaveEvent* event) {
    behavior_.exited();
    event->accept();
}

void DropTargetView::dropEvent(QDropEvent* event) {
    behavior_.perform(*event);
}

void DropTargetView::hideEvent(QHideEvent* event) {
    // A pane switched away under a drag gets no leave.
    setTargeted(false);
    QWidget::hideEvent(event);
}

DocumentModel* DropTargetView::model() const {
    return model_;
}

void DropTargetView::setModel(DocumentModel* model) {
    model_ = model;
}

} // namespace texelforge
