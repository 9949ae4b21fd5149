/*
 * Wraps a sun-marked slider in a widget that keeps a whole Lighting and changes only its light
 * level. A user edit is snapped, shown through setLighting and then emitted as lightingEdited,
 * while setLighting by itself only shows a value. Each shown value also becomes the accessible
 * description of both the widget and its inner slider.
 */
#include "Preview/LightSlider.h"

#include "Views/SliderWithSuns.h"

#include "RADIdu/Model/Colormap.h"

#include <QBoxLayout>
#include <QSlider>

#include <cmath>

namespace texelforge {

LightSlider::LightSlider(Lighting lighting, QWidget* parent) : QWidget(parent), lighting_(lighting) {
    //: Light slider: tooltip on the mark in the middle
    const QString mark = tr("Normal: the texture’s stored colors");
    //: Accessibility label of the light slider
    row_ = new SliderWithSuns(lighting.light, Lighting::lightRange.lowerBound, Lighting::lightRange.upperBound,
                              tr("Light"), nullptr, mark, 0.5, {QStringLiteral("sun.min"), QStringLiteral("sun.max")},
                              this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
    updateText();

    connect(row_, &SliderWithSuns::valueEdited, this, [this](double light) {
        Lighting edited = lighting_;
        edited.light = light;
        // Snapping before setLighting moves the knob onto the written value, so it jumps from step
        // to step while dragging.
        edited = snapped(edited);
        setLighting(edited);
        emit lightingEdited(edited);
    });
}

void LightSlider::setLighting(const Lighting& lighting) {
    lighting_ = lighting;
    row_->setValue(lighting.light);
    updateText();
}

void LightSlider::updateText() {
    const QString value = valueText(lighting_);
    setAccessibleDescription(value);
    row_->slider().setAccessibleDescription(value);
}

LightSlider::Lighting LightSlider::snapped(Lighting lighting) {
    if (lighting.look == Lighting::Look::software)
        lighting.light = 2 - static_cast<double>(radidu::Colormap::level(lighting.light)) / 32;
    else
        lighting.light = std::round(lighting.light * 20) / 20;
    return lighting;
}

QString LightSlider::valueText(const Lighting& lighting) {
    // Rounded to a whole percent first, so 0.996 gives 100 and reads as Normal.
    const auto percent = static_cast<long long>(std::round(lighting.light * 100));
    //: Light slider: the value at normal light
    if (percent == 100) return tr("Normal");
    //: Light slider: the value as a percentage of normal light
    return tr("%1 %").arg(percent);
}

} // namespace texelforge
