#pragma once
// What the drop targets of a window share: whether a drag hovering over them can be taken (the target does
// not refuse it and the drop reader accepts its data; the answer is kept for the whole drag, whose data
// does not change), showing or hiding the target's highlight, and handing a drop to the reader. Drops
// offer only copying. The target's model is looked up afresh on every drop: a window closed meanwhile
// refuses it. Main thread; throws nothing.

#include <functional>
#include <optional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QMimeData;
class QObject;

namespace texelforge {

class DocumentModel;

class DropBehavior {
public:
    using ModelLookup = std::function<DocumentModel*()>;
    using Highlight = std::function<void(bool)>;
    // Gets the drag's data and its source object (null for a drag from another program).
    using Refusal = std::function<bool(const QMimeData*, const QObject*)>;
    using SourceLookup = std::function<const QObject*(const QDropEvent&)>;

    // By default nothing is refused.
    DropBehavior(ModelLookup targetModel, Highlight setTargeted, Refusal refuses = {});

    // Takes the drag events (enter, move, leave, drop); true for those, false for any other event.
    bool handle(QEvent& event);

    void entered(QDragEnterEvent& event);
    void updated(QDragMoveEvent& event);
    // Left, or ended elsewhere.
    void exited();
    // Hides the highlight, then hands the drop to the reader; true when it was taken.
    bool perform(QDropEvent& event);

    // The drag's source object, QDropEvent::source() unless a test says otherwise: only a real drag has
    // one.
    static const QObject* source(const QDropEvent& event);
    static void setSourceLookupForTesting(SourceLookup lookup);

private:
    bool canTake(const QDropEvent& event);

    ModelLookup targetModel_;
    Highlight setTargeted_;
    Refusal refuses_;
    // The answer for the drag over the target now.
    std::optional<bool> takeable_;
};

} // namespace texelforge
