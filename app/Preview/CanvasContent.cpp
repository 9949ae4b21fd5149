/*
 * refresh() reads the controller and renderer, stores the Kind and fills texels_ and textureSize_;
 * the canvas then sets the scale, and contentRect() centres texels_ × scale_ in the widget.
 * paintEvent dispatches on the stored kind_ to paintTiled, paintDecal or paintSky. Each of these
 * lays down the surface with paintSurface, then the images through drawPixels, then the outline
 * and guides. Native pinch gestures skip the painting state and go to the controller as a running
 * magnification.
 */
#include "Preview/CanvasContent.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookRenderer.h"
#include "Style/Theme.h"

#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace texelforge {

namespace {

// Checker squares are in widget units and do not grow with the magnification.
constexpr double checkerSquare = 8;

QPen outlinePen() {
    QPen pen(Theme::QuickLook::tileOutline(), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({4, 3});
    pen.setMiterLimit(10);
    return pen;
}

QPen guidePen() {
    QPen pen(Theme::QuickLook::offsetGuide(), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({3, 4});
    pen.setMiterLimit(10);
    return pen;
}

// The outline lies wholly inside the rectangle.
void paintOutline(QPainter& painter, const QRectF& rect) {
    painter.setPen(outlinePen());
    painter.setBrush(Qt::NoBrush);
    // A 1-wide pen is centred on the path, so stroking the rectangle's own edge would put half the
    // stroke outside; insetting by half a unit keeps it in.
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
}

// Lines through the middle of each of `columns` seams across, and one along.
void paintOffsetGuides(QPainter& painter, const QRectF& frame, int columns) {
    painter.setPen(guidePen());
    for (int i = 0; i < columns; ++i) {
        // Each guide sits in the middle of its column: a 100-wide frame at 0 with 2 columns gets
        // lines at 25 and 75, and with 1 column at 50.
        const double x = frame.left() + frame.width() * (i + 0.5) / columns;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    }
    const double y = frame.top() + frame.height() / 2;
    painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
}

} // namespace

CanvasContent::CanvasContent(QuickLookController& controller, QuickLookRenderer& renderer, QWidget* parent)
    : QWidget(parent), controller_(&controller), renderer_(&renderer) {
    setObjectName(QStringLiteral("canvasContent"));
    // paintEvent fills the whole exposed rectangle with the canvas colour first, so Qt need not
    // clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::NoFocus);
}

QRectF CanvasContent::contentRect() const {
    const QSizeF size = texels_ * scale_;
    // When the content is larger than the widget, the origin goes negative and the content spills
    // out evenly on both sides.
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

double CanvasContent::fit(const QSizeF& available, const QSizeF& texels) {
    // The smaller ratio wins so both sides fit: 400 × 300 available and 64 × 64 texels give (300 −
    // 64) / 64 = 3.6875 rather than 5.25. An empty size gives 1.
    if (texels.isEmpty()) return 1;
    return std::min((available.height() - 2 * margin) / texels.height(),
                    (available.width() - 2 * margin) / texels.width());
}

void CanvasContent::refresh() {
    // The old kind is kept so that kindChanged fires only on a real change; the sizes are cleared
    // so that kinds without a texture report an empty size.
    const Kind before = kind_;
    kind_ = Kind::noSelection;
    texels_ = QSizeF();
    textureSize_ = QSizeF();
    if (!controller_ || !renderer_) return;
    const QuickLookController& controller = *controller_;
    const auto displayed = controller.displayedLump();
    const auto* texture = displayed ? displayed->mipTexture() : nullptr;
    if (!displayed) {
        kind_ = Kind::noSelection;
    } else if (!texture) {
        kind_ = Kind::infoCard;
    } else {
        // A sky animates only when it plays, the renderer has its layers and the profile gives a
        // scroll; otherwise a playing sky falls through to the later checks.
        const bool skyScrolls = controller.model() && controller.model()->profile().skyScroll().has_value();
        if (controller.isPlaying() && controller.isSky() && renderer_->skyLayers() && skyScrolls)
            kind_ = Kind::sky;
        else if (controller.isPlaying() && controller.isLiquid() && renderer_->warpedImage())
            kind_ = Kind::warp;
        else if (renderer_->images().contains(displayed->id()))
            kind_ = Kind::still;
        else
            kind_ = Kind::notReady;
    }
    if (kind_ == Kind::sky || kind_ == Kind::warp || kind_ == Kind::still) {
        const double w = static_cast<double>(texture->width());
        const double h = static_cast<double>(texture->height());
        textureSize_ = QSizeF(w, h);
        const double tiles = controller.isTiled() ? 3 : 1;
        if (kind_ == Kind::sky) {
            // Each sky layer is half the texture's width, by integer division: a 256 × 128 sky
            // gives 128 × 128 layers and, tiled, 384 × 384 texels. Widths under 4 and heights
            // under 2 fall back to 1.
            const double layerWidth = texture->width() >= 4 ? static_cast<double>(texture->width() / 2) : 1;
            const double layerHeight = texture->height() > 1 ? h : 1;
            texels_ = QSizeF(tiles * layerWidth, tiles * layerHeight);
        } else if (const auto layout = controller.decalLayout()) {
            // A decal's content is the whole wall grid, whatever the tiling: 3 columns of a
            // 64-wide wall give 192 texels across.
            texels_ = QSizeF(static_cast<double>(layout->columns * layout->wallWidth),
                             static_cast<double>(layout->rows * layout->wallHeight));
        } else {
            texels_ = QSizeF(tiles * w, tiles * h);
        }
    }
    QString spoken;
    if (kind_ == Kind::sky) {
        //: Accessibility label of the preview's sky, its two layers scrolling
        spoken = tr("Scrolling sky");
    } else if (kind_ == Kind::warp || kind_ == Kind::still) {
        // The texture chosen, also while an animation shows another frame of it.
        const auto lump = controller.lump();
        //: Accessibility label of the preview's texture, tiled or over its wall
        spoken = tr("Preview of %1").arg(lump ? Text::toQString(lump->name()) : QString());
    }
    // Set only when it differs, so a repeated refresh leaves the accessible name alone.
    if (accessibleName() != spoken) setAccessibleName(spoken);
    if (kind_ != before) emit kindChanged();
}

std::vector<QRectF> CanvasContent::skyCopies(const QSizeF& layerSize, int tiles, double offset,
                                             double devicePixelRatio) {
    const auto snap = [devicePixelRatio](double value) { return std::round(value * devicePixelRatio) / devicePixelRatio; };
    const double w = layerSize.width();
    const double h = layerSize.height();
    std::vector<QRectF> copies;
    // One more each way, to fill the edge the shift uncovers.
    for (int r = 0; r <= tiles; ++r) {
        for (int c = 0; c <= tiles; ++c) {
            // A copy's right edge and its neighbour's left edge come from the same value, so they
            // snap alike and no seam opens. With w = 100, offset 0.25 and 3 tiles, the 16 copies
            // run from −25 to 375, overhanging the 300-wide area; paintSky's clip trims them.
            const double left = snap(c * w - offset * w);
            const double right = snap((c + 1) * w - offset * w);
            const double top = snap(r * h - offset * h);
            const double bottom = snap((r + 1) * h - offset * h);
            copies.emplace_back(QPointF(left, top), QPointF(right, bottom));
        }
    }
    return copies;
}

radidu::SkyScroll::Offsets CanvasContent::skyOffsets(const radidu::SkyScroll& scroll, double seconds) {
    return scroll.offsets(seconds);
}

// Rounds to the nearest device pixel: at ratio 2, 10.3 becomes 10.5.
double CanvasContent::snapped(double value) const {
    const double ratio = devicePixelRatioF();
    return std::round(value * ratio) / ratio;
}

QRectF CanvasContent::snapped(const QRectF& rect) const {
    return QRectF(QPointF(snapped(rect.left()), snapped(rect.top())),
                  QPointF(snapped(rect.right()), snapped(rect.bottom())));
}

void CanvasContent::drawPixels(QPainter& painter, const QRectF& target, const QImage& image,
                               const QRectF& exposed) const {
    // A null image or an empty target draws nothing, which also keeps the divisions below off
    // zero.
    if (image.isNull() || target.isEmpty()) return;
    const QRectF visible = target & exposed;
    if (visible.isEmpty()) return;
    // Whole source pixels covering what shows: never more of the image than the screen needs.
    const double perPixelX = target.width() / image.width();
    const double perPixelY = target.height() / image.height();
    // A 64-wide image over a 640-wide target gives 10 units a pixel; a visible span from 125 to
    // 333 past the target's left takes source columns floor(12.5) = 12 to ceil(33.3) = 34, drawn
    // from 120 to 340. The clamps keep at least one pixel and stay inside the image.
    const int left = std::clamp(static_cast<int>(std::floor((visible.left() - target.left()) / perPixelX)), 0,
                                image.width() - 1);
    const int top = std::clamp(static_cast<int>(std::floor((visible.top() - target.top()) / perPixelY)), 0,
                               image.height() - 1);
    const int right = std::clamp(static_cast<int>(std::ceil((visible.right() - target.left()) / perPixelX)),
                                 left + 1, image.width());
    const int bottom = std::clamp(static_cast<int>(std::ceil((visible.bottom() - target.top()) / perPixelY)),
                                  top + 1, image.height());
    const QRectF destination(QPointF(snapped(target.left() + left * perPixelX), snapped(target.top() + top * perPixelY)),
                             QPointF(snapped(target.left() + right * perPixelX),
                                     snapped(target.top() + bottom * perPixelY)));
    painter.drawImage(destination, image, QRectF(left, top, right - left, bottom - top));
}

void CanvasContent::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Smoothing is off so that magnified texels draw as hard-edged squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF exposed = event->rect();
    painter.fillRect(exposed, Theme::QuickLook::canvas());
    if (!controller_ || !renderer_) return;
    const auto displayed = controller_->displayedLump();
    switch (kind_) {
    case Kind::still: {
        // Looked up again at paint time; if the image has gone since refresh(), only the canvas
        // colour shows.
        const auto found = renderer_->images().find(displayed->id());
        if (found == renderer_->images().end()) return;
        if (controller_->decalLayout())
            paintDecal(painter, exposed, found->second);
        else
            paintTiled(painter, exposed, found->second, false);
        return;
    }
    case Kind::warp:
        // The warped frame follows the same decal-or-tiled choice as a still; it already spans all
        // tiles, hence true.
        if (controller_->decalLayout())
            paintDecal(painter, exposed, *renderer_->warpedImage());
        else
            paintTiled(painter, exposed, *renderer_->warpedImage(), true);
        return;
    case Kind::sky:
        paintSky(painter, exposed, *renderer_->skyLayers());
        return;
    case Kind::noSelection:
    case Kind::infoCard:
    case Kind::notReady:
        return;
    }
}

void CanvasContent::paintSurface(QPainter& painter, const QRectF& exposed, const QRectF& area) {
    const auto& wall = renderer_->backgroundImage();
    // The wall image, when it is shown and rendered, replaces the checkerboard and is stretched
    // over the whole area.
    if (controller_->showsBackground() && wall) {
        drawPixels(painter, area, *wall, exposed);
        return;
    }
    const QRectF visible = area & exposed;
    if (visible.isEmpty()) return;
    // The clip trims the partial squares at the visible edges; restore drops it before the texture
    // is drawn.
    painter.save();
    painter.setClipRect(visible);
    painter.fillRect(visible, Theme::QuickLook::checkerLight());
    // Only the squares that show, counted from the area's top-left square, which is dark.
    const int firstColumn = static_cast<int>(std::floor((visible.left() - area.left()) / checkerSquare));
    const int lastColumn = static_cast<int>(std::ceil((visible.right() - area.left()) / checkerSquare));
    const int firstRow = static_cast<int>(std::floor((visible.top() - area.top()) / checkerSquare));
    const int lastRow = static_cast<int>(std::ceil((visible.bottom() - area.top()) / checkerSquare));
    const QColor dark = Theme::QuickLook::checkerDark();
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = firstColumn + ((firstColumn + row) % 2 == 0 ? 0 : 1); column < lastColumn; column += 2)
            painter.fillRect(QRectF(area.left() + column * checkerSquare, area.top() + row * checkerSquare,
                                    checkerSquare, checkerSquare),
                             dark);
    }
    painter.restore();
}

