/*
 * Builds the light preview bar from a look picker, a light column, a gamma column and a Reset
 * button, each writing through the controller, and mirrors the controller in refresh, which runs
 * once at construction and again on each changed signal. Every handler checks the QPointer first,
 * so a bar whose controller is gone ignores input. The Reset button's two widths are measured
 * whenever font or style change and compared with the bar's width on each resize, choosing title
 * beside icon or the icon alone.
 */
#include "Preview/LightPreviewBar.h"

#include "Document/DocumentModel.h"
#include "Preview/LightSlider.h"
#include "Preview/QuickLookController.h"
#include "Preview/SegmentedControl.h"
#include "Views/GammaSlider.h"
#include "Views/SliderColumn.h"
#include "Views/SymbolIcon.h"
#include "Views/SymbolView.h"
#include "Views/WidgetOpacity.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace texelforge {

using texelforgekit::Lighting;

LightPreviewBar::LightPreviewBar(QuickLookController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller) {
    setObjectName(QStringLiteral("lightPreviewBar"));

    lookPicker_ = new SegmentedControl(tr("Look"));
    lookPicker_->setSegments({
        //: Light preview look: smooth light as in today's source ports
        {tr("Modern engines"), static_cast<int>(Lighting::Look::modern), {}},
        //: Light preview look: the original software renderer, light through the colormap
        {tr("Software"), static_cast<int>(Lighting::Look::software), {}},
    });
    // Only the look is changed; this handler leaves the light value as it is, since the
    // LightSlider snaps only what it writes itself.
    connect(lookPicker_, &SegmentedControl::chosen, this, [this](int tag) {
        if (!controller_) return;
        Lighting lighting = controller_->lighting();
        lighting.look = static_cast<Lighting::Look>(tag);
        controller_->setLighting(lighting);
    });

    //: Light preview: the light slider's label
    lightName_ = new QLabel(tr("Light"));
    // An info symbol beside the light label; refresh shows it only for unlit textures.
    unlitNote_ = new SymbolView(QStringLiteral("info.circle"), 11);
    unlitNote_->setForegroundRole(QPalette::WindowText);
    auto* name = new QWidget;
    auto* nameRow = new QHBoxLayout(name);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(4);
    nameRow->addWidget(lightName_);
    nameRow->addWidget(unlitNote_);
    lightValue_ = new QLabel;
    lightValue_->setObjectName(QStringLiteral("lightValue"));
    lightSlider_ = new LightSlider(controller.lighting());
    lightColumn_ = new SliderColumn(false, name, lightValue_, lightSlider_);
    // The column colours the name it is given, here the row around the label.
    lightName_->setForegroundRole(name->foregroundRole());
    connect(lightSlider_, &LightSlider::lightingEdited, this, [this](const Lighting& lighting) {
        if (controller_) controller_->setLighting(lighting);
    });

    //: Light preview: the gamma slider's label
    gammaName_ = new QLabel(tr("Gamma"));
    gammaValue_ = new QLabel;
    gammaValue_->setObjectName(QStringLiteral("gammaValue"));
    // isGameSetting is read once here; refresh later updates only the slider's tooltip for it, not
    // this argument.
    gammaSlider_ = new GammaSlider(controller.previewGamma(), false, isGameSetting());
    gammaColumn_ = new SliderColumn(false, gammaName_, gammaValue_, gammaSlider_);
    connect(gammaSlider_, &GammaSlider::gammaEdited, this, [this](double gamma) {
        if (controller_) controller_->setPreviewGamma(gamma);
    });

    reset_ = new QToolButton;
    reset_->setObjectName(QStringLiteral("resetLight"));
    reset_->setFocusPolicy(Qt::NoFocus);
    //: Light preview: back to the default light and gamma
    reset_->setText(tr("Reset"));
    // The accessible name copies the title, so it still names the button when only the icon is
    // shown.
    reset_->setAccessibleName(reset_->text());
    reset_->setToolTip(tr("Reset to default light and gamma"));
    reset_->setIcon(SymbolIcon::make(QStringLiteral("arrow.counterclockwise"), 13,
                                     palette().color(QPalette::ButtonText)));
    reset_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(reset_, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->resetLight();
    });
    // Runs after the text and icon are set, since it measures the button's size hints with both.
    measureReset();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(20);
    layout->addWidget(lookPicker_, 0, Qt::AlignVCenter);
    // Tops aligned: the sliders differ in height, and the names must stand on one line.
    layout->addWidget(lightColumn_, 1, Qt::AlignTop);
    layout->addWidget(gammaColumn_, 1, Qt::AlignTop);
    layout->addWidget(reset_, 0, Qt::AlignVCenter);
    // Row height plus the 10-pixel top and bottom margins: 42 + 20 = 62.
    setMinimumHeight(rowHeight + 20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Every changed signal reruns refresh; the call right after fills the widgets with the current
    // state.
    connect(&controller, &QuickLookController::changed, this, &LightPreviewBar::refresh);
    refresh();
}

