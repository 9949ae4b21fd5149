/*
 * Lays out one column per rendered mip level, each holding a PixelImage over a width label, in a
 * row that the constructor ends with a stretch so the columns pack to the left. setImages rebuilds
 * every column from scratch, and frame, image and item then read the stored entries by position.
 */
#include "Views/MipStrip.h"

#include "Views/PixelImage.h"
#include "Views/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace texelforge {

MipStrip::MipStrip(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QLabel(tr("Mip levels"), this);
    heading->setFont(TextStyle::weighted(TextStyle::callout(), QFont::DemiBold));
    heading->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(heading);
    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    row_->addStretch(1);
    layout->addLayout(row_);
}

// The longer side sets the scale: a 256 × 128 level 0 gives 72 / 256 = 0.28125 points per pixel,
// and an empty size gives 0.
qreal MipStrip::scale(QSize levelZero) {
    const int side = std::max(levelZero.width(), levelZero.height());
    return side > 0 ? levelZeroPoints / side : 0;
}

// With scale 0.28125, level 0 of 256 × 128 is 72 × 36, while level 5 of 8 × 4 is 2.25 × 1.125 and
// is raised to 3 × 3.
QSizeF MipStrip::frameSize(qreal scale, QSize image) {
    return {std::max(scale * image.width(), minimumSide), std::max(scale * image.height(), minimumSide)};
}

void MipStrip::setImages(QSize levelZero, std::vector<QImage> images) {
    // Images are compared by cache key, so the same shared images with the same level-0 size keep
    // the current widgets instead of rebuilding.
    const bool same =
        levelZero == levelZero_ && images.size() == images_.size() &&
        std::equal(images.begin(), images.end(), images_.begin(),
                   [](const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey(); });
    if (same) return;
    levelZero_ = levelZero;
    images_ = std::move(images);
    // Deleting a column deletes its PixelImage and label with it, since both are children of it.
    for (const Item& item : items_)
        delete item.widget;
    items_.clear();

    const qreal s = scale(levelZero_);
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const QImage& image = images_[i];
        const QSizeF frame = frameSize(s, image.size());
        auto* widget = new QWidget(this);
        //: Spoken name of one level in the inspector's mip strip: position, width and height
        widget->setAccessibleName(tr("Mip %1: %2 × %3").arg(i).arg(image.width()).arg(image.height()));
        auto* column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        auto* picture = new PixelImage(image, widget);
        picture->setFixedSize(static_cast<int>(std::ceil(frame.width())),
                              static_cast<int>(std::ceil(frame.height())));
        auto* width = new QLabel(QString::number(image.width()), widget);
        width->setFont(TextStyle::caption2());
        width->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        column->addWidget(width, 0, Qt::AlignHCenter);
        // Inserting at position i puts each column before the stretch added in the constructor, in
        // level order.
        row_->insertWidget(static_cast<int>(i), widget, 0, Qt::AlignBottom);
        // Now, not on the next turn of the event loop, as a layout would.
        widget->show();
        items_.push_back({widget, picture, frame});
    }
}

// The index must lie between 0 and itemCount() − 1, because at() checks the bounds.
QSizeF MipStrip::frame(int item) const {
    return items_.at(static_cast<std::size_t>(item)).frame;
}

PixelImage& MipStrip::image(int item) const {
    return *items_.at(static_cast<std::size_t>(item)).image;
}

QWidget& MipStrip::item(int item) const {
    return *items_.at(static_cast<std::size_t>(item)).widget;
}

} // namespace texelforge
