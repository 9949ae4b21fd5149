#pragma once
// The scrolling sheet of a preview: a SheetRenderer with background loading on, drawn into a widget as wide
// as the scroll area's viewport it follows and as tall as the sheet's layout. Drawing never renders a
// texture: tiles appear without images, and their images are rendered by jobs on a private thread pool,
// stored and drawn on the main thread. Jobs of tiles that left the visible part are cancelled before they
// start; a destroyed view cancels its queued jobs and waits for the running ones, whose results it no
// longer receives. Main thread; throws nothing.

#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Sheets/SheetRenderer.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include "RADIdu/Model/UUID.h"

#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QWindow;

namespace texelforge {

class SheetView : public QWidget {
public:
    // Counts since the view was made, shared so that they outlive it.
    struct Statistics {
        std::atomic<std::int64_t> queued{0};
        // Queued jobs that never ran.
        std::atomic<std::int64_t> cancelled{0};
        std::atomic<std::int64_t> started{0};
    };

    SheetView(texelforgekit::SheetContent content, qreal width, std::optional<QImage> fallbackIcon,
              QWidget* parent = nullptr);
    ~SheetView() override;

    // The style of every preview view in the light (false) or dark appearance.
    static texelforgekit::TileStyle style(bool dark);

    texelforgekit::SheetRenderer& renderer() { return renderer_; }
    const texelforgekit::SheetRenderer& renderer() const { return renderer_; }

    // Keeps the view as wide as `viewport` (a scroll area's), from now on.
    void followWidth(QWidget* viewport);
    // The width given, the height of the sheet's layout for it.
    void setWidth(int width);
    // Pixels per point for tiles rendered from now on, in place of the window's; none goes back to it.
    void setScaleOverride(std::optional<qreal> scale);

    // The part of the view its ancestors leave visible, in its own coordinates.
    QRect visibleRect() const;
    // Whether image jobs are queued or running for tiles in view.
    bool isLoading() const { return !loading_.empty(); }
    const std::shared_ptr<Statistics>& statistics() const { return statistics_; }
    // The pool the jobs run on; at most max(ideal thread count − 1, 2) at once.
    QThreadPool& queue() { return queue_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ticket;
    class ImageRunnable;
    struct Loading {
        std::shared_ptr<Ticket> ticket;
        // Ours while queued; the pool's (deleted after running) once taken.
        ImageRunnable* runnable = nullptr;
    };

    void load(std::vector<radidu::TextureDirectory::Entry> entries);
    void cancel(const Loading& loading);
    void finish(const std::shared_ptr<Ticket>& ticket, const radidu::UUID& id, std::optional<QImage> image);
    void updateScale();
    void watchWindow();

    texelforgekit::SheetRenderer renderer_;
    std::optional<QImage> fallbackIcon_;
    std::unordered_map<radidu::UUID, Loading> loading_;
    std::optional<qreal> scaleOverride_;
    bool dark_ = false;
    QPointer<QWidget> followed_;
    QPointer<QWindow> watchedWindow_;
    std::shared_ptr<Statistics> statistics_ = std::make_shared<Statistics>();
    QThreadPool queue_;
};

} // namespace texelforge
