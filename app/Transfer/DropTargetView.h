#pragma once
// A drop area of a window around other content (the empty state of a WAD without textures): the content
// fills it, and the drag events that reach it through the content go to the drop behaviour. It draws no
// highlight itself: `targetedChanged` tells the content when to draw its own. It refuses no drag. It takes
// the keyboard on a click, and Paste from the Edit menu pastes into the model as a drop would. The model is
// held weakly. Main thread; throws nothing.

#include "Style/StandardEdit.h"
#include "Transfer/DropBehavior.h"

#include <QPointer>
#include <QWidget>

namespace texelforge {

class DocumentModel;

class DropTargetView : public QWidget, public EditActionTarget {
    Q_OBJECT

public:
    // Takes `content` as its child, pinned to its edges.
    explicit DropTargetView(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    DocumentModel* model() const;
    void setModel(DocumentModel* model);
    bool isTargeted() const { return targeted_; }
    DropBehavior& behavior() { return behavior_; }

    // EditActionTarget: Paste only.
    bool validateEditAction(EditAction action) const override;
    void performEditAction(EditAction action) override;

signals:
    // Only on a change.
    void targetedChanged(bool targeted);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setTargeted(bool targeted);

    QWidget* content_;
    QPointer<DocumentModel> model_;
    bool targeted_ = false;
    DropBehavior behavior_;
};

} // namespace texelforge
