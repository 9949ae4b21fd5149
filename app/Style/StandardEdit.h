#pragma once
// The Edit menu's Cut, Copy, Paste, Delete and Select All act on the focus widget: a text field does its
// own, and a view that implements EditActionTarget (the browsers) does what it means by them. Whatever
// else has the focus takes none of them. Main thread; throws nothing.

class QWidget;

namespace texelforge {

enum class EditAction { cut, copy, paste, remove, duplicate, selectAll };

class EditActionTarget {
public:
    virtual ~EditActionTarget() = default;

    virtual bool validateEditAction(EditAction action) const = 0;
    virtual void performEditAction(EditAction action) = 0;
};

namespace StandardEdit {

// Whether the widget takes the action now.
bool isEnabled(QWidget* focus, EditAction action);
// Carries the action out when the widget takes it now; tells whether it did.
bool perform(QWidget* focus, EditAction action);

} // namespace StandardEdit

} // namespace texelforge
