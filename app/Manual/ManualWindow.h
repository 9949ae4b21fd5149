#pragma once
// The manual's window: one for the whole run, titled with the page it shows, with Back (Ctrl+[) and
// Forward (Ctrl+]) in its toolbar and the find bar above the page. Closing it only hides it, so that it
// comes back with its page and history. Shown for the first time with nothing loaded, it shows the
// manual's first page. Main thread only; throws nothing.

#include <QMainWindow>
#include <QSize>

class QAction;

namespace texelforge {

class ManualBrowser;
class ManualFindBar;

class ManualWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{980, 720};
    static constexpr QSize minimumContentSize{480, 360};

    explicit ManualWindow(ManualBrowser& browser, QWidget* parent = nullptr);

    ManualBrowser& browser() const { return browser_; }
    QAction& backAction() const { return *back_; }
    QAction& forwardAction() const { return *forward_; }
    ManualFindBar& findBar() const { return *findBar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateTitle();

    ManualBrowser& browser_;
    QAction* back_;
    QAction* forward_;
    ManualFindBar* findBar_;
};

} // namespace texelforge
