/*
 * Builds the gamma popover: a slider column with name and value labels plus a Reset button, all
 * bound to the model's viewing gamma. The slider and Reset only write to the model. The model's
 * viewGammaChanged signal then runs refresh, which updates the value text, the slider and Reset's
 * enabled state, so the widgets follow the model rather than each other. popUp sizes, places and
 * shows the frame. Every hide emits closed, and WA_DeleteOnClose deletes the frame once it is
 * closed.
 */
#include "Views/WADGammaPopover.h"

#include "Document/DocumentModel.h"
#include "Views/GammaSlider.h"
#include "Views/SliderColumn.h"
#include "Views/SymbolIcon.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace texelforge {

WADGammaPopover::WADGammaPopover(DocumentModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(model) {
    setObjectName(QStringLiteral("wadGammaPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the gamma button closes the popover and does not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);

    // Whether the profile has a colormap picks the tooltip wording and is passed on to the slider.
    const bool gameSetting = model_.profile().colormap().has_value();
    //: WAD gamma popover: the slider's name
    name_ = new QLabel(tr("Gamma"));
    name_->setToolTip(
        gameSetting
            ? tr("Shows this WAD’s textures brighter, like the game’s brightness setting; only for viewing, "
                 "exports keep the real colors")
            //: WAD gamma: the slider's tooltip in a game whose brightness setting is another scale
            //: (Half-Life)
            : tr("Shows this WAD’s textures brighter; only for viewing, exports keep the real colors"));
    value_ = new QLabel;
    value_->setObjectName(QStringLiteral("gammaValue"));
    slider_ = new GammaSlider(model_.viewGamma(), false, gameSetting);
    column_ = new SliderColumn(false, name_, value_, slider_);

    reset_ = new QToolButton;
    reset_->setObjectName(QStringLiteral("resetGamma"));
    reset_->setAutoRaise(true);
    reset_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    //: WAD gamma popover: the button that shows the real colors again
    reset_->setText(tr("Reset"));
    reset_->setToolTip(tr("Reset"));
    reset_->setAccessibleName(tr("Reset"));
    // The icon is drawn here in the current palette; changeEvent draws it again when the palette
    // changes.
    updateIcon();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    layout->addWidget(column_, 1, Qt::AlignBottom);
    layout->addWidget(reset_, 0, Qt::AlignBottom);

    connect(slider_, &GammaSlider::gammaEdited, this, [this](double gamma) { model_.setViewGamma(gamma); });
    connect(reset_, &QToolButton::clicked, this, [this] { model_.setViewGamma(1.0); });
    connect(&model_, &DocumentModel::viewGammaChanged, this, &WADGammaPopover::refresh);
    // Fills the value label and Reset's state from the model before the first show.
    refresh();
}

void WADGammaPopover::refresh() {
    const double gamma = model_.viewGamma();
    value_->setText(GammaSlider::text(gamma, locale()));
    // The comparison skips setGamma when the slider already holds the model's value, as it does
    // right after its own edit.
    if (slider_->gamma() != gamma) slider_->setGamma(gamma);
    // The comparison is exact: Reset writes exactly 1.0, so any other value, however close, keeps
    // Reset enabled.
    reset_->setEnabled(gamma != 1.0);
}

void WADGammaPopover::updateIcon() {
    reset_->setIcon(SymbolIcon::make(QStringLiteral("arrow.counterclockwise"), 13,
                                     palette().color(QPalette::WindowText)));
}

void WADGammaPopover::popUp(const QRect& under) {
    adjustSize();
    // Centres horizontally under the rectangle and sits one pixel below its bottom. Example:
    // centre x 500 and width 200 give x 400.
    QPoint at(under.center().x() - width() / 2, under.bottom() + 1);
    // screenAt returns null when the centre is on no screen; the popover is then placed unclamped.
    if (const QScreen* screen = QGuiApplication::screenAt(under.center())) {
        const QRect room = screen->availableGeometry();
        // The std::max keeps clamp's upper bound at or above its lower one, so a popover wider
        // than the screen aligns to its left edge. Example: left 0, right 1919 and width 200 allow
        // x up to 1720.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width() + 1)));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height() + 1)));
    }
    move(at);
    // A popup gives no widget the keyboard of itself: the arrows move the gamma at once.
    slider_->setFocus(Qt::PopupFocusReason);
    show();
}

void WADGammaPopover::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) updateIcon();
    // Formats the value text again in the new locale.
    if (event->type() == QEvent::LocaleChange) refresh();
}

void WADGammaPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Emitted on every hide, before the deferred deletion.
    emit closed();
}

} // namespace texelforge
