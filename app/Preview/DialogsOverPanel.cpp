#include "Preview/DialogsOverPanel.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace texelforge {

DialogsOverPanel::DialogsOverPanel(QWidget& panel) : QObject(&panel), panel_(panel) {
    qApp->installEventFilter(this);
}

DialogsOverPanel::~DialogsOverPanel() {
    if (qApp) qApp->removeEventFilter(this);
}

bool DialogsOverPanel::isDialog(const QWidget& window) {
    if (!window.isWindow()) return false;
    const Qt::WindowType type = window.windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

bool DialogsOverPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the dialog reaches the screen, so that the panel has left its level by then.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != &panel_ && isDialog(*widget))
            dialogShown(*widget);
        break;
    case QEvent::Hide:
    case QEvent::Destroy:
        dialogGone(watched);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DialogsOverPanel::dialogShown(QWidget& dialog) {
    if (std::ranges::any_of(dialogs_, [&dialog](const QPointer<QWidget>& shown) { return shown == &dialog; }))
        return;
    dialogs_.emplace_back(&dialog);
    applyLevel();
}

void DialogsOverPanel::dialogGone(QObject* dialog) {
    const auto before = dialogs_.size();
    std::erase_if(dialogs_, [dialog](const QPointer<QWidget>& shown) { return !shown || shown == dialog; });
    if (dialogs_.size() != before) applyLevel();
}

void DialogsOverPanel::applyLevel() {
    const bool onTop = panelStaysOnTop();
    const Qt::WindowFlags flags = panel_.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    // Set on the platform window, which changes the level in place: the widget's own setter would hide
    // the panel and show it again.
    const Qt::WindowFlags changed = onTop ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint;
    panel_.overrideWindowFlags(changed);
    if (QWindow* window = panel_.windowHandle()) window->setFlags(changed);
}

} // namespace texelforge
