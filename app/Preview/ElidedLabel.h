#pragma once
// A one-line label that shortens its text in the middle with an ellipsis when it does not fit, so that the
// ends of a long texture name stay readable. Main thread only; throws nothing.

#include <QWidget>

namespace texelforge {

class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace texelforge
