/*
 * Builds a drop area around a document window's content and binds it to that window's model.
 * Whenever the area starts or stops being targeted, it passes this to an optional callback.
 */
#include "Transfer/DocumentDropTarget.h"

#include "Transfer/DropTargetView.h"

namespace texelforge::DocumentDropTarget {

DropTargetView* make(DocumentModel& model, QWidget* content, std::function<void(bool)> isTargeted,
                     QWidget* parent) {
    auto* target = new DropTargetView(content, parent);
    target->setObjectName(QStringLiteral("documentDropTarget"));
    target->setModel(&model);
    // With no callback nothing is connected; with one, the connection uses the content as its
    // context, so it ends when the content is deleted.
    if (isTargeted)
        QObject::connect(target, &DropTargetView::targetedChanged, content,
                         [isTargeted = std::move(isTargeted)](bool on) { isTargeted(on); });
    return target;
}

} // namespace texelforge::DocumentDropTarget
