/*
 * Answers three questions a view asks of its surroundings. Dark or light is left to the kit's rule
 * applied to the widget's own palette. The scale comes from the native window behind the widget's
 * top-level window. The dark palette is built fresh on each call from fixed colours.
 */
#include "ViewAppearance.h"

#include "TexelforgeKit/Desktop/Appearance.h"

#include <QWidget>
#include <QWindow>

namespace texelforge::ViewAppearance {

bool isDark(const QWidget& widget) {
    return texelforgekit::Appearance::isDark(widget.palette());
}

qreal backingScale(const QWidget& widget) {
    // window() gives the top-level widget, or the widget itself when it is one; its native window
    // handle stays null until Qt creates it, as before the widget is first shown, and that is when
    // the fallback scale applies.
    const QWidget* window = widget.window();
    if (const QWindow* handle = window ? window->windowHandle() : nullptr) return handle->devicePixelRatio();
    return scaleWithoutWindow;
}

QPalette darkPalette() {
    const QColor window(50, 50, 50), base(30, 30, 30), text(235, 235, 235), disabled(128, 128, 128);
    // This constructor derives every role from the one button colour; each setColor below then
    // overrides the role it names in all colour groups at once.
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(75, 75, 75));
    palette.setColor(QPalette::Midlight, QColor(62, 62, 62));
    palette.setColor(QPalette::Mid, QColor(40, 40, 40));
    palette.setColor(QPalette::Dark, QColor(25, 25, 25));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(40, 120, 220));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabled);
    palette.setColor(QPalette::Link, QColor(90, 160, 255));
    // Only these three text roles get the grey of disabled widgets; every other role keeps one
    // colour for active, inactive and disabled alike.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace texelforge::ViewAppearance
