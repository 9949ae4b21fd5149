#pragma once
// The animation bar's frame strip: a row of frame tiles, one per slot of the shown frame set, in a
// horizontal scroll area whose scroll bars stay hidden; the wheel and dragging still scroll it. A click on
// a present frame tells its id; a missing frame does not react. It never scrolls by itself. Main thread
// only; throws nothing.

#include "RADIdu/Model/UUID.h"

#include <QImage>
#include <QPoint>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace texelforge {

class FrameTile;

class FrameStrip : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int tileSpacing = 6;

    explicit FrameStrip(QWidget* parent = nullptr);

    // Shows these slots; the tiles are made again only when the slots differ.
    void setSlots(const std::vector<std::optional<radidu::UUID>>& frames);
    void setCurrent(const std::optional<radidu::UUID>& current);
    void setImages(const std::function<QImage(const radidu::UUID&)>& image);
    // Help texts and accessible names of the tiles, by slot.
    void describe(const std::function<void(FrameTile&)>& describe);

    const std::vector<FrameTile*>& tiles() const { return tiles_; }

signals:
    void frameClicked(const radidu::UUID& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* row_;
    QHBoxLayout* layout_;
    std::vector<std::optional<radidu::UUID>> slots_;
    std::vector<FrameTile*> tiles_;
    std::optional<QPoint> pressed_;
    int pressedScroll_ = 0;
    bool dragging_ = false;
};

} // namespace texelforge