void CanvasContent::paintCentreTileMarks(QPainter& painter, const QRectF& tile, int tiles) {
    if (tiles >= 2) paintOutline(painter, tile);
    if (controller_->isOffset() && controller_->canOffset()) {
        // A still sky shifted by half shows its two layers side by side, each with its own seams.
        const int columns = controller_->isSky() && !controller_->isPlaying() ? 2 : 1;
        paintOffsetGuides(painter, tile, columns);
    }
}

void CanvasContent::paintTiled(QPainter& painter, const QRectF& exposed, const QImage& image, bool coversTiles) {
    const QRectF area = contentRect();
    const int tiles = controller_->isTiled() ? 3 : 1;
    paintSurface(painter, exposed, area);
    // The liquid alpha dims only the texture, not the surface under it; opacity goes back to 1
    // before the marks.
    painter.setOpacity(controller_->showsAlpha() ? controller_->liquidAlpha() : 1.0);
    const QSizeF tile(area.width() / tiles, area.height() / tiles);
    const auto cell = [&](int row, int column) {
        return QRectF(QPointF(area.left() + column * tile.width(), area.top() + row * tile.height()), tile);
    };
    // A warp frame already spans every tile, so it is stretched over the whole area once; a still
    // is drawn into each cell.
    if (coversTiles) {
        drawPixels(painter, area, image, exposed);
    } else {
        for (int row = 0; row < tiles; ++row) {
            for (int column = 0; column < tiles; ++column)
                drawPixels(painter, cell(row, column), image, exposed);
        }
    }
    painter.setOpacity(1);
    // tiles / 2 picks the middle cell: 1 of 3, or 0 when there is only one.
    paintCentreTileMarks(painter, cell(tiles / 2, tiles / 2), tiles);
}

