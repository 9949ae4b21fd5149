#pragma once
// A labelled slider: a header row with the name (secondary colour) and, after at least 8 points, the
// value as text, over the slider, 2 apart, at most 178 wide (wider only when the font needs it for the
// name and the value) and of its natural height. Dimmed, the value
// and the slider are drawn at 0.4 opacity; the name never is, and the slider still responds. The window's
// gamma popover, the preview's opacity popover and the contact-sheet options use it. Main thread only;
// throws nothing.

#include <QWidget>

class QVBoxLayout;

namespace texelforge {

class SliderColumn : public QWidget {
    Q_OBJECT

public:
    static constexpr double dimming = 0.4;
    static constexpr int maximumColumnWidth = 178;

    // Takes the three widgets as its own.
    SliderColumn(bool dimmed, QWidget* name, QWidget* value, QWidget* slider, QWidget* parent = nullptr);

    bool isDimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);

    QWidget& name() const { return *name_; }
    QWidget& value() const { return *value_; }
    QWidget& slider() const { return *slider_; }
    // Puts a new slider in the old one's place, with the keyboard when the old one had it; the old one goes.
    void setSlider(QWidget* slider);
    // The opacity the value and the slider are drawn at.
    double opacity() const { return dimmed_ ? dimming : 1.0; }

    // 178 wide, or what the name and the value need; never wider than that.
    QSize sizeHint() const override;

private:
    bool dimmed_ = false;
    QWidget* name_;
    QWidget* value_;
    QWidget* slider_;
    QVBoxLayout* layout_;
};

} // namespace texelforge
