/*
 * Paints one symbol over its whole rectangle in the tint, or else in the foreground role's colour,
 * and asks for the symbol's own size, rounded up.
 */
#include "Views/SymbolView.h"

#include <QPainter>

#include <cmath>
#include <utility>

namespace texelforge {

SymbolView::SymbolView(QString name, qreal points, SystemSymbol::Weight weight, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), points_(points), weight_(weight) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks and hovers go through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setName(QString name) {
    if (name == name_) return;
    name_ = std::move(name);
    // The size hint depends on the name, so layouts are told; a tint change only repaints.
    updateGeometry();
    update();
}

void SymbolView::setTint(std::optional<QColor> tint) {
    if (tint == tint_) return;
    tint_ = std::move(tint);
    update();
}

QColor SymbolView::color() const {
    return tint_.value_or(palette().color(foregroundRole()));
}

QSize SymbolView::sizeHint() const {
    const QSizeF size = SystemSymbol::size(name_, points_);
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SystemSymbol::paint(painter, QRectF(rect()), name_, weight_, color());
}

} // namespace texelforge
