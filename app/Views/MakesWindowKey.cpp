#include "Views/MakesWindowKey.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace texelforge {

MakesWindowKey::MakesWindowKey(std::function<void()> onKey, QWidget* parent)
    : QWidget(parent), onKey_(std::move(onKey)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0);
    // A widget made with its parent is told of no parent change.
    if (parent) movedToWindow();
}

bool MakesWindowKey::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) movedToWindow();
    return handled;
}

void MakesWindowKey::movedToWindow() {
    if (!parentWidget()) return;
    QPointer<QWidget> window = this->window();
    // After the current pass, once the window is on screen.
    QTimer::singleShot(0, window, [window, action = onKey_] {
        if (!window) return;
        window->activateWindow();
        if (action) action();
    });
}

} // namespace texelforge
