#pragma once
// The sidebar footer's game menu as it shows itself: a flat button drawn as its text with, when there is
// a choice to make, a small "chevron.down" 3 points after it, in the secondary text colour and no bezel,
// with the focus mark on its edge while it has the keyboard; its menu opens at once on a press anywhere on
// it, without the platform's menu arrow. Main thread; throws nothing.

#include <QToolButton>

namespace texelforge {

class GameMenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit GameMenuButton(QWidget* parent = nullptr);

    bool showsChevron() const { return showsChevron_; }
    void setShowsChevron(bool shows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The chevron's box for the current font.
    QSizeF chevronSize() const;

    bool showsChevron_ = false;
};

} // namespace texelforge
