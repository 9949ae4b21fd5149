#include "Views/GammaSlider.h"

#include "Views/SliderWithSuns.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace texelforge {

GammaSlider::GammaSlider(double gamma, bool showsValue, bool isGameSetting, QWidget* parent)
    : QWidget(parent), gamma_(gamma), isGameSetting_(isGameSetting) {
    if (showsValue) {
        valueLabel_ = new QLabel;
        valueLabel_->setObjectName(QStringLiteral("gammaValue"));
    }
    //: Accessibility label of the gamma slider
    row_ = new SliderWithSuns(1 - held(gamma), 0, 1 - lowest, tr("Gamma"), valueLabel_, std::nullopt, 0.5,
                              {QStringLiteral("sun.min"), QStringLiteral("sun.max")}, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
    // Given the keyboard, the slider itself takes it.
    setFocusProxy(&row_->slider());
    setToolTip(toolTipText(isGameSetting));
    updateText();

    connect(&row_->slider(), &QAbstractSlider::actionTriggered, this, &GammaSlider::snapStep);
    connect(row_, &SliderWithSuns::valueEdited, this, [this](double position) {
        const double written = gammaAt(position);
        setGamma(written);
        emit gammaEdited(written);
    });
}

double GammaSlider::gammaAt(double position) {
    // std::round rounds halves away from zero; both ends come out exact.
    const double n = std::round(position * 20);
    return 1 - n / 20;
}

double GammaSlider::held(double gamma) {
    if (std::isnan(gamma)) return highest;
    return std::clamp(gamma, lowest, highest);
}

double GammaSlider::stepped(double gamma, bool brighter) {
    // In steps of 0.05 from 1.00; a gamma within rounding of a step counts as on it.
    double steps = (highest - held(gamma)) * 20;
    if (const double nearest = std::round(steps); std::abs(steps - nearest) < 1e-6) steps = nearest;
    const double next = brighter ? std::floor(steps) + 1 : std::ceil(steps) - 1;
    return highest - std::clamp(next, 0.0, (highest - lowest) * 20) / 20;
}

void GammaSlider::snapStep(int action) {
    bool brighter = false;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
        brighter = true;
        break;
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
        break;
    default:
        return;
    }
    // Qt's own step, a fixed part of the track, would be rounded back to where it started half the time.
    row_->slider().setSliderPosition(row_->stepFor(1 - stepped(gamma_, brighter)));
}

QString GammaSlider::text(double gamma, const QLocale& locale) {
    return locale.toString(held(gamma), 'f', 2);
}

QString GammaSlider::toolTipText(bool isGameSetting) {
    if (isGameSetting)
        //: Gamma slider: tooltip
        return tr(
            "Gamma, as the game’s brightness setting calls it: 1.00 shows the real colors, lower values "
            "are brighter");
    //: Gamma slider: tooltip in a game whose brightness setting is another scale (Half-Life)
    return tr("Gamma: 1.00 shows the real colors, lower values are brighter");
}

void GammaSlider::setGamma(double gamma) {
    gamma_ = gamma;
    row_->setValue(1 - held(gamma));
    updateText();
}

void GammaSlider::updateText() {
    const QString value = text(gamma_, locale());
    if (valueLabel_) valueLabel_->setText(value);
    // The control's value for accessibility, where Qt's slider would give its integer.
    setAccessibleDescription(value);
    row_->slider().setAccessibleDescription(value);
}

void GammaSlider::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) updateText();
}

} // namespace texelforge
