/*
 * A two-part button: a checkable toggle with the background's symbol and title, and a chevron that
 * emits settingsClicked. The toggle does not own its state; a click undoes Qt's automatic check
 * change and only emits toggled, and setOn sets the shown state from outside. setCompact switches
 * between icon only and icon with title, and sizes the toggle to match.
 */
#include "Preview/BackgroundSplitButton.h"

#include "Views/SymbolIcon.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QToolButton>

#include <cmath>

namespace texelforge {

BackgroundSplitButton::BackgroundSplitButton(const QString& title, const QString& symbol, const QString& settingsTip,
                                             QWidget* parent)
    : QWidget(parent), title_(title), symbol_(symbol), toggle_(new QToolButton), settings_(new QToolButton) {
    setObjectName(QStringLiteral("backgroundToggle"));
    setAccessibleName(QStringLiteral("backgroundToggle"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toggle_->setCheckable(true);
    toggle_->setFocusPolicy(Qt::NoFocus);
    toggle_->setAccessibleName(title);
    // The state comes from the controller: a click only asks.
    connect(toggle_, &QToolButton::clicked, this, [this](bool) {
        // Qt has already flipped the check state by the time clicked fires; flipping it back
        // leaves the state for setOn to set.
        toggle_->setChecked(!toggle_->isChecked());
        emit toggled();
    });

    settings_->setFocusPolicy(Qt::NoFocus);
    settings_->setIcon(SymbolIcon::make(QStringLiteral("chevron.down"), 9, palette().color(QPalette::ButtonText),
                                        SystemSymbol::Weight::bold));
    settings_->setToolTip(settingsTip);
    settings_->setAccessibleName(settingsTip);
    connect(settings_, &QToolButton::clicked, this, &BackgroundSplitButton::settingsClicked);

    layout->addWidget(toggle_);
    layout->addWidget(settings_);
    setCompact(false);
}

void BackgroundSplitButton::setOn(bool on) {
    toggle_->setChecked(on);
}

bool BackgroundSplitButton::isOn() const {
    return toggle_->isChecked();
}

int BackgroundSplitButton::toggleWidth(bool compact) const {
    const double base = compact ? 16 : 22.5;
    // A title 40 wide gives 22.5 + 45 + 15 = 82.5, rounded up to 83; compact mode gives 16 + 0 +
    // 15 = 31.
    const double text = compact ? 0 : QFontMetricsF(toggle_->font()).horizontalAdvance(title_) + 5;
    return static_cast<int>(std::ceil(base + text + 15));
}

void BackgroundSplitButton::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    // The icon is made again on each switch, with the current button text colour.
    toggle_->setIcon(SymbolIcon::make(symbol_, 13, palette().color(QPalette::ButtonText)));
    toggle_->setText(compact ? QString() : title_);
    toggle_->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    toggle_->setFixedWidth(toggleWidth(compact));
    // With a fixed size policy, the new width reaches the layout only through updateGeometry.
    updateGeometry();
}

} // namespace texelforge
