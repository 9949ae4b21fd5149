#pragma once
// Draws a widget and its children at an opacity, through one graphics effect kept on it. Main thread
// only; throws nothing.

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace texelforge {

inline void setWidgetOpacity(QWidget& widget, double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
    // At full strength the widget draws itself directly.
    effect->setEnabled(opacity < 1);
}

} // namespace texelforge
