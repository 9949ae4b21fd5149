#pragma once
// Keeps the floating preview panel above the application's windows but under its dialogs: while a dialog
// of the application shows (an open panel, an alert, a sheet), the panel leaves the always-on-top level so
// that the dialog comes above it, and it goes back once the last of them has closed. Watches the whole
// application; made and held by the panel. Main thread only; throws nothing.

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dialogShown(QWidget& dialog);
    void dialogGone(QObject* dialog);
    // Puts the panel on the level the dialogs call for.
    void applyLevel();

    QWidget& panel_;
    std::vector<QPointer<QWidget>> dialogs_;
};

} // namespace texelforge
