#pragma once
// The manual window's find bar: a field that finds its text in the page as it is typed, Return for the
// next match and Shift+Return for the previous one (both wrap round the page), and Escape or Done to put
// the bar away. Main thread only; throws nothing.

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTextCursor;
class QToolButton;

namespace texelforge {

class ManualFindBar : public QWidget {
    Q_OBJECT

public:
    explicit ManualFindBar(QWidget* parent = nullptr);

    // The view searched; the bar does nothing without one.
    void setView(QTextBrowser* view) { view_ = view; }

    QLineEdit& field() const { return *field_; }

    // Shows the bar with its text selected, ready for typing.
    void open();
    // Hides the bar and gives the page the focus back.
    void close();

    // Selects the next (or previous) match after the current selection, wrapping round the page. False
    // when the page holds none.
    bool findNext(bool backward = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // From where the current match starts, so that typing more keeps to it.
    void findAsTyped();
    // Selects the first match from `from` on, round the page; without one the page stays as it is.
    bool findFrom(const QTextCursor& from, bool backward);
    // Selects the match and shows it whole: where it is when it is in sight, else in the page's middle.
    void select(const QTextCursor& match);
    void showFound(bool found);

    QPointer<QTextBrowser> view_;
    QLineEdit* field_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* notFound_;
};

} // namespace texelforge
