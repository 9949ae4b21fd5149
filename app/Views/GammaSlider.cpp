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
    setToolTip(toolTipText(isGameSetting));
    updateText();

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

QString GammaSlider::text(double gamma, const QLocale& locale) {
    return locale.toString(held(gamma), 'f', 2);
}

QString GammaSlider::toolTipText(bool isGameSetting) {
    if (isGameSetting)
        //: Gamma slider: tooltip
        return tr(
            "Gamma, as the game's brightness setting calls it: 1.00 shows the real colors, lower values "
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
