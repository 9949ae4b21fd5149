#pragma once
// The drawing inside the preview canvas's scroll area: the canvas colour, then the texture once or tiled
// 3 × 3, a liquid's warp frame, a decal over its wall or a sky's two layers scrolling, each over the
// checkerboard or the wall behind, with the centre tile outlined and the seams of a half offset marked.
// It paints only the exposed rectangle, mapped back onto whole source pixels without smoothing, so that
// any magnification costs only what shows; edges land on device pixels. Its size is set by the canvas.
// To accessibility it is the "Scrolling sky" while the sky scrolls, else the preview of the texture.
// Main thread only; throws nothing.

#include "Preview/SkyLayerImages.h"

#include "RADIdu/Games/SkyScroll.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

namespace texelforge {

class QuickLookController;
class QuickLookRenderer;

class CanvasContent : public QWidget {
    Q_OBJECT

public:
    // What the canvas shows, chosen from the lump on screen and the images ready.
    enum class Kind { noSelection, infoCard, sky, warp, still, notReady };

    // The room left around the content on every side.
    static constexpr double margin = 32;

    CanvasContent(QuickLookController& controller, QuickLookRenderer& renderer, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // The content's size in texels (all tiles); empty unless a texture view shows.
    const QSizeF& texels() const { return texels_; }
    double scale() const { return scale_; }
    // Where the content lies in this widget.
    QRectF contentRect() const;

    // Chooses the content and its size in texels from the controller and the images.
    void refresh();
    // The magnification at which `texels` fit in `available` with the margin all round.
    static double fit(const QSizeF& available, const QSizeF& texels);
    void setScale(double scale) { scale_ = scale; }
    // The rectangles the copies of a sky layer fill, offset by `offset` of a tile towards the top left,
    // their edges on whole device pixels.
    static std::vector<QRectF> skyCopies(const QSizeF& layerSize, int tiles, double offset, double devicePixelRatio);
    // The fraction of a tile each layer has moved `seconds` after the layers were made.
    static radidu::SkyScroll::Offsets skyOffsets(const radidu::SkyScroll& scroll, double seconds);

signals:
    void kindChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintTiled(QPainter& painter, const QRectF& exposed, const QImage& image, bool coversTiles);
    void paintDecal(QPainter& painter, const QRectF& exposed, const QImage& image);
    void paintSky(QPainter& painter, const QRectF& exposed, const SkyLayerImages& layers);
    void paintSurface(QPainter& painter, const QRectF& exposed, const QRectF& area);
    void paintCentreTileMarks(QPainter& painter, const QRectF& tile, int tiles);
    double snapped(double value) const;
    QRectF snapped(const QRectF& rect) const;
    // Draws the part of the image that falls in `exposed`, the image stretched over `target`.
    void drawPixels(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& exposed) const;

    QPointer<QuickLookController> controller_;
    QPointer<QuickLookRenderer> renderer_;
    Kind kind_ = Kind::noSelection;
    QSizeF texels_;
    // The texture's level-0 size (a sky's, a decal's or a tile's).
    QSizeF textureSize_;
    double scale_ = 1;
    double pinched_ = 1;
};

} // namespace texelforge
