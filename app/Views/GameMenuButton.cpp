#include "Views/GameMenuButton.h"

#include "Style/FocusFrame.h"
#include "Style/SystemSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace texelforge {

namespace {

const QString chevron = QStringLiteral("chevron.down");
constexpr qreal chevronSpacing = 3;

} // namespace

GameMenuButton::GameMenuButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setCursor(Qt::ArrowCursor);
    // Its whole text when the column has room; narrower only when the column is.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void GameMenuButton::setShowsChevron(bool shows) {
    if (showsChevron_ == shows) return;
    showsChevron_ = shows;
    updateGeometry();
    update();
}

QSizeF GameMenuButton::chevronSize() const {
    // The caption-2 size, a little smaller than the text, at a small scale.
    return SystemSymbol::size(chevron, QFontMetricsF(font()).height() * 0.8);
}

QSize GameMenuButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(text());
    if (showsChevron_) width += chevronSpacing + chevronSize().width();
    return QSize(static_cast<int>(std::ceil(width)) + 2, static_cast<int>(std::ceil(metrics.height())) + 2);
}

QSize GameMenuButton::minimumSizeHint() const {
    // Narrower than its text only when the column is: then the text is shortened, the chevron stays.
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(QStringLiteral("…"));
    if (showsChevron_) width += chevronSpacing + chevronSize().width();
    return QSize(static_cast<int>(std::ceil(width)) + 2, sizeHint().height());
}

void GameMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    QColor colour = palette().color(group, QPalette::PlaceholderText);
    // Pressed, the label darkens a little as a plain button's does.
    if (isDown()) colour = palette().color(group, QPalette::WindowText);
    const QFontMetricsF metrics(font());
    const QRectF content = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setFont(font());
    painter.setPen(colour);
    // The chevron keeps its place inside the button; the text gives way before it.
    const qreal chevronRoom = showsChevron_ ? chevronSpacing + chevronSize().width() : 0;
    const qreal textWidth = metrics.horizontalAdvance(text());
    const QRectF textRect(content.left(), content.top(),
                          std::max<qreal>(0, std::min(textWidth, content.width() - chevronRoom)),
                          content.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
    if (showsChevron_) {
        const QSizeF size = chevronSize();
        const QRectF box(textRect.right() + chevronSpacing, content.center().y() - size.height() / 2,
                         size.width(), size.height());
        SystemSymbol::paint(painter, box, chevron, SystemSymbol::Weight::bold, colour);
    }
    // The keyboard's place, on the edge: the text comes within a pixel of it.
    if (hasFocus()) {
        QStyleOption option;
        option.initFrom(this);
        FocusFrame::paint(painter, option, rect(), false, 0);
    }
}

} // namespace texelforge
