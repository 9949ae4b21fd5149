#pragma once
// The preview's light slider: the light level of a Lighting from 0 to 2 between "sun.min" and "sun.max",
// with a tick at normal light (1) in the middle. What it writes is snapped: to the colormap's 64 rows in
// the software look (1/32 steps from 0.03125 to 2), to steps of 0.05 in the modern look; the look itself
// stays. Main thread only; throws nothing.

#include "TexelforgeKit/Rendering/Lighting.h"

#include <QString>
#include <QWidget>

namespace texelforge {

class SliderWithSuns;

class LightSlider : public QWidget {
    Q_OBJECT

public:
    using Lighting = texelforgekit::Lighting;

    explicit LightSlider(Lighting lighting, QWidget* parent = nullptr);

    const Lighting& lighting() const { return lighting_; }
    // Shows the lighting; tells nobody.
    void setLighting(const Lighting& lighting);
    SliderWithSuns& row() const { return *row_; }

    // The lighting with its light on a value the slider can write.
    static Lighting snapped(Lighting lighting);
    // "Normal" at 1, else the light as a whole percentage: "35 %".
    static QString valueText(const Lighting& lighting);

signals:
    // The user moved the slider: the snapped lighting.
    void lightingEdited(const texelforgekit::Lighting& lighting);

private:
    void updateText();

    Lighting lighting_;
    SliderWithSuns* row_;
};

} // namespace texelforge
