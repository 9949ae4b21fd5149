#pragma once
// An invisible child that, once placed in a window, activates that window on the next turn of the event
// loop and then calls its action: for popovers whose content must be built again once their window has
// the keyboard (the preview's opacity popover). The window and the action are those of the moment it was
// placed; a window gone by then is left alone. Without a parent it does nothing. Main thread only;
// throws nothing.

#include <QWidget>

#include <functional>

namespace texelforge {

class MakesWindowKey : public QWidget {
    Q_OBJECT

public:
    explicit MakesWindowKey(std::function<void()> onKey, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void movedToWindow();

    std::function<void()> onKey_;
};

} // namespace texelforge
