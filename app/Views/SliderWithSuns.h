#pragma once
// A slider row between two symbols: an optional value label in front (50 wide), the low symbol, a
// continuous slider over a real range, the high symbol, 6 apart, and, when given a mark, a small tick
// under the track with a tooltip area of its own. Qt's slider counts in whole steps: the range is mapped
// onto a fine integer scale and read back as a real position. The gamma slider, the preview's light and
// opacity controls and the contact-sheet options are made of it. Main thread only; throws nothing.

#include <QString>
#include <QWidget>

#include <optional>

class QSlider;

namespace texelforge {

class SymbolView;

class SliderWithSuns : public QWidget {
    Q_OBJECT

public:
    struct Icons {
        QString low;
        QString high;
    };

    // Integer steps of the slider over the whole range.
    static constexpr int steps = 1000;
    static constexpr int valueLabelWidth = 50;
    static constexpr int symbolWidth = 18;
    static constexpr int spacing = 6;
    static constexpr int sliderMinimumWidth = 70;
    static constexpr int sliderIdealWidth = 130;

    // `valueLabel` (may be null: no label) becomes the row's; `minimum` < `maximum`.
    SliderWithSuns(double value, double minimum, double maximum, const QString& accessibilityLabel,
                   QWidget* valueLabel, std::optional<QString> mark, double markFraction, Icons icons,
                   QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows the value, held to the range (its middle for a value that is not a number); tells nobody.
    void setValue(double value);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }

    QSlider& slider() const { return *slider_; }
    QWidget* valueLabel() const { return valueLabel_; }
    const std::optional<QString>& mark() const { return mark_; }
    double markFraction() const { return markFraction_; }
    // Where the tick is drawn and the area that carries the mark's tooltip, in this widget; none and
    // null without a mark.
    std::optional<QRectF> tickRect() const;
    QWidget* markArea() const { return markArea_; }

    // The slider's integer for a value, held to the range, and the value of an integer.
    int stepFor(double value) const;
    double valueAt(int step) const;

signals:
    // The user moved the slider: the real position, not snapped.
    void valueEdited(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeMark();

    double minimum_;
    double maximum_;
    double value_;
    QWidget* valueLabel_;
    std::optional<QString> mark_;
    double markFraction_;
    QSlider* slider_ = nullptr;
    SymbolView* low_ = nullptr;
    SymbolView* high_ = nullptr;
    QWidget* markArea_ = nullptr;
    bool showing_ = false;
};

} // namespace texelforge
