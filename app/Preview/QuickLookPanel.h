#pragma once
// The floating preview panel: one parentless tool window titled "Quick Look" that stays above the
// application's windows but under the dialogs they open, is hidden while the application is inactive and
// comes back when it is active again, keeps its place and size in the settings ("QuickLookPanel"), and
// turns its keys into the controller's commands: Space and Escape close, the arrows browse (with Alt they
// step frames), Up and Down go to the document window's browser, letters toggle views, digits pick a mip
// level, Ctrl with +, =, - or 0 zooms, and Ctrl+W closes. The panel belongs to its document window: while it
// is active, the shortcuts of that window's menu bar work on the window as if it were in front, but for the
// panel's own keys. It steps aside while the keyboard is in a field of a window that it covers, such as the
// inspector's name field that F2 goes to, and takes the keys back when a dialog opened from it is
// cancelled. Closing it only hides it. Held by its controller weakly in both directions. Main thread only;
// throws nothing.

#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QKeyEvent;

namespace texelforge {

class QuickLookController;

class QuickLookPanel : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookPanel(QuickLookController& controller);
    ~QuickLookPanel() override;

    QuickLookController* controller() const { return controller_; }
    // Puts the panel's content in place of the one it holds; the panel takes it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Shows the panel in front, active, with the keyboard on the panel itself.
    void present();
    // Takes the keyboard back from any control (a field being edited ends its editing).
    void takeKeyboard();
    // The panel's key table; true when the key was taken (also when it did nothing).
    bool handleKey(const QKeyEvent& event);
    // Whether the key is one of the table's, which come before any menu shortcut.
    static bool usesKey(const QKeyEvent& event);

    // Hidden while the application is inactive, shown again when it is active.
    void applicationStateChanged(Qt::ApplicationState state);
    // Hidden while the keyboard is in a field of another window under the panel, shown again when it left.
    void focusChanged(QWidget* now);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restoreFrame();
    void saveFrame();
    // Shown again in front, without taking the keyboard.
    void reappear();
    // The keys come back to the panel after a dialog opened from it was cancelled.
    void dialogCancelled();
    void forwardToDocumentWindow(const QKeyEvent& event);
    // Takes the menus of the document window's menu bar, whose items' shortcuts then work here too.
    void borrowMenus();

    QPointer<QuickLookController> controller_;
    QWidget* content_ = nullptr;
    std::vector<QPointer<QAction>> borrowedMenus_;
    bool frameRestored_ = false;
    // Hidden because the application went inactive, not closed.
    bool hiddenWhileInactive_ = false;
    // Hidden because it covered a field with the keyboard, not closed.
    bool hiddenForField_ = false;
    Qt::ApplicationState applicationState_ = Qt::ApplicationActive;
};

} // namespace texelforge
