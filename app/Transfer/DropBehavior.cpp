/*
 * Answers drag events for a drop area and hands accepted drops to DropReader for the model that
 * the lookup returns. handle routes the four drag event types to entered, updated, exited and
 * perform. The takeable answer is worked out once for each drag and cached until a new drag
 * enters, the drag leaves or the drop happens. The highlight callback gets the answer on enter and
 * false on leave and on drop.
 */
#include "Transfer/DropBehavior.h"

#include "Document/DocumentModel.h"
#include "Transfer/DropReader.h"

#include <QDropEvent>
#include <QEvent>

namespace texelforge {

namespace {

// One lookup for the whole process, empty until a test sets one; while it is empty, source() uses
// the event's own source.
DropBehavior::SourceLookup& sourceLookup() {
    static DropBehavior::SourceLookup lookup;
    return lookup;
}

// Copying is the only operation a drop offers.
void answer(QDragMoveEvent& event, bool takeable) {
    if (takeable) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
}

} // namespace

DropBehavior::DropBehavior(ModelLookup targetModel, Highlight setTargeted, Refusal refuses)
    : targetModel_(std::move(targetModel)), setTargeted_(std::move(setTargeted)),
      refuses_(std::move(refuses)) {}

const QObject* DropBehavior::source(const QDropEvent& event) {
    return sourceLookup() ? sourceLookup()(event) : event.source();
}

void DropBehavior::setSourceLookupForTesting(SourceLookup lookup) {
    sourceLookup() = std::move(lookup);
}

// Returns true only for the four drag types, so the caller can pass every other event on.
bool DropBehavior::handle(QEvent& event) {
    switch (event.type()) {
    case QEvent::DragEnter:
        entered(static_cast<QDragEnterEvent&>(event));
        return true;
    case QEvent::DragMove:
        updated(static_cast<QDragMoveEvent&>(event));
        return true;
    case QEvent::DragLeave:
        exited();
        event.accept();
        return true;
    case QEvent::Drop:
        perform(static_cast<QDropEvent&>(event));
        return true;
    default:
        return false;
    }
}

bool DropBehavior::canTake(const QDropEvent& event) {
    // Only the first check of a drag does the work: the drag must offer a copy, the refusal
    // callback, if there is one, must not refuse the data and its source, and DropReader must be
    // able to read the data.
    if (!takeable_) {
        const QMimeData* data = event.mimeData();
        takeable_ = event.possibleActions().testFlag(Qt::CopyAction) &&
                    !(refuses_ && refuses_(data, source(event))) && DropReader::canAccept(data);
    }
    return *takeable_;
}

void DropBehavior::entered(QDragEnterEvent& event) {
    // A new drag: its data may differ from the last one's.
    takeable_.reset();
    const bool takeable = canTake(event);
    if (setTargeted_) setTargeted_(takeable);
    answer(event, takeable);
}

void DropBehavior::updated(QDragMoveEvent& event) {
    answer(event, canTake(event));
}

void DropBehavior::exited() {
    takeable_.reset();
    if (setTargeted_) setTargeted_(false);
}

bool DropBehavior::perform(QDropEvent& event) {
    // The highlight goes off whether or not the drop is taken.
    if (setTargeted_) setTargeted_(false);
    const bool takeable = canTake(event);
    // The cached answer is cleared after it is read, so the next drag is checked afresh.
    takeable_.reset();
    DocumentModel* model = targetModel_ ? targetModel_() : nullptr;
    // With no model, or when DropReader declines, the drop is ignored.
    const bool taken = takeable && model && DropReader::handle(event.mimeData(), source(event), *model);
    if (taken) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
    return taken;
}

} // namespace texelforge
