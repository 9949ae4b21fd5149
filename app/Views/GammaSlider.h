#pragma once
// The inverted gamma slider: 1.00 (the real colours) at the left end, 0.50 (brightest) at the right,
// between "sun.min" and "sun.max". What it writes snaps to steps of 0.05; what it is given is shown as
// it is, held to 0.5…1 (a value that is not a number as 1). Optionally the gamma as text in front, in
// the widget's locale with two fraction digits; the tooltip tells whether the game's own brightness
// setting is on the same scale. Main thread only; throws nothing.

#include <QString>
#include <QWidget>

class QLabel;
class QLocale;

namespace texelforge {

class SliderWithSuns;

class GammaSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr double lowest = 0.5;
    static constexpr double highest = 1.0;

    GammaSlider(double gamma, bool showsValue, bool isGameSetting, QWidget* parent = nullptr);

    // What was last given or written.
    double gamma() const { return gamma_; }
    // Shows the gamma; tells nobody.
    void setGamma(double gamma);
    bool showsValue() const { return valueLabel_ != nullptr; }
    bool isGameSetting() const { return isGameSetting_; }

    SliderWithSuns& row() const { return *row_; }
    // Null without `showsValue`.
    QLabel* valueLabel() const { return valueLabel_; }

    // The gamma a slider position (1 − gamma, 0…0.5) writes: 1 − n/20, n the position times 20 rounded
    // half away from zero.
    static double gammaAt(double position);
    // The gamma held to 0.5…1, as the slider shows it.
    static double held(double gamma);
    // The gamma one key step from `gamma` (held) towards brighter (`brighter`) or towards the real
    // colours: the next multiple of 0.05 that way, the end itself at an end.
    static double stepped(double gamma, bool brighter);
    // The gamma with two fraction digits.
    static QString text(double gamma, const QLocale& locale);
    static QString toolTipText(bool isGameSetting);

signals:
    // The user moved the slider: the snapped gamma.
    void gammaEdited(double gamma);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateText();
    // Makes a step of the keys (or of a click beside the knob) land on the next snapped gamma.
    void snapStep(int action);

    double gamma_;
    bool isGameSetting_;
    QLabel* valueLabel_ = nullptr;
    SliderWithSuns* row_ = nullptr;
};

} // namespace texelforge
