#include "Preview/QuickLookPanel.h"

#include "Preview/DialogsOverPanel.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookView.h"
#include "Support/SettingsStore.h"

#include <QApplication>
#include <QBoxLayout>
#include <QByteArrayView>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace texelforge {

namespace {

// The letter or digit of a key, as typed without modifiers and in lower case; none for other keys.
std::optional<char> plainCharacter(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char>('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<char>('0' + (key - Qt::Key_0));
    return std::nullopt;
}

enum class KeyUse { none, zoomIn, zoomOut, fit, close, browse, documentWindow, character };

KeyUse keyUse(const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers held = event.modifiers();
    // Ctrl's keys come first, as the menus' key equivalents would.
    if (held & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return KeyUse::zoomIn;
        case Qt::Key_Minus:
            return KeyUse::zoomOut;
        case Qt::Key_0:
            return KeyUse::fit;
        case Qt::Key_W:
            // The desktop's key that closes a tool window, not the document window's File ▸ Close.
            return KeyUse::close;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        return KeyUse::close;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return KeyUse::browse;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return KeyUse::documentWindow;
    default:
        break;
    }
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return KeyUse::none;
    const auto character = plainCharacter(key);
    if (!character) return KeyUse::none;
    const bool digit = *character >= '0' && *character <= '9';
    return digit || QByteArrayView("ptoflab").contains(*character) ? KeyUse::character : KeyUse::none;
}

// A letter toggles a view; a digit picks a mip level.
void typeCharacter(QuickLookController& controller, char character) {
    switch (character) {
    case 'p':
        controller.togglePlaying();
        break;
    case 't':
        controller.toggleTiled();
        break;
    case 'o':
        controller.toggleOffset();
        break;
    case 'f':
        controller.toggleFullbrights();
        break;
    case 'l':
        controller.toggleLight();
        break;
    case 'a':
        controller.toggleAlpha();
        break;
    case 'b':
        if (controller.showsTexture() && controller.isLiquid())
            controller.toggleAlpha();
        else
            controller.toggleSeeThroughBackground();
        break;
    default:
        controller.showMipLevel(character - '0');
        break;
    }
}

} // namespace

QuickLookPanel::QuickLookPanel(QuickLookController& controller)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), controller_(&controller) {
    setObjectName(QStringLiteral("QuickLookPanel"));
    //: Title of the floating preview panel
    setWindowTitle(tr("Quick Look"));
    setAccessibleName(windowTitle());
    // The panel never keeps the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(QuickLookController::minimumPanelWidth, QuickLookController::minimumPanelHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContent(new QuickLookView(controller));

    restoreFrame();
    auto* dialogs = new DialogsOverPanel(*this);
    connect(dialogs, &DialogsOverPanel::cancelledFromPanel, this, &QuickLookPanel::dialogCancelled);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QuickLookPanel::applicationStateChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

QuickLookPanel::~QuickLookPanel() = default;

void QuickLookPanel::setContent(QWidget* content) {
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) layout()->addWidget(content_);
    setFocusProxy(content_);
}

void QuickLookPanel::present() {
    hiddenWhileInactive_ = false;
    hiddenForField_ = false;
    show();
    raise();
    activateWindow();
    takeKeyboard();
}