bool LightPreviewBar::lit() const {
    // With no controller, model or lump the texture counts as lit, so the light slider stays
    // enabled.
    if (!controller_ || !controller_->model() || !controller_->lump()) return true;
    const auto& lump = *controller_->lump();
    // Only mip textures are classified; any other payload counts as lit.
    if (!lump.payload().isMipTexture()) return true;
    const auto kind = controller_->model()->profile().classify(lump.facts());
    // The document's profile classifies the lump from its facts; liquids and skies come out unlit.
    return kind != radidu::SurfaceKind::liquid && kind != radidu::SurfaceKind::sky;
}

bool LightPreviewBar::isGameSetting() const {
    // A profile with a colormap is what makes the gamma the game's own setting; without a model
    // the answer is false.
    return controller_ && controller_->model() && controller_->model()->profile().colormap().has_value();
}

QString LightPreviewBar::lookHelp() const {
    if (!controller_ || controller_->lighting().look != Lighting::Look::software)
        return tr("Smooth light, as in today’s source ports");
    // Without a model the game name is empty, and the tooltip's %1 is filled with nothing.
    const QString game =
        controller_->model() ? QString::fromStdString(controller_->model()->profile().gameName()) : QString();
    //: Light preview: tooltip of the software look; the game, e.g. Quake
    return tr("Light in 64 steps through the palette, as in the original %1: shows banding in dark areas")
        .arg(game);
}

void LightPreviewBar::refresh() {
    if (!controller_) return;
    const Lighting& lighting = controller_->lighting();

    // The look picker only appears when the profile has a colormap.
    lookPicker_->setVisible(isGameSetting());
    lookPicker_->setSelectedTag(static_cast<int>(lighting.look));
    lookPicker_->setToolTip(lookHelp());

    // Unlit textures dim the column and the label to the column's dimming opacity.
    const bool isLit = lit();
    lightColumn_->setDimmed(!isLit);
    setWidgetOpacity(*lightName_, isLit ? 1.0 : SliderColumn::dimming);
    // Kept in the row while lit, so the row does not move when it appears.
    auto policy = unlitNote_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    unlitNote_->setSizePolicy(policy);
    unlitNote_->setVisible(!isLit);
    unlitNote_->setToolTip(isLit ? QString()
                                 : tr("Not lit in the game: skies and liquids show their own colors everywhere, "
                                      "which is why they stand out in dark places."));
    unlitNote_->setAccessibleName(isLit ? QString() : tr("Not lit in the game"));
    lightValue_->setText(LightSlider::valueText(lighting));
    lightSlider_->setLighting(lighting);
    // Disabled for unlit textures, so the value still shows but cannot be edited.
    lightSlider_->setEnabled(isLit);

    const bool gameSetting = isGameSetting();
    gammaName_->setToolTip(gameSetting ? tr("Like the game’s brightness setting: 1.00 shows the real colors, "
                                            "lower values are brighter")
                                       //: Light preview: the gamma's tooltip in a game whose brightness
                                       //: setting is another scale (Half-Life)
                                       : tr("1.00 shows the real colors, lower values are brighter"));
    const double gamma = controller_->previewGamma();
    // Formatted in the widget's locale with two decimals, so a German locale shows 1,00; a locale
    // change reruns this.
    gammaValue_->setText(locale().toString(gamma, 'f', 2));
    // Only a differing value is written back, so an unchanged gamma leaves the slider alone.
    if (gammaSlider_->gamma() != gamma) gammaSlider_->setGamma(gamma);
    gammaSlider_->setToolTip(GammaSlider::toolTipText(gameSetting));

    // Reset stays enabled while the light differs from the standard or a preview gamma override is
    // set; a changed look alone does not enable it.
    reset_->setEnabled(lighting.light != Lighting::standard.light || controller_->previewGammaOverride());
}

void LightPreviewBar::measureReset() {
    // Measuring switches the button's style and minimum width, so the style in use is saved here
    // and put back at the end.
    const auto style = reset_->toolButtonStyle();
    reset_->setMinimumWidth(0);
    reset_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    resetWithTitle_ = reset_->sizeHint().width();
    reset_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Both widths come from size hints taken with the minimum width cleared.
    resetSymbolOnly_ = reset_->sizeHint().width();
    // The row's minimum counts the symbol alone: the title goes before anything else is squeezed.
    reset_->setMinimumWidth(resetSymbolOnly_);
    reset_->setToolButtonStyle(style);
}

void LightPreviewBar::fitReset() {
    // The title shows when the whole row has room for it; else the symbol alone.
    const int needed = layout()->minimumSize().width() - resetSymbolOnly_ + resetWithTitle_;
    // Compared with the bar's whole width: at 450 or wider the title shows, below that only the
    // icon.
    reset_->setToolButtonStyle(needed <= width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

void LightPreviewBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each resize reruns the choice after the base class has handled the event.
    fitReset();
}

void LightPreviewBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new locale can change the gamma's decimal sign, so refresh formats it again.
    if (event->type() == QEvent::LocaleChange) refresh();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font or style changes the button's size hints, so both widths are measured again
        // before choosing.
        measureReset();
        fitReset();
    }
    // The icon is drawn in the palette's button-text colour, so it is made again when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        reset_->setIcon(SymbolIcon::make(QStringLiteral("arrow.counterclockwise"), 13,
                                         palette().color(QPalette::ButtonText)));
}

} // namespace texelforge