void CanvasContent::paintDecal(QPainter& painter, const QRectF& exposed, const QImage& image) {
    const QRectF area = contentRect();
    paintSurface(painter, exposed, area);
    // The decal keeps its level-0 size at the current scale and is centred over the wall grid,
    // which covers it.
    const QSizeF size = textureSize_ * scale_;
    const QRectF decal(QPointF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2), size);
    drawPixels(painter, decal, image, exposed);
    paintOutline(painter, snapped(decal));
}

void CanvasContent::paintSky(QPainter& painter, const QRectF& exposed, const SkyLayerImages& layers) {
    const auto scroll = controller_->model() ? controller_->model()->profile().skyScroll() : std::nullopt;
    // Without a scroll in the profile, the sky draws nothing but the canvas colour.
    if (!scroll) return;
    const QRectF area = contentRect();
    const int tiles = controller_->isTiled() ? 3 : 1;
    const QSizeF layer(area.width() / tiles, area.height() / tiles);
    // The time since the layers were made drives the offsets, so each repaint advances the scroll.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - layers.start).count();
    const auto offsets = skyOffsets(*scroll, seconds);
    painter.save();
    painter.setClipRect(area & exposed);
    // The back layer is drawn first, then the front over it.
    for (const auto& [image, offset] : {std::pair{&layers.back, offsets.back}, std::pair{&layers.front, offsets.front}}) {
        for (const QRectF& copy : skyCopies(layer, tiles, offset, devicePixelRatioF()))
            drawPixels(painter, copy.translated(area.topLeft()), *image, exposed & area);
    }
    painter.restore();
    const QRectF centre(QPointF(area.left() + (tiles / 2) * layer.width(), area.top() + (tiles / 2) * layer.height()),
                        layer);
    if (tiles >= 2) paintOutline(painter, centre);
    if (controller_->isOffset()) paintOffsetGuides(painter, centre, 1);
}

bool CanvasContent::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture && controller_) {
        const auto displayed = controller_->displayedLump();
        // With no texture on screen, gestures go to the base class untouched.
        if (!displayed || !displayed->mipTexture()) return QWidget::event(event);
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            pinched_ = 1;
            controller_->setPinchStart(std::nullopt);
            break;
        // Each step multiplies in: values 0.1 then 0.1 give 1.1, then 1.21. Begin and end reset it
        // to 1 and clear the controller's pinch start.
        case Qt::ZoomNativeGesture:
            // Increments: the magnification counts from the gesture's start.
            pinched_ *= 1 + gesture->value();
            controller_->pinch(pinched_);
            break;
        case Qt::EndNativeGesture:
            pinched_ = 1;
            controller_->setPinchStart(std::nullopt);
            break;
        default:
            break;
        }
        // Every native gesture is accepted while a texture shows, including the types ignored
        // above.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

} // namespace texelforge
