#include "Style/MenuBarFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace texelforge {

void MenuBarFocus::keepSelections() {
    static MenuBarFocus* installed = nullptr;
    if (installed || !qApp) return;
    installed = new MenuBarFocus(qApp);
    qApp->installEventFilter(installed);
}

bool MenuBarFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut) return false;
    auto* focusOut = static_cast<QFocusEvent*>(event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || focusOut->reason() != Qt::MenuBarFocusReason) return false;
    // The line edit keeps its selection for a popup: the menu bar's menus are one.
    QFocusEvent asPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(edit, &asPopup);
    return true;
}

} // namespace texelforge
