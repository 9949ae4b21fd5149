#pragma once
// Keeps the floating preview panel above the application's windows but under its dialogs: while a dialog
// of the application shows (an open panel, an alert, a sheet), the panel leaves the always-on-top level so
// that the dialog comes above it, and it goes back once the last of them has closed. It tells when the
// dialogs that were opened while the panel was the active window ended with the last one cancelled.
// Watches the whole application; made and held by the panel. Main thread only; throws nothing.

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace texelforge {

class DialogsOverPanel : public QObject {
    Q_OBJECT

public:
    explicit DialogsOverPanel(QWidget& panel);
    ~DialogsOverPanel() override;

    // Whether the panel now stays on top: no dialog shows.
    bool panelStaysOnTop() const { return dialogs_.empty(); }

    // A window the application shows that the panel gives way to.
    static bool isDialog(const QWidget& window);
    // Whether the dialog, now gone, was left without its answer: rejected, or a message box's rejecting
    // button.
    static bool wasCancelled(const QWidget& dialog);

signals:
    // The last dialog of those opened from the active panel was cancelled.
    void cancelledFromPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dialogShown(QWidget& dialog);
    // `dialog` is still whole when it only hides.
    void dialogGone(QObject* dialog, bool hidden);
    // Puts the panel on the level the dialogs call for.
    void applyLevel();

    QWidget& panel_;
    std::vector<QPointer<QWidget>> dialogs_;
    // The dialogs showing now were opened while the panel was the active window.
    bool openedFromPanel_ = false;
};

} // namespace texelforge
