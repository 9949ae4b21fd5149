#pragma once
// The keys that close a tool window on the desktop, as they close a dialog: Escape that no part of the
// window took for itself (a find field closing its bar, an open pop-up), and Ctrl+W. Main thread only;
// throws nothing.

#include <QObject>

class QWidget;

namespace texelforge {

class CloseKeys : public QObject {
    Q_OBJECT

public:
    // Gives the window its keys; they go with it.
    static void install(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CloseKeys(QWidget& window);

    QWidget& window_;
};

} // namespace texelforge
