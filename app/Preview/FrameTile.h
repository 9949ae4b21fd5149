#pragma once
// One tile of the animation bar's frame strip: the frame's picture without smoothing in a 34 × 34 square
// with 2 of margin, outlined in the highlight colour when it is the frame on screen, faintly otherwise; or,
// for a frame the WAD lacks, a warning sign outlined in the error colour. Clicks are the strip's to judge.
// Main thread only; throws nothing.

#include "RADIdu/Model/UUID.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace texelforge {

class FrameTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int picture = 34;
    static constexpr int margin = 2;
    static constexpr int side = picture + 2 * margin;

    FrameTile(int slot, std::optional<radidu::UUID> frame, QWidget* parent = nullptr);

    int slot() const { return slot_; }
    const std::optional<radidu::UUID>& frame() const { return frame_; }
    bool isMissing() const { return !frame_; }
    bool isCurrent() const { return current_; }
    void setCurrent(bool current);
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int slot_;
    std::optional<radidu::UUID> frame_;
    bool current_ = false;
    QImage image_;
};

} // namespace texelforge
