/*
 * Decides and carries out the Edit menu's text actions for whatever widget has the focus. Both
 * public functions resolve the widget in one fixed order: a line edit (or the one inside a spin
 * box or editable combo box), then a QTextEdit, then a QPlainTextEdit, then any widget that also
 * derives from EditActionTarget. The first match answers. perform() asks isEnabled() before
 * acting, so it never carries out an action the menu would show as disabled.
 */
#include "Style/StandardEdit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace texelforge::StandardEdit {

namespace {

// A clipboard with no mime data at all counts as holding no text, so Paste stays disabled.
bool clipboardHasText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// The line edit inside a spin box or an editable combo box stands behind its owner's focus.
QLineEdit* lineEdit(QWidget* focus) {
    // A spin box hands over the first QLineEdit among its children, which may be null. A combo box
    // counts only while editable, so a plain drop-down takes no Edit action.
    if (auto* field = qobject_cast<QLineEdit*>(focus)) return field;
    if (qobject_cast<QAbstractSpinBox*>(focus)) return focus->findChild<QLineEdit*>();
    if (auto* box = qobject_cast<QComboBox*>(focus)) return box->isEditable() ? box->lineEdit() : nullptr;
    return nullptr;
}

bool lineEditTakes(const QLineEdit& field, EditAction action) {
    // Cut and copy require Normal echo, so a field that hides its text never puts it on the
    // clipboard, though Delete still clears its selection.
    const bool shown = field.echoMode() == QLineEdit::Normal;
    switch (action) {
    case EditAction::cut:
        return field.hasSelectedText() && shown && !field.isReadOnly();
    case EditAction::copy:
        return field.hasSelectedText() && shown;
    case EditAction::paste:
        return !field.isReadOnly() && clipboardHasText();
    case EditAction::remove:
        return field.hasSelectedText() && !field.isReadOnly();
    case EditAction::selectAll:
        // Select All is offered only when there is text to select.
        return !field.text().isEmpty();
    case EditAction::duplicate:
        // Duplicate is left to EditActionTarget views; text fields never take it.
        return false;
    }
    return false;
}

// perform() calls this only after lineEditTakes agreed, so no branch checks again; each returns
// the field's own void call.
void lineEditDoes(QLineEdit& field, EditAction action) {
    switch (action) {
    case EditAction::cut:
        return field.cut();
    case EditAction::copy:
        return field.copy();
    case EditAction::paste:
        return field.paste();
    case EditAction::remove:
        // del() removes the selection, which remove always has here, since lineEditTakes demands
        // one.
        return field.del();
    case EditAction::selectAll:
        return field.selectAll();
    case EditAction::duplicate:
        return;
    }
}

// QTextEdit and QPlainTextEdit share these members without a common base that has them.
template <typename Edit> bool textEditTakes(const Edit& edit, EditAction action) {
    const bool selected = edit.textCursor().hasSelection();
    switch (action) {
    case EditAction::cut:
    case EditAction::remove:
        return selected && !edit.isReadOnly();
    case EditAction::copy:
        return selected;
    case EditAction::paste:
        // canPaste() lets the widget judge the clipboard's contents itself, unlike the plain-text
        // test used for line edits.
        return !edit.isReadOnly() && edit.canPaste();
    case EditAction::selectAll:
        // An empty document has nothing to select.
        return !edit.document()->isEmpty();
    case EditAction::duplicate:
        return false;
    }
    return false;
}

template <typename Edit> void textEditDoes(Edit& edit, EditAction action) {
    switch (action) {
    case EditAction::cut:
        return edit.cut();
    case EditAction::copy:
        return edit.copy();
    case EditAction::paste:
        return edit.paste();
    case EditAction::remove: {
        // Neither widget has a delete call of its own: the selection is removed through a copy of
        // the cursor, and the copy is set back so the widget's cursor follows the edit.
        QTextCursor cursor = edit.textCursor();
        cursor.removeSelectedText();
        edit.setTextCursor(cursor);
        return;
    }
    case EditAction::selectAll:
        return edit.selectAll();
    case EditAction::duplicate:
        return;
    }
}

} // namespace

// A spin box or combo box is resolved to its inner line edit before anything else, and a widget
// that is both a text edit and an EditActionTarget answers as a text edit.
bool isEnabled(QWidget* focus, EditAction action) {
    if (!focus) return false;
    if (const QLineEdit* field = lineEdit(focus)) return lineEditTakes(*field, action);
    if (const auto* edit = qobject_cast<QTextEdit*>(focus)) return textEditTakes(*edit, action);
    if (const auto* edit = qobject_cast<QPlainTextEdit*>(focus)) return textEditTakes(*edit, action);
    // EditActionTarget is not a QObject, so qobject_cast cannot reach it; dynamic_cast cross-casts
    // from the widget to the interface.
    if (const auto* target = dynamic_cast<EditActionTarget*>(focus))
        return target->validateEditAction(action);
    // Any other focus widget, a button for one, takes no Edit action.
    return false;
}

bool perform(QWidget* focus, EditAction action) {
    // Checking first keeps perform() in step with the menu's enabled state; a refused action
    // leaves the widget untouched and returns false.
    if (!isEnabled(focus, action)) return false;
    if (QLineEdit* field = lineEdit(focus))
        lineEditDoes(*field, action);
    else if (auto* edit = qobject_cast<QTextEdit*>(focus))
        textEditDoes(*edit, action);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        textEditDoes(*plain, action);
    else if (auto* target = dynamic_cast<EditActionTarget*>(focus))
        target->performEditAction(action);
    return true;
}

} // namespace texelforge::StandardEdit
