#pragma once
// The sidebar's list: a tree of section headers over their rows in which the keyboard moves between the
// rows that can be chosen only (the categories), passing over headers, map rows and buttons. Main thread
// only; throws nothing.

#include <QTreeView>

#include <functional>

namespace texelforge {

class SidebarList : public QTreeView {
    Q_OBJECT

public:
    // Tells whether a row can hold the keyboard's place.
    using Choosable = std::function<bool(const QModelIndex&)>;

    explicit SidebarList(Choosable choosable, QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // From `start` on, in the direction, the first row that can be chosen, `start` included; invalid
    // when there is none.
    QModelIndex choosableFrom(QModelIndex start, bool downwards) const;

    Choosable choosable_;
};

} // namespace texelforge
