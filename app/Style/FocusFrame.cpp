#include "Style/FocusFrame.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace texelforge::FocusFrame {

void paint(QPainter& painter, const QStyleOption& from, const QRect& rect, const QWidget* widget,
           bool onSelection) {
    QStyleOptionFocusRect frame;
    frame.QStyleOption::operator=(from);
    frame.rect = rect;
    const QPalette::ColorGroup group =
        from.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    frame.backgroundColor = from.palette.color(group, onSelection ? QPalette::Highlight : QPalette::Window);
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, widget);
    if (!(from.state & QStyle::State_KeyboardFocusChange)) return;
    // A style's faint frame (Fusion's) hardly shows on a dark base or on the highlight: a line inside it in
    // the accent colour, or in the highlighted text's on the highlight, does in light and dark palettes.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(from.palette.color(group, onSelection ? QPalette::HighlightedText : QPalette::Highlight), 1));
    painter.drawRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    painter.restore();
}

} // namespace texelforge::FocusFrame
