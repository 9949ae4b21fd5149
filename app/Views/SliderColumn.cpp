/*
 * Stacks a header row, with the name at the leading edge and the value at the trailing edge, above
 * a slider widget. The name is in the secondary colour and the value in equal-width digits.
 * Dimming changes the opacity of the value and the slider but never the name. setSlider swaps the
 * slider in place and carries over its opacity and keyboard focus.
 */
#include "Views/SliderColumn.h"

#include "Views/ViewFonts.h"
#include "Views/WidgetOpacity.h"

#include <QApplication>
#include <QBoxLayout>

#include <algorithm>

namespace texelforge {

SliderColumn::SliderColumn(bool dimmed, QWidget* name, QWidget* value, QWidget* slider, QWidget* parent)
    : QWidget(parent), name_(name), value_(value), slider_(slider) {
    // No wider than its size hint: 178, or more when a larger font needs it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    const QFont callout = ViewFonts::callout(font());
    name_->setFont(callout);
    name_->setForegroundRole(QPalette::PlaceholderText);
    value_->setFont(ViewFonts::monospacedDigits(callout));
    header->addWidget(name_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(value_, 0, Qt::AlignVCenter);

    layout_ = new QVBoxLayout(this);
    QVBoxLayout* layout = layout_;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(header);
    layout->addWidget(slider_);
    // Set to the opposite first so that setDimmed's equality check passes and the opacity is
    // applied at construction.
    dimmed_ = !dimmed;
    setDimmed(dimmed);
}

QSize SliderColumn::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // Never below maximumColumnWidth; with the Maximum policy, the hint is also the widest the
    // column grows.
    hint.setWidth(std::max(hint.width(), maximumColumnWidth));
    return hint;
}

void SliderColumn::setSlider(QWidget* slider) {
    // Checked before the swap, because hiding the old slider moves focus away from it.
    const bool focused = slider_->isAncestorOf(QApplication::focusWidget()) || slider_->hasFocus();
    // replaceWidget returns the layout item that held the old slider, which the caller must
    // delete.
    delete layout_->replaceWidget(slider_, slider);
    slider_->hide();
    // deleteLater defers the deletion to the event loop, so a call made from one of the old
    // slider's own signals does not destroy it during that call.
    slider_->deleteLater();
    slider_ = slider;
    setWidgetOpacity(*slider_, opacity());
    if (focused) slider_->setFocus(Qt::OtherFocusReason);
}

void SliderColumn::setDimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    setWidgetOpacity(*value_, opacity());
    setWidgetOpacity(*slider_, opacity());
}

} // namespace texelforge
