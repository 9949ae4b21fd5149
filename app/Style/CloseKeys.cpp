/*
 * install() adds an event filter for the window's own key presses, closing it on a bare Escape,
 * and a window-wide Ctrl+W shortcut. Both objects are children of the window, so they go with it.
 */
#include "Style/CloseKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace texelforge {

CloseKeys::CloseKeys(QWidget& window) : QObject(&window), window_(window) {}

void CloseKeys::install(QWidget& window) {
    auto* keys = new CloseKeys(window);
    // A key press that no widget of the window accepted comes up to the window itself.
    window.installEventFilter(keys);
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &window);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, &window, &QWidget::close);
}

bool CloseKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The keypad flag is masked out, so Escape on a keypad counts, while Shift+Escape does
        // not.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            window_.close();
            // Returning true consumes the key press so nothing else acts on it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace texelforge
