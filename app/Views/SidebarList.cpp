#include "Views/SidebarList.h"

namespace texelforge {

SidebarList::SidebarList(Choosable choosable, QWidget* parent)
    : QTreeView(parent), choosable_(std::move(choosable)) {}

QModelIndex SidebarList::choosableFrom(QModelIndex start, bool downwards) const {
    for (QModelIndex index = start; index.isValid(); index = downwards ? indexBelow(index) : indexAbove(index)) {
        if (choosable_(index)) return index;
    }
    return {};
}

QModelIndex SidebarList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const QModelIndex moved = QTreeView::moveCursor(action, modifiers);
    if (!moved.isValid() || choosable_(moved)) return moved;
    const bool stays = current.isValid() && choosable_(current);
    bool downwards = true;
    switch (action) {
    case MoveDown:
    case MoveNext:
    case MovePageDown:
    case MoveHome:
        break;
    case MoveUp:
    case MovePrevious:
    case MovePageUp:
    case MoveEnd:
        downwards = false;
        break;
    default:
        // Left and Right would climb to a section's header: the place stays.
        return stays ? current : choosableFrom(moved, true);
    }
    // Past the rows that cannot be chosen, on in the same direction; with none left that way, the place
    // stays where it is.
    if (const QModelIndex found = choosableFrom(moved, downwards); found.isValid()) return found;
    return stays ? current : choosableFrom(moved, !downwards);
}

} // namespace texelforge
