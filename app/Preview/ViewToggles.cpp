/*
 * Builds one form of five view controls in a row: Tile, Offset, Fullbright, Light and the
 * Background split button. Each click calls the controller and then refresh at once, so the check
 * marks follow the controller rather than the click. refresh reads the controller for each
 * control's checked, enabled and visible state and its tooltip. ViewToggleRow makes two of these,
 * full and compact, over the same controller.
 */
#include "Preview/ViewToggles.h"

#include "Preview/BackgroundSplitButton.h"
#include "Preview/QuickLookController.h"
#include "Views/SymbolIcon.h"

#include <QBoxLayout>
#include <QToolButton>

namespace texelforge {

ViewToggles::ViewToggles(QuickLookController& controller, bool compact, QWidget* parent)
    : QWidget(parent), controller_(&controller), compact_(compact) {
    // The object name tells the full form from the compact one.
    setObjectName(compact ? QStringLiteral("compactToggles") : QStringLiteral("fullToggles"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    //: Quick Look toggle: repeat the texture 3 × 3
    tile_ = makeToggle(tr("Tile"), QStringLiteral("square.grid.3x3"));
    //: Quick Look toggle: shift the texture by half its size to reveal seams
    offset_ = makeToggle(tr("Offset"), QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"));
    //: Quick Look toggle: show only the pixels that glow in the dark
    fullbright_ = makeToggle(tr("Fullbright"), QStringLiteral("lightbulb"));
    //: Quick Look toggle: preview the texture under the game's light
    light_ = makeToggle(tr("Light"), QStringLiteral("sun.max"));
    light_->setObjectName(QStringLiteral("lightToggle"));
    light_->setToolTip(tr("Preview the texture under the game’s light and brightness (L)"));
    background_ = new BackgroundSplitButton(
        //: Quick Look toggle: show the texture over another texture (a liquid, a see-through texture, a decal)
        tr("Background"), QStringLiteral("square.on.square.dashed"),
        //: Quick Look: the button opening the Background popover
        tr("Background Settings"));
    background_->setCompact(compact);
    // The order in this list is the order of the controls in the row.
    for (QWidget* child : std::initializer_list<QWidget*>{tile_, offset_, fullbright_, light_, background_})
        layout->addWidget(child, 0, Qt::AlignVCenter);

    // Tile and Offset ask the controller to toggle, ignoring the button's own state. The refresh
    // that follows puts the check back to what the controller holds, for example unchecked when
    // tiling is not allowed.
    connect(tile_, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->toggleTiled();
        refresh();
    });
    connect(offset_, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->toggleOffset();
        refresh();
    });
    // Fullbright and Light pass the button's new checked state to the controller instead of
    // toggling.
    connect(fullbright_, &QToolButton::clicked, this, [this](bool checked) {
        if (controller_) controller_->setShowsFullbrights(checked);
        refresh();
    });
    connect(light_, &QToolButton::clicked, this, [this](bool checked) {
        if (controller_) controller_->setShowsLight(checked);
        refresh();
    });
    connect(background_, &BackgroundSplitButton::toggled, this, [this] {
        if (!controller_) return;
        // The same choice as the panel's B key.
        if (controller_->showsTexture() && controller_->isLiquid())
            controller_->toggleAlpha();
        else
            controller_->toggleSeeThroughBackground();
        // refresh also updates the enabled state and tooltip, which depend on the same liquid and
        // see-through tests.
        refresh();
    });
    connect(background_, &BackgroundSplitButton::settingsClicked, this, &ViewToggles::backgroundSettingsClicked);
    refresh();
}

// The button is made without a parent; adding it to the layout gives it one. In the compact form
// the text is empty but the accessible name keeps the title.
QToolButton* ViewToggles::makeToggle(const QString& title, const QString& symbol) {
    auto* button = new QToolButton;
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(compact_ ? QString() : title);
    button->setAccessibleName(title);
    button->setIcon(SymbolIcon::make(symbol, 13, palette().color(QPalette::ButtonText)));
    button->setToolButtonStyle(compact_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

// The cases are tried in order: a shown liquid first, then a texture that can show a see-through
// background, else an explanation of why Background is unavailable.
QString ViewToggles::backgroundHelp(const QuickLookController& controller) {
    if (controller.showsTexture() && controller.isLiquid())
        return tr("See the liquid partly see-through over a wall, as modern engines can draw water; the arrow sets "
                  "how much and the wall (B)");
    if (controller.canShowSeeThroughBackground())
        return tr("See the texture over a wall, as in the game; the arrow chooses the wall, also from another open "
                  "WAD (B)");
    return tr("Only liquids, textures with see-through parts and decals can be seen over a background");
}

void ViewToggles::refresh() {
    QuickLookController* controller = controller_;
    if (!controller) return;
    DocumentModel* model = controller->model();

    // The check needs both the tiled state and permission: tiled but not allowed shows unchecked
    // and disabled.
    const bool canTile = controller->canTile();
    tile_->setChecked(controller->isTiled() && canTile);
    tile_->setEnabled(canTile);
    // The tooltip covers three cases: tiling not allowed, a decal, whose wall is tiled, and any
    // other texture.
    if (!canTile)
        tile_->setToolTip(tr("A decal is placed once in the game; with Background on, Tile repeats the wall"));
    else if (model && controller->lump() && model->isDecal(*controller->lump()))
        tile_->setToolTip(tr("Show the wall tiled 3 × 3, the decal once in the middle (T)"));
    else
        tile_->setToolTip(tr("Show the texture tiled 3 × 3 (T)"));

    const bool canOffset = controller->canOffset();
    offset_->setChecked(controller->isOffset() && canOffset);
    offset_->setEnabled(canOffset);
    offset_->setToolTip(
        canOffset
            ? tr("Shift the texture by half its size, so its edges meet in the middle and seams show (O)")
            : tr("Decals aren’t repeated, so they have no seams"));

    // Fullbright shows only when the model's game profile has a fullbright range. Unlike Tile and
    // Offset, its check mark is not combined with whether it is allowed.
    fullbright_->setVisible(model && model->profile().fullbrightRange().has_value());
    const bool canFullbright = controller->canShowFullbrights();
    fullbright_->setChecked(controller->showsFullbrights());
    fullbright_->setEnabled(canFullbright);
    fullbright_->setToolTip(canFullbright
                                ? tr("Show the texture in the dark: only fullbright pixels keep their color (F)")
                                : tr("Liquids and skies are drawn at full brightness in the game"));

    light_->setChecked(controller->showsLight());

    background_->setOn(controller->showsBackground());
    // Enabled under the same two conditions that give backgroundHelp its first two texts.
    background_->setEnabled((controller->showsTexture() && controller->isLiquid()) ||
                            controller->canShowSeeThroughBackground());
    background_->setToolTip(backgroundHelp(*controller));
}

} // namespace texelforge
