/*
 * A fixed-size slider between a small and a large square that maps its integer steps linearly onto
 * sizes from minimum to maximum. Only moves of the slider by the user emit valueEdited.
 */
#include "Views/ZoomSlider.h"

#include "Views/SymbolView.h"

#include <QBoxLayout>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <utility>

namespace texelforge {

ZoomSlider::ZoomSlider(double value, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("thumbnailSize"));
    // The slider would otherwise take a share of the toolbar's spare room.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(6);
    const auto square = [this](qreal points) {
        auto* view = new SymbolView(QStringLiteral("square"), points, SystemSymbol::Weight::regular, this);
        view->setForegroundRole(QPalette::PlaceholderText);
        return view;
    };
    layout->addWidget(square(8), 0, Qt::AlignVCenter);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps);
    slider_->setSingleStep(steps / 26);
    slider_->setPageStep(steps / 8);
    slider_->setFixedWidth(sliderWidth);
    layout->addWidget(slider_, 0, Qt::AlignVCenter);
    layout->addWidget(square(15), 0, Qt::AlignVCenter);

    //: Toolbar: tooltip and accessibility label of the thumbnail size slider
    setToolTip(tr("Thumbnail size"));
    setAccessibleName(tr("Thumbnail size"));
    slider_->setAccessibleName(tr("Thumbnail size"));
    setValue(value);
    connect(slider_, &QSlider::valueChanged, this, [this](int step) {
        if (showing_) return;
        // Step 0 gives minimum and step steps gives maximum, with linear sizes between.
        value_ = minimum + (maximum - minimum) * step / steps;
        emit valueEdited(value_);
    });
}

double ZoomSlider::held(double value) {
    // NaN and infinity become fallback; other values are clamped into range.
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, minimum, maximum);
}

void ZoomSlider::setValue(double value) {
    value_ = held(value);
    // showing_ mutes the valueChanged handler. std::exchange restores the earlier flag, so nested
    // calls keep it.
    const bool showing = std::exchange(showing_, true);
    // Rounds to the nearest step; value_ keeps the exact size.
    slider_->setValue(static_cast<int>(std::lround((value_ - minimum) / (maximum - minimum) * steps)));
    showing_ = showing;
}

} // namespace texelforge
