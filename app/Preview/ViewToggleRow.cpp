/*
 * Keeps both forms of the view toggles as children placed by hand, with no layout. On each resize,
 * and after each refresh, choose shows the full form when its width fits and the compact one
 * otherwise, centred vertically. The controller's changed signal refreshes both forms once per
 * event-loop turn, so the hidden form is already current when the width swaps them.
 */
#include "Preview/ViewToggleRow.h"

#include "Preview/QuickLookController.h"
#include "Preview/ViewToggles.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTimer>

namespace texelforge {

ViewToggleRow::ViewToggleRow(QuickLookController& controller, QWidget* parent)
    : QWidget(parent), full_(new ViewToggles(controller, false, this)), compact_(new ViewToggles(controller, true, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both forms' signals are forwarded, so the owner need not know which form is on screen.
    for (ViewToggles* form : {full_, compact_})
        connect(form, &ViewToggles::backgroundSettingsClicked, this, &ViewToggleRow::backgroundSettingsClicked);
    // Once per turn of the event loop, however many fields changed.
    connect(&controller, &QuickLookController::changed, this, [this] {
        if (refreshScheduled_) return;
        refreshScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            refreshScheduled_ = false;
            full_->refresh();
            compact_->refresh();
            // A toggle appearing or going (Fullbright) changes what fits.
            choose();
        });
    });
    choose();
}

ViewToggles& ViewToggleRow::shown() const {
    return isCompact() ? *compact_ : *full_;
}

bool ViewToggleRow::isCompact() const {
    // isVisibleTo(this) reads the state choose set, so the answer holds even before the row itself
    // is shown.
    return !full_->isVisibleTo(this);
}

QSize ViewToggleRow::sizeHint() const {
    // The full form's size is preferred and the compact form's is the minimum, so the controls bar
    // may shrink the row down to the compact width.
    return full_->sizeHint();
}

QSize ViewToggleRow::minimumSizeHint() const {
    return compact_->sizeHint();
}

void ViewToggleRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose();
}

void ViewToggleRow::choose() {
    // For example, a full form 420 wide in a row 380 wide shows the compact one. With a row 30
    // high and a form 24 high, the form is placed at y 3.
    const bool fits = full_->sizeHint().width() <= width();
    full_->setVisible(fits);
    compact_->setVisible(!fits);
    ViewToggles& form = fits ? *full_ : *compact_;
    const QSize size = form.sizeHint();
    form.setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
}

} // namespace texelforge
