#pragma once
// A see-through area laid over a control that gives the control a tooltip over the area's rectangle, while
// clicks, drags and scrolls still reach the control. An area that lets the mouse through gets no tooltip
// events of its own either, so it watches the covered control's and answers those inside its rectangle.
// Main thread only; throws nothing.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace texelforge {

class ToolTipArea : public QWidget {
    Q_OBJECT

public:
    // `covered` is the control beneath; the area is placed and sized by its parent's layout or by hand, or,
    // made inside `covered` itself, covers all of it as it resizes.
    explicit ToolTipArea(QWidget& covered, QWidget* parent = nullptr);
    ~ToolTipArea() override;

    const QString& text() const { return text_; }
    // A tooltip of this area that is showing takes the new text at once.
    void setText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The area's rectangle in the covered control's coordinates.
    QRect rectInCovered() const;
    void showToolTip(const QPoint& globalPosition);

    QPointer<QWidget> covered_;
    QString text_;
    bool showing_ = false;
};

} // namespace texelforge
