#include "Preview/DialogsOverPanel.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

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

bool DialogsOverPanel::wasCancelled(const QWidget& dialog) {
    if (const auto* box = qobject_cast<const QMessageBox*>(&dialog)) {
        QAbstractButton* clicked = box->clickedButton();
        return !clicked || box->buttonRole(clicked) == QMessageBox::RejectRole;
    }
    const auto* asked = qobject_cast<const QDialog*>(&dialog);
    return asked && asked->result() == QDialog::Rejected;
}

bool DialogsOverPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the dialog reaches the screen, so that the panel has left its level by then.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != &panel_ && isDialog(*widget))
            dialogShown(*widget);
        break;
    case QEvent::Hide:
        dialogGone(watched, true);
        break;
    case QEvent::Destroy:
        dialogGone(watched, false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DialogsOverPanel::dialogShown(QWidget& dialog) {
    if (std::ranges::any_of(dialogs_, [&dialog](const QPointer<QWidget>& shown) { return shown == &dialog; }))
        return;
    // Shown before it is active: the active window is the one it was opened from.
    if (dialogs_.empty()) openedFromPanel_ = QApplication::activeWindow() == &panel_;
    dialogs_.emplace_back(&dialog);
    applyLevel();
}

void DialogsOverPanel::dialogGone(QObject* dialog, bool hidden) {
    const auto before = dialogs_.size();
    std::erase_if(dialogs_, [dialog](const QPointer<QWidget>& shown) { return !shown || shown == dialog; });
    if (dialogs_.size() == before) return;
    applyLevel();
    if (!dialogs_.empty()) return;
    const bool fromPanel = std::exchange(openedFromPanel_, false);
    if (fromPanel && hidden && wasCancelled(*static_cast<QWidget*>(dialog))) emit cancelledFromPanel();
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
