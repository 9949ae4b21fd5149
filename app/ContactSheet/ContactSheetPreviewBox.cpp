/*
 * Shows the preview image fitted and centred in the fixed-size box, with a layered shadow and a
 * thin outline, or an indeterminate progress bar while there is no image. `setImage` decides
 * between the two: the spinner is visible exactly while `image_` is empty. `imageFrame` computes
 * the fitted rectangle that `paintEvent` draws into.
 */
#include "ContactSheet/ContactSheetPreviewBox.h"

#include "ContactSheet/ContactSheetPreview.h"
#include "Views/ImageWidget.h"

#include <QPainter>
#include <QProgressBar>

namespace texelforge {

namespace {

constexpr int spinnerWidth = 60;

} // namespace

ContactSheetPreviewBox::ContactSheetPreviewBox(QWidget* parent)
    : QWidget(parent), spinner_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("contactSheetPreview"));
    //: Contact sheet dialog: the preview's accessibility label
    setAccessibleName(tr("Preview"));
    setFixedSize(static_cast<int>(ContactSheetPreview::boxWidth),
                 static_cast<int>(ContactSheetPreview::boxHeight));
    // A range of 0 to 0 turns the progress bar into a busy indicator with no value.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedWidth(spinnerWidth);
    // Only the box speaks for itself.
    spinner_->setAccessibleName(accessibleName());
}

void ContactSheetPreviewBox::setImage(std::optional<QImage> image) {
    // A null QImage is treated as no image, so the spinner shows instead of an empty frame.
    if (image && image->isNull()) image.reset();
    image_ = std::move(image);
    spinner_->setVisible(!image_);
    update();
}

QRectF ContactSheetPreviewBox::imageFrame() const {
    if (!image_) return {};
    // Fitted by the device-independent size: a 572-pixel image at ratio 2 counts as 286 points.
    return ImageWidget::fitted(image_->deviceIndependentSize(), QRectF(rect()));
}

void ContactSheetPreviewBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize hint = spinner_->sizeHint();
    // Centred horizontally and vertically; in the 286-point box the 60-point spinner starts at x =
    // (286 − 60) / 2 = 113.
    spinner_->setGeometry((width() - spinnerWidth) / 2, (height() - hint.height()) / 2, spinnerWidth,
                          hint.height());
}

void ContactSheetPreviewBox::paintEvent(QPaintEvent*) {
    const QRectF frame = imageFrame();
    // With no image the frame is empty and nothing is painted; the spinner child draws itself.
    if (frame.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Black at 25 %, 3 points of blur, 1 point down: a few widening layers of the remaining opacity.
    painter.setPen(Qt::NoPen);
    for (int ring = 3; ring >= 1; --ring) {
        // Alphas are 64/4 = 16, 64/3 = 21 and 64/2 = 32 for rings 3, 2 and 1; the rings overlap,
        // so the shadow darkens toward the image.
        painter.setBrush(QColor(0, 0, 0, 64 / (ring + 1)));
        // Each layer is shifted 1 point down, grown by `ring` on every side, with its corner
        // radius equal to `ring`.
        painter.drawRoundedRect(frame.translated(0, 1).adjusted(-ring, -ring, ring, ring), ring, ring);
    }
    painter.drawImage(frame, *image_);
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlphaF(0.15f);
    painter.setPen(QPen(separator, 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a point so the 1-point pen falls inside the frame.
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace texelforge
