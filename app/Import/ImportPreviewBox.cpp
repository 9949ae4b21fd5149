/*
 * Draws a fixed-height picture box with a rounded, clipped fill in the surroundings colour. Inside
 * it shows either the image fitted within the padding over a checkerboard, or a centred card
 * holding an indeterminate progress bar while no image is set. setImage switches between the two
 * states by hiding or showing the card, and placeSpinner re-centres the card at construction and
 * on every resize. The scaled copy that is drawn is cached in shown_, keyed by the image's cache
 * key, the target's device-pixel size and the device pixel ratio, so a repaint that changes none
 * of them reuses it.
 */
#include "Import/ImportPreviewBox.h"

#include "Style/Theme.h"
#include "Views/Checkerboard.h"
#include "Views/FittedImage.h"
#include "Views/PixelImage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include <utility>

namespace texelforge {

namespace {

constexpr int spinnerWidth = 72;
constexpr int cardInset = 12;
constexpr qreal cardRadius = 10;

// The busy indicator's card: the window colour lifted a little towards the text, as a material would.
class SpinnerCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = palette().color(QPalette::Window);
        // The card is the palette's window colour at 85% opacity, so the surroundings colour shows
        // faintly through it.
        fill.setAlphaF(0.85f);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), cardRadius, cardRadius);
    }
};

} // namespace

ImportPreviewBox::ImportPreviewBox(Sampling sampling, QWidget* parent)
    : QWidget(parent), sampling_(sampling) {
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card_ = new SpinnerCard(this);
    auto* layout = new QHBoxLayout(card_);
    layout->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    spinner_ = new QProgressBar(card_);
    // A range of 0 to 0 puts QProgressBar into its busy state instead of showing a fraction.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedWidth(spinnerWidth);
    layout->addWidget(spinner_);
    placeSpinner();
}

void ImportPreviewBox::setImage(std::optional<QImage> image) {
    // A null QImage is treated as no image, so the busy card shows rather than an empty box.
    if (image && image->isNull()) image.reset();
    image_ = std::move(image);
    card_->setVisible(!image_);
    update();
}

bool ImportPreviewBox::showsSpinner() const {
    return !image_;
}

QRectF ImportPreviewBox::imageRect() const {
    if (!image_) return {};
    // For example, a 300×210 box with 6 points of padding leaves a 288×198 area to fit the image
    // into.
    const QRectF inside = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    return PixelImage::fitted(QSizeF(image_->size()), inside);
}

QSize ImportPreviewBox::sizeHint() const {
    return {boxHeight, boxHeight};
}

QSize ImportPreviewBox::minimumSizeHint() const {
    // The minimum width is the card's own width plus the padding on both sides, so the busy card
    // always fits.
    return {card_->sizeHint().width() + 2 * static_cast<int>(padding), boxHeight};
}

void ImportPreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    painter.fillRect(box, Theme::Checkerboard::surroundings(palette()));
    const QRectF image = imageRect();
    // An empty rect means there is no image, so only the rounded fill is drawn.
    if (image.isEmpty()) return;
    // Antialiasing stays on only for the rounded clip outline; the checkerboard and the image are
    // then drawn without it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    Checkerboard::paint(painter, image, Theme::Checkerboard::light(palette()),
                        Theme::Checkerboard::dark(palette()));
    painter.drawImage(image, shownImage(image));
}

const QImage& ImportPreviewBox::shownImage(const QRectF& target) const {
    const qreal scale = devicePixelRatioF();
    // The target is converted to device pixels, rounding to whole pixels and growing to at least
    // 1×1 so scaled() never gets an empty size. For example, 99.6×50 at ratio 2 becomes 199×100.
    const QSize pixels = (target.size() * scale).toSize().expandedTo(QSize(1, 1));
    // The cached copy is reused only when the image, the pixel size and the ratio all match.
    if (shownKey_ == image_->cacheKey() && shown_.size() == pixels && shown_.devicePixelRatio() == scale)
        return shown_;
    // Pixels sampling is always sharp; fitted sampling asks FittedImage::isSharp with the target
    // width, the ratio and the image's width.
    const bool sharp =
        sampling_ == Sampling::pixels || FittedImage::isSharp(target.width(), scale, image_->width());
    shown_ = image_->scaled(pixels, Qt::IgnoreAspectRatio,
                            sharp ? Qt::FastTransformation : Qt::SmoothTransformation);
    // With the ratio set, drawImage maps the scaled pixels one to one onto the logical target
    // rect.
    shown_.setDevicePixelRatio(scale);
    shownKey_ = image_->cacheKey();
    return shown_;
}

void ImportPreviewBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpinner();
}

void ImportPreviewBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Every colour in paintEvent comes from the palette, so a palette change needs a repaint.
    if (event->type() == QEvent::PaletteChange) update();
}

void ImportPreviewBox::placeSpinner() {
    const QSize size = card_->sizeHint();
    // The card keeps its size hint and is centred; for example, a 400-wide box with a 96-wide card
    // puts the card at x 152.
    card_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

} // namespace texelforge
