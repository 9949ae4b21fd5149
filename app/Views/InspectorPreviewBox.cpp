/*
 * Paints the preview box in layers. First comes a rounded clip filled with the surroundings
 * colour. Then, for a texture, the checkerboard and the preview go in the padded, fitted image
 * rectangle; for any other lump, the centred document symbol does. Last comes a one-pixel edge
 * drawn without the clip. `setTexture` and `setPreview` only store state and schedule a repaint;
 * `imageRect` serves both painting and callers, so both agree on where the image sits.
 */
#include "Views/InspectorPreviewBox.h"

#include "Style/SystemSymbol.h"
#include "Style/Theme.h"
#include "Views/Checkerboard.h"
#include "Views/PixelImage.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace texelforge {

namespace {

constexpr qreal documentSymbolPoints = 56;

} // namespace

InspectorPreviewBox::InspectorPreviewBox(QWidget* parent) : QWidget(parent) {
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // At least one pixel remains between the two 8-point paddings: 17 in all.
    setMinimumWidth(2 * static_cast<int>(padding) + 1);
}

void InspectorPreviewBox::setTexture(bool isTexture) {
    if (isTexture == isTexture_) return;
    isTexture_ = isTexture;
    update();
}

void InspectorPreviewBox::setPreview(std::optional<QImage> preview) {
    preview_ = std::move(preview);
    update();
}

void InspectorPreviewBox::setLumpName(const QString& name) {
    //: Spoken name of the inspector's preview box
    setAccessibleName(tr("Preview of %1").arg(name));
}

QRectF InspectorPreviewBox::imageRect() const {
    // An opaque lump or a preview not yet rendered leaves the rectangle empty, so `paintEvent`
    // draws only the fill.
    if (!isTexture_ || !preview_) return {};
    const QRectF inside = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    return PixelImage::fitted(QSizeF(preview_->size()), inside);
}

void InspectorPreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);

    // The clip is saved and restored so the edge stroked below is not cut by the rounded path.
    painter.save();
    painter.setClipPath(shape);
    // The surroundings colour is the quaternary fill the opaque lump's box shows too.
    painter.fillRect(box, Theme::Checkerboard::surroundings(palette()));
    if (isTexture_) {
        if (const QRectF image = imageRect(); !image.isEmpty()) {
            Checkerboard::paint(painter, image, Theme::Checkerboard::light(palette()),
                                Theme::Checkerboard::dark(palette()));
            PixelImage::paint(painter, image, *preview_);
        }
    } else {
        const QSizeF symbol = SystemSymbol::size(QStringLiteral("doc"), documentSymbolPoints);
        SystemSymbol::paint(
            painter, QRectF(box.center() - QPointF(symbol.width(), symbol.height()) / 2, symbol),
            QStringLiteral("doc"), SystemSymbol::Weight::light, palette().color(QPalette::PlaceholderText));
    }
    painter.restore();

    // The edge, stroked inside the box.
    QPen edge(palette().color(QPalette::Mid), 1);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on the box's outermost pixels, and the radius
    // shrinks by the same half pixel to follow the clipped corner.
    const QRectF inset = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inset, cornerRadius - 0.5, cornerRadius - 0.5);
}

void InspectorPreviewBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Every colour here is read from the palette at paint time, so a palette change only needs a
    // repaint.
    if (event->type() == QEvent::PaletteChange) update();
}

} // namespace texelforge
