#pragma once
// The undo history of the document windows: one stack per window, all in one application-wide group whose
// active stack (the focused window's) the Edit menu's Undo and Redo act on. Main thread; throws nothing.

#include <QObject>
#include <QUndoGroup>
#include <QUndoStack>

namespace texelforge::UndoHistory {

// Made on first use, owned by the application object.
QUndoGroup& group();
// A window's stack, owned by `window` and already in the group; it leaves the group when it goes.
QUndoStack* makeStack(QObject* window);

} // namespace texelforge::UndoHistory
