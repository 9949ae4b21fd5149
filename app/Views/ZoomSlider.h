#pragma once
// The toolbar's thumbnail-size slider: a continuous slider over 48…256 points, 110 wide, between a small
// and a large "square" in the secondary colour, inset 6 on its leading edge. A stored size that is not
// finite is shown as 96, one out of range held to the range, as the grid uses it. Main thread only; throws
// nothing.

#include <QWidget>

class QSlider;

namespace texelforge {

class ZoomSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr double minimum = 48;
    static constexpr double maximum = 256;
    static constexpr double fallback = 96;
    static constexpr int steps = 2080;
    static constexpr int sliderWidth = 110;

    explicit ZoomSlider(double value, QWidget* parent = nullptr);

    // The size shown, held.
    double value() const { return value_; }
    // Shows the size; tells nobody.
    void setValue(double value);
    QSlider& slider() const { return *slider_; }

    static double held(double value);

signals:
    // The user moved the slider.
    void valueEdited(double value);

private:
    double value_ = fallback;
    QSlider* slider_;
    bool showing_ = false;
};

} // namespace texelforge
