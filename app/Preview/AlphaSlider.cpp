/*
 * Wraps a SliderWithSuns running from 0 to 1 around the controller's liquid alpha. Moves are
 * written through setLiquidAlpha, and refresh() reads the value back, also into the accessible
 * description. The tick's position and the tooltip come from the game profile's translucentAlpha
 * when the controller has a model whose profile has one.
 */
#include "Preview/AlphaSlider.h"

#include "Preview/QuickLookController.h"
#include "Views/SliderWithSuns.h"

#include "RADIdu/Games/GameProfile.h"

#include <QBoxLayout>

#include <cmath>

namespace texelforge {

namespace {
// Null when the controller has no model.
const radidu::GameProfile* profileOf(const QuickLookController& controller) {
    return controller.model() ? &controller.model()->profile() : nullptr;
}
} // namespace

AlphaSlider::AlphaSlider(QuickLookController& controller, QWidget* parent) : QWidget(parent), controller_(&controller) {
    const radidu::GameProfile* profile = profileOf(controller);
    // Without a translucent alpha no mark text is passed, and the tick value falls back to 0.5.
    const auto tick = profile ? profile->translucentAlpha() : std::nullopt;
    std::optional<QString> mark;
    if (tick) mark = help(profile);
    //: Quick Look Alpha: the slider's accessible name
    row_ = new SliderWithSuns(controller.liquidAlpha(), 0, 1, tr("Alpha"), nullptr, mark, tick.value_or(0.5),
                              {QStringLiteral("square.dashed"), QStringLiteral("square.fill")});
    row_->setObjectName(QStringLiteral("alphaSlider"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
    // Each edit is written through the controller only while the QPointer still holds it.
    connect(row_, &SliderWithSuns::valueEdited, this, [this](double alpha) {
        if (controller_) controller_->setLiquidAlpha(alpha);
    });
    refresh();
}

// Shows the controller's value and describes it for accessibility, e.g. 0.35 as "35 %".
void AlphaSlider::refresh() {
    if (!controller_) return;
    row_->setValue(controller_->liquidAlpha());
    setAccessibleDescription(valueText(controller_->liquidAlpha()));
}

// Rounds alpha × 100 to the nearest whole number: 0.333 shows 33 and 0.666 shows 67.
QString AlphaSlider::valueText(double alpha) {
    //: Quick Look Alpha: the slider's value, 100 % opaque
    return tr("%1 %").arg(static_cast<qlonglong>(std::round(alpha * 100)));
}

// Names the game and its opacity only when there is a profile and it has a translucent alpha;
// otherwise the generic text is used.
QString AlphaSlider::help(const radidu::GameProfile* profile) {
    if (profile)
        if (const auto alpha = profile->translucentAlpha())
            //: Quick Look Alpha: the slider's tooltip with a tick; the game, e.g. Hexen II, and its alpha
            return tr("How opaque the liquid is drawn. The tick: %1 draws see-through surfaces at %2 %")
                .arg(QString::fromStdString(profile->gameName()))
                .arg(static_cast<qlonglong>(std::round(*alpha * 100)));
    //: Quick Look Alpha: the slider's tooltip
    return tr("How opaque the liquid is drawn, as engines set it for water");
}

} // namespace texelforge
