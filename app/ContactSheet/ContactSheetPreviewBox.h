#pragma once
// The contact-sheet dialog's picture of its output: 286 × 404 points, the image fitted and centred with a
// thin outline and a soft shadow under it, or a spinner (an indeterminate progress bar) while there is no
// image. One accessibility element, "Preview". Main thread only; throws nothing.

#include <QImage>
#include <QWidget>

#include <optional>

class QProgressBar;

namespace texelforge {

class ContactSheetPreviewBox : public QWidget {
    Q_OBJECT

public:
    explicit ContactSheetPreviewBox(QWidget* parent = nullptr);

    // An image whose device pixel ratio says how many pixels make a point; none shows the spinner.
    void setImage(std::optional<QImage> image);
    const std::optional<QImage>& image() const { return image_; }
    QProgressBar& spinner() const { return *spinner_; }
    // Where the image is drawn, in the box's coordinates; empty without one.
    QRectF imageFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QImage> image_;
    QProgressBar* spinner_;
};

} // namespace texelforge