void QuickLookPanel::takeKeyboard() {
    if (content_)
        content_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void QuickLookPanel::applicationStateChanged(Qt::ApplicationState state) {
    applicationState_ = state;
    if (state == Qt::ApplicationActive) {
        if (!hiddenWhileInactive_) return;
        hiddenWhileInactive_ = false;
        reappear();
        return;
    }
    if (!isVisible()) return;
    // Focus moving between two of our windows can pass through no window at all: hide only when the
    // application is still inactive once the platform has settled.
    QTimer::singleShot(0, this, [this] {
        if (applicationState_ == Qt::ApplicationActive || !isVisible()) return;
        hide();
        hiddenWhileInactive_ = true;
    });
}

void QuickLookPanel::focusChanged(QWidget* now) {
    // Between windows, or with the application inactive, nothing has the keyboard: wait for where it lands.
    if (!now) return;
    // A field being typed into that the panel covers: the window of the field stays under the floating
    // panel, so the panel goes until the keyboard leaves the field. Dialogs come above the panel anyway.
    const QWidget* window = now->window();
    const bool coveredField = window != this && !DialogsOverPanel::isDialog(*window) &&
                              now->testAttribute(Qt::WA_InputMethodEnabled) &&
                              frameGeometry().intersects(QRect(now->mapToGlobal(QPoint()), now->size()));
    if (coveredField) {
        if (!isVisible()) return;
        hide();
        hiddenForField_ = true;
        return;
    }
    if (!hiddenForField_) return;
    hiddenForField_ = false;
    reappear();
}

void QuickLookPanel::reappear() {
    if (!controller_ || !controller_->isShown() || isVisible()) return;
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void QuickLookPanel::dialogCancelled() {
    // At once, while the dialog goes: a window the person or the program makes active after that wins.
    if (!isVisible()) return;
    raise();
    activateWindow();
    takeKeyboard();
}

// Keys

bool QuickLookPanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The panel's own keys before the shortcuts of the menus it took.
        if (usesKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::WindowActivate:
        borrowMenus();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QuickLookPanel::keyPressEvent(QKeyEvent* event) {
    if (handleKey(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool QuickLookPanel::usesKey(const QKeyEvent& event) {
    return keyUse(event) != KeyUse::none;
}

bool QuickLookPanel::handleKey(const QKeyEvent& event) {
    const KeyUse use = keyUse(event);
    if (use == KeyUse::none) return false;
    QuickLookController* controller = controller_;
    if (!controller) return true;
    switch (use) {
    case KeyUse::zoomIn:
        takeKeyboard();
        controller->zoomIn();
        break;
    case KeyUse::zoomOut:
        takeKeyboard();
        controller->zoomOut();
        break;
    case KeyUse::fit:
        takeKeyboard();
        controller->setZoom(std::nullopt);
        break;
    case KeyUse::close:
        controller->close();
        break;
    case KeyUse::browse: {
        const int step = event.key() == Qt::Key_Left ? -1 : 1;
        if (event.modifiers() & Qt::AltModifier)
            controller->stepFrame(step);
        else
            controller->browse(step);
        break;
    }
    case KeyUse::documentWindow:
        forwardToDocumentWindow(event);
        break;
    case KeyUse::character:
        typeCharacter(*controller, *plainCharacter(event.key()));
        break;
    case KeyUse::none:
        break;
    }
    return true;
}

void QuickLookPanel::forwardToDocumentWindow(const QKeyEvent& event) {
    if (!controller_) return;
    QWidget* window = controller_->documentWindow();
    if (!window) return;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
                   event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                   static_cast<quint16>(event.count()));
    QCoreApplication::sendEvent(target, &copy);
}

void QuickLookPanel::borrowMenus() {
    for (const QPointer<QAction>& menu : borrowedMenus_)
        if (menu) removeAction(menu);
    borrowedMenus_.clear();
    auto* window = controller_ ? qobject_cast<QMainWindow*>(controller_->documentWindow()) : nullptr;
    auto* bar = window ? qobject_cast<QMenuBar*>(window->menuWidget()) : nullptr;
    if (!bar) return;
    // An item's shortcut counts wherever its menu's own action is: the menus' actions added here make every
    // item of them, submenus and items made later included, work while the panel is active.
    for (QAction* menu : bar->actions()) {
        addAction(menu);
        borrowedMenus_.emplace_back(menu);
    }
}

// Window

void QuickLookPanel::closeEvent(QCloseEvent* event) {
    // The title bar's close button closes the preview, which only hides the panel.
    if (controller_) controller_->close();
    event->accept();
}

void QuickLookPanel::restoreFrame() {
    const QVariant saved =
        controller_ ? controller_->store().value(QuickLookController::panelGeometryKey) : QVariant();
    const bool restored = saved.typeId() == QMetaType::QByteArray && restoreGeometry(saved.toByteArray());
    if (!restored) {
        resize(QuickLookController::panelWidth, QuickLookController::panelHeight);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    frameRestored_ = true;
}

void QuickLookPanel::saveFrame() {
    if (!frameRestored_ || !controller_) return;
    controller_->store().setValue(QuickLookController::panelGeometryKey, saveGeometry());
}

void QuickLookPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible()) saveFrame();
}

void QuickLookPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) saveFrame();
}

void QuickLookPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    saveFrame();
}

} // namespace texelforge
