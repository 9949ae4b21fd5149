#include "Style/FocusFrame.h"

#include "Style/Theme.h"

#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>

namespace texelforge::FocusFrame {

namespace {

constexpr qreal radius = 2;

// The faces of buttons as Fusion fills them from the button colour (lightened the more the darker it is, a
// quarter less saturated): a raised one at its lightest, the top of its gradient under the white inner line,
// and a pressed or checked one.
std::array<QColor, 2> buttonFaces(const QColor& button) {
    QColor face = button.lighter(100 + std::max(1, (180 - qGray(button.rgb())) / 6));
    face.setHsv(face.hue(), face.saturation() * 3 / 4, face.value());
    const QColor top = face.darker(104).lighter(124);
    const auto underWhite = [](int channel) { return channel + (255 - channel) * 30 / 255; };
    return {QColor(underWhite(top.red()), underWhite(top.green()), underWhite(top.blue())), face.darker(110)};
}

} // namespace

QColor colour(const QPalette& palette, QPalette::ColorGroup group, bool onSelection) {
    if (onSelection)
        return Theme::readable(palette.color(group, QPalette::HighlightedText),
                               {palette.color(group, QPalette::Highlight)}, contrast);
    // A dark scheme's accent can be nearly as dark as its window (qt6ct's "darker"), a light one's as light
    // as a pressed button's face: lightened or darkened until it reads on every surface a Tab stop may stand
    // on.
    const auto [raised, pressed] = buttonFaces(palette.color(group, QPalette::Button));
    return Theme::readable(palette.color(group, QPalette::Highlight),
                           {palette.color(group, QPalette::Window), palette.color(group, QPalette::Base),
                            palette.color(group, QPalette::AlternateBase),
                            palette.color(group, QPalette::Button), raised, pressed},
                           contrast);
}

QPalette::ColorGroup group(const QStyleOption& option) {
    if (!(option.state & QStyle::State_Enabled)) return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

void stroke(QPainter& painter, const QRect& rect, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1));
    // A one-pixel pen centred half a pixel inside the edge covers the edge's pixels exactly.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void paint(QPainter& painter, const QStyleOption& from, const QRect& rect, bool onSelection, int inset) {
    // Shown once the keyboard moved the focus, as Fusion shows its own.
    if (!(from.state & QStyle::State_KeyboardFocusChange)) return;
    stroke(painter, rect.adjusted(inset, inset, -inset, -inset),
           colour(from.palette, group(from), onSelection));
}

} // namespace texelforge::FocusFrame
