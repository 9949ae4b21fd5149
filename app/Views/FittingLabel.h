#pragma once
// A label of plain text that never asks for more than the width it is given: it wraps between words, and a
// word wider than the whole width, say a long map name, is shortened in its middle, so that its end
// (".bsp") stays; the whole text is then its tooltip. Main thread only; throws nothing.

#include <QLabel>

namespace texelforge {

class FittingLabel : public QLabel {
    Q_OBJECT

public:
    explicit FittingLabel(QWidget* parent = nullptr);

    // The whole text, as set.
    const QString& value() const { return value_; }
    void setValue(const QString& whole);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString value_;
};

} // namespace texelforge
