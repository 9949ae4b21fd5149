/*
 * Watches the covered control's events. On a tooltip event inside its own rectangle, it shows its
 * text there and consumes the event. While it is the covered control's child, it follows that
 * control's size.
 */
#include "Views/ToolTipArea.h"

#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>

namespace texelforge {

ToolTipArea::ToolTipArea(QWidget& covered, QWidget* parent) : QWidget(parent), covered_(&covered) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    covered.installEventFilter(this);
    if (parent == &covered) setGeometry(covered.rect());
}

ToolTipArea::~ToolTipArea() {
    // covered_ is a QPointer, so a control already destroyed is skipped.
    if (covered_) covered_->removeEventFilter(this);
}

void ToolTipArea::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // Only a tooltip this area put up is replaced or hidden.
    if (!showing_ || !QToolTip::isVisible()) return;
    if (text_.isEmpty())
        QToolTip::hideText();
    else
        showToolTip(QCursor::pos());
}

QRect ToolTipArea::rectInCovered() const {
    if (!covered_) return {};
    return QRect(covered_->mapFromGlobal(mapToGlobal(QPoint(0, 0))), size());
}

void ToolTipArea::showToolTip(const QPoint& globalPosition) {
    QToolTip::showText(globalPosition, text_, covered_, rectInCovered());
    showing_ = true;
}

bool ToolTipArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != covered_) return false;
    if (event->type() == QEvent::Resize && parentWidget() == covered_) setGeometry(covered_->rect());
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // Outside the rectangle, while hidden or without text, the event goes on to the control's own
    // tooltip handling.
    if (!isVisible() || text_.isEmpty() || !rectInCovered().contains(help->pos())) {
        showing_ = false;
        return false;
    }
    showToolTip(help->globalPos());
    return true;
}

} // namespace texelforge
