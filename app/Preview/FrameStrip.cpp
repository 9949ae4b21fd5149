/*
 * Builds the frame strip as a scroll area around one row widget whose horizontal layout holds a
 * tile per slot, and turns mouse input on the viewport, the row and every tile into scrolling or a
 * click. setSlots rebuilds the tile list, and setCurrent, setImages and describe then walk that
 * list, so they act only on tiles made by the last setSlots. A press stores the global point and
 * the scroll value, moves past the drag distance scroll from there, and a release that never
 * dragged and ends inside a tile with a frame emits frameClicked.
 */
#include "Preview/FrameStrip.h"

#include "Preview/FrameTile.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace texelforge {

FrameStrip::FrameStrip(QWidget* parent) : QScrollArea(parent), row_(new QWidget), layout_(new QHBoxLayout(row_)) {
    setObjectName(QStringLiteral("frameStrip"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tile side plus the layout's 2-pixel top and bottom margins: 38 + 4 = 42.
    setFixedHeight(FrameTile::side + 4);
    viewport()->setAutoFillBackground(false);
    row_->setAutoFillBackground(false);
    layout_->setContentsMargins(0, 2, 0, 2);
    layout_->setSpacing(tileSpacing);
    // SetFixedSize keeps the row at its layout's size hint, so with widgetResizable off the row
    // can be wider than the viewport and the hidden horizontal bar gets a range to scroll.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(row_);
    // Filtering the viewport and the row as well as the tiles lets a press in the gaps between
    // tiles start a drag too.
    viewport()->installEventFilter(this);
    row_->installEventFilter(this);
}

void FrameStrip::setSlots(const std::vector<std::optional<radidu::UUID>>& frames) {
    // An empty slot list never takes this shortcut, but rebuilding it deletes nothing and makes
    // nothing.
    if (frames == slots_ && !tiles_.empty()) return;
    slots_ = frames;
    // Deleting a child widget also takes it out of its layout, so the layout is left without stale
    // items.
    for (FrameTile* tile : tiles_)
        delete tile;
    tiles_.clear();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        auto* tile = new FrameTile(static_cast<int>(i), slots_[i], row_);
        tile->installEventFilter(this);
        layout_->addWidget(tile, 0, Qt::AlignVCenter);
        tiles_.push_back(tile);
    }
    // Resizes the row to the new tile count at once, so the scroll range follows it.
    row_->adjustSize();
}

void FrameStrip::setCurrent(const std::optional<radidu::UUID>& current) {
    // With no current id no tile is marked, and a missing slot never is, since its empty frame
    // cannot equal an id.
    for (FrameTile* tile : tiles_)
        tile->setCurrent(current && tile->frame() == current);
}

void FrameStrip::setImages(const std::function<QImage(const radidu::UUID&)>& image) {
    // Missing slots are skipped, so the callback is only asked for ids that exist.
    for (FrameTile* tile : tiles_)
        if (tile->frame()) tile->setImage(image(*tile->frame()));
}

void FrameStrip::describe(const std::function<void(FrameTile&)>& describe) {
    for (FrameTile* tile : tiles_)
        describe(*tile);
}

void FrameStrip::wheelEvent(QWheelEvent* event) {
    // A vertical wheel scrolls the row sideways, as the strip only scrolls that way.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    // A horizontal delta wins, else the vertical one is used: one notch down (y = -120, step -30)
    // raises the value by 30.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    event->accept();
}

bool FrameStrip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        // Global positions stay steady while the row moves under the pointer, as local ones would
        // not.
        pressed_ = mouse->globalPosition().toPoint();
        pressedScroll_ = horizontalScrollBar()->value();
        dragging_ = false;
        // Consuming the press keeps tiles and the scroll area from acting on it; other buttons
        // fall through to the base filter.
        return true;
    }
    case QEvent::MouseMove: {
        if (!pressed_) break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int moved = mouse->globalPosition().toPoint().x() - pressed_->x();
        // Until the pointer has moved the platform's drag distance the scroll stays put, so a
        // small jitter still counts as a click.
        if (!dragging_ && std::abs(moved) >= QApplication::startDragDistance()) dragging_ = true;
        // Scrolls from the value at the press: dragging 50 pixels right from value 100 sets 50, so
        // the row follows the pointer.
        if (dragging_) horizontalScrollBar()->setValue(pressedScroll_ - moved);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_) break;
        pressed_.reset();
        const bool click = !dragging_;
        dragging_ = false;
        // The release goes to the widget that got the press, so only a press that began on a tile
        // can yield one here.
        auto* tile = qobject_cast<FrameTile*>(watched);
        // The release point must still lie inside the tile, so pressing a tile and letting go
        // elsewhere does nothing.
        if (click && tile && tile->frame() && tile->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            emit frameClicked(*tile->frame());
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace texelforge
