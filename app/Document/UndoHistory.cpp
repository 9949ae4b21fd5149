/*
 * Creates the group once, parented to the application object, and adds each window's new stack to
 * it.
 */
#include "Document/UndoHistory.h"

#include <QCoreApplication>

namespace texelforge::UndoHistory {

QUndoGroup& group() {
    static QUndoGroup* const made = new QUndoGroup(QCoreApplication::instance());
    return *made;
}

QUndoStack* makeStack(QObject* window) {
    auto* stack = new QUndoStack(window);
    group().addStack(stack);
    return stack;
}

} // namespace texelforge::UndoHistory
