#include "Views/ContentUnavailableView.h"

#include "App/SystemSymbol.h"

#include <QPainter>

namespace texelforge {

namespace {

constexpr qreal titleScale = 17.0 / 13.0;
constexpr qreal gap = 12;

} // namespace

ContentUnavailableView::ContentUnavailableView(QString symbol, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)) {
    setObjectName(QStringLiteral("contentUnavailable"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ContentUnavailableView::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    setAccessibleName(title_);
    update();
}

void ContentUnavailableView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font = this->font();
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * titleScale);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QSizeF symbolSize = SystemSymbol::size(symbol_, symbolPoints);
    const qreal textHeight = metrics.height();
    const qreal total = symbolSize.height() + gap + textHeight;
    const qreal top = (height() - total) / 2;
    const QRectF symbolRect(QPointF((width() - symbolSize.width()) / 2, top), symbolSize);
    SystemSymbol::paint(painter, symbolRect, symbol_, SystemSymbol::Weight::regular,
                        palette().color(QPalette::PlaceholderText));
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRectF(0, symbolRect.bottom() + gap, width(), textHeight), Qt::AlignCenter, title_);
}

} // namespace texelforge
