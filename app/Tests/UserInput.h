#pragma once
// Drives windows the way a person does: a window shown and made the active one, the focus given by a click,
// keys sent to whatever holds the focus, menus opened from the keyboard, and dialogs answered by typing into
// them and pressing their own buttons. Never an inner widget the program itself would not route to.

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>

namespace texelforge::test {

// Shows the window, raises it and makes it the active one; false when it never becomes active.
inline bool showActive(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// Drags the splitter's handle in front of the column by `dx` points, as a person moves a column's edge.
inline void dragHandle(QSplitter& splitter, int column, int dx) {
    QSplitterHandle* handle = splitter.handle(column);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(dx, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

// Drags the scroll bar's thumb with the mouse, in one move, to `place` along its track (0 its start, 1 its
// end), as a person jumps far through a long view.
inline void dragThumb(QScrollBar& bar, double place) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    const QStyle& style = *bar.style();
    const QRect thumb = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    const QRect groove =
        style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
    const QPoint start = thumb.center();
    // Past the track's ends for its start and its end, as a hand overshoots; the thumb stays in the track.
    const auto along = [&](int from, int length, int thumbLength) {
        if (place <= 0) return from - length;
        if (place >= 1) return from + 2 * length;
        return from + qRound(place * (length - thumbLength)) + thumbLength / 2;
    };
    QPoint end = start;
    if (bar.orientation() == Qt::Vertical)
        end.setY(along(groove.top(), groove.height(), thumb.height()));
    else
        end.setX(along(groove.left(), groove.width(), thumb.width()));
    QTest::mousePress(&bar, Qt::LeftButton, {}, start);
    QTest::mouseMove(&bar, end);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, end);
}

// Clicks the widget at `at` (its middle by default), giving it the focus as a person's click does.
inline void click(QWidget& widget, QPoint at = {}, Qt::KeyboardModifiers modifiers = {}) {
    if (at.isNull()) at = widget.rect().center();
    QWidget* window = widget.window();
    // A popup is never the active window: it is clicked where it is.
    if (window && window->windowType() != Qt::Popup && !window->isActiveWindow()) showActive(*window);
    // The press goes through the application, which gives the focus by the widgets' focus policies.
    QTest::mouseClick(&widget, Qt::LeftButton, modifiers, at);
}

// Turns the mouse wheel over the widget at `at` (its middle by default) by `notches`, down or, with
// `sideways`, to the right for positive ones, as a person scrolls.
inline void wheel(QWidget& widget, int notches, bool sideways = false, QPoint at = {}) {
    if (at.isNull()) at = widget.rect().center();
    const QPoint turn = sideways ? QPoint(-120 * notches, 0) : QPoint(0, -120 * notches);
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), turn, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

// Clicks the widget at `at` with the right button (its middle by default), and asks for its context menu as
// the platform does for that click.
inline void contextClick(QWidget& widget, QPoint at = {}) {
    if (at.isNull()) at = widget.rect().center();
    QWidget* window = widget.window();
    if (window && !window->isActiveWindow()) showActive(*window);
    QTest::mousePress(&widget, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &request);
    QTest::mouseRelease(&widget, Qt::RightButton, {}, at);
}

// What receives a key now, as the application routes it: an open popup's focus widget, else the popup
// itself; the focus widget; else the active window.
inline QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    // Without a window manager a closed popup can stay the active window: the window it belongs to takes
    // the keys again, as on a desktop.
    if (QWidget* active = QApplication::activeWindow();
        active && !active->isVisible() && active->parentWidget())
        showActive(*active->parentWidget()->window());
    // Nor does anything activate the window left when a sheet closed and was deleted: a window manager
    // gives the keyboard to the one window still shown.
    if (!QApplication::activeWindow()) {
        QWidget* only = nullptr;
        int shown = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowType() == Qt::Popup ||
                window->windowType() == Qt::ToolTip)
                continue;
            only = window;
            ++shown;
        }
        if (shown == 1) showActive(*only);
    }
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return QApplication::activeWindow();
}

// Presses and releases a key, as a person does, on whatever holds the focus.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    if (QWidget* target = keyTarget()) QTest::keyClick(target, key, modifiers);
}

// Presses a shortcut such as Ctrl+S or Alt+E on whatever holds the focus.
inline void press(const QKeySequence& keys) {
    for (uint i = 0; i < uint(keys.count()); ++i) {
        const QKeyCombination combination = keys[i];
        press(combination.key(), combination.keyboardModifiers());
    }
}

// Types text, a key at a time, into whatever holds the focus.
inline void type(const QString& text) {
    for (const QChar character : text) {
        if (QWidget* target = keyTarget()) QTest::keyClicks(target, QString(character));
    }
}

// Opens a menu of the window's menu bar with Alt and its mnemonic, as from the keyboard; the menu shown, or
// null.
inline QMenu* openMenu(QChar mnemonic) {
    press(QKeySequence(QStringLiteral("Alt+%1").arg(mnemonic)));
    QMenu* shown = nullptr;
    const bool opened = QTest::qWaitFor([&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return shown != nullptr;
    });
    return opened ? shown : nullptr;
}

// Closes every open menu with Escape, as a person backs out of them, and leaves the menu bar, which keeps
// the keyboard after its last menu closed.
inline void closeMenus() {
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        press(Qt::Key_Escape);
    if (qobject_cast<QMenuBar*>(QApplication::focusWidget())) press(Qt::Key_Escape);
    QTest::qWait(0);
}

// The visible item of a shown menu with this text (the mnemonic's "&" left out), or null.
inline QAction* menuItem(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator()) continue;
        QString plain = action->text();
        plain.remove(QLatin1Char('&'));
        if (plain == text || action->text() == text) return action;
    }
    return nullptr;
}

// Runs `answer` on the next dialog that shows, once it is visible and holds the focus, while the caller goes
// on (a modal dialog's own loop, or an `open()` one). Checks every few milliseconds, for up to `timeoutMs`;
// `besides`, a dialog already up, is passed over.
inline void whenDialogShows(std::function<void(QDialog&)> answer, int timeoutMs = 5000,
                            QPointer<QDialog> besides = nullptr) {
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, waited, timeoutMs, besides, answer = std::move(answer)] {
                         *waited += 10;
                         QDialog* dialog = nullptr;
                         if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                             dialog = modal;
                         if (!dialog) dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
                         // The dialog already up (the one being typed into) is not the one waited for.
                         if (dialog && dialog == besides) dialog = nullptr;
                         if (dialog && dialog->isVisible()) {
                             timer->stop();
                             timer->deleteLater();
                             answer(*dialog);
                         } else if (*waited > timeoutMs) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}

// In a file dialog: types `name` into its file-name field (where the focus is when it opens) and presses
// Return, which reaches the dialog's own accept(): a folder's path opens the folder, a file's name is taken.
inline void typeIntoFileDialog(QFileDialog& dialog, const QString& name) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field && !field->hasFocus()) click(*field);
    if (field) field->selectAll();
    type(name);
    press(Qt::Key_Return);
}

// The dialog's button with this text (the mnemonic's "&" left out), or null.
inline QAbstractButton* dialogButton(QDialog& dialog, const QString& text) {
    for (auto* button : dialog.findChildren<QAbstractButton*>()) {
        QString plain = button->text();
        plain.remove(QLatin1Char('&'));
        if (button->isVisible() && plain == text) return button;
    }
    return nullptr;
}

} // namespace texelforge::test
