/*
 * Paints a fixed title and message through SheetRenderer::drawMessage on the Base colour, in
 * SheetView's light or dark style, and repaints when the palette changes.
 */
#include "MessageView.h"

#include "SheetView.h"
#include "ViewAppearance.h"

#include "TexelforgeKit/Sheets/SheetRenderer.h"

#include <QEvent>
#include <QPainter>

namespace texelforge {

MessageView::MessageView(QString title, QString message, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), message_(std::move(message)) {
    // paintEvent fills the whole widget, so Qt does not need to clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MessageView::changeEvent(QEvent* event) {
    // Light or dark is decided at paint time, so a repaint is enough to follow the new palette.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

void MessageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    texelforgekit::SheetRenderer::drawMessage(
        title_, message_, SheetView::style(ViewAppearance::isDark(*this)), QRectF(rect()), painter);
}

} // namespace texelforge
