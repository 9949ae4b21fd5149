#pragma once
// One of the two picture boxes of the import sheet's detail pane: a box 210 points high with rounded
// corners in the surroundings colour, holding its image fitted inside 6 points of padding over a
// checkerboard that covers exactly the image, or, while it has no image, a busy indicator on a rounded
// card. The picture as read is drawn sharp at or above its pixel size and smoothed below it; the converted
// texture always sharp. Main thread only; throws nothing.

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <optional>

class QProgressBar;

namespace texelforge {

class ImportPreviewBox : public QWidget {
    Q_OBJECT

public:
    enum class Sampling { fitted, pixels };

    static constexpr int boxHeight = 210;
    static constexpr qreal cornerRadius = 8;
    static constexpr qreal padding = 6;

    explicit ImportPreviewBox(Sampling sampling, QWidget* parent = nullptr);

    Sampling sampling() const { return sampling_; }
    // None shows the busy indicator.
    const std::optional<QImage>& image() const { return image_; }
    void setImage(std::optional<QImage> image);
    bool showsSpinner() const;

    // Where the image and its checkerboard show; empty without an image.
    QRectF imageRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The image scaled once to the device pixels of where it shows, so that repainting (the other box's busy
    // indicator, a resize of the sheet) does not scale a large picture again.
    const QImage& shownImage(const QRectF& target) const;
    void placeSpinner();

    Sampling sampling_;
    std::optional<QImage> image_;
    QWidget* card_;
    QProgressBar* spinner_;
    mutable QImage shown_;
    mutable qint64 shownKey_ = 0;
};

} // namespace texelforge
