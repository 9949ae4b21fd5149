/*
 * Draws a texture sheet into a widget while tile images are made on the view's own thread pool.
 * Each paint draws what the renderer has, then takes the entries it drew without an image and
 * queues one ImageRunnable per entry, keyed by id in loading_. The view and the worker race on
 * that job's Ticket by compare-exchange, so only one of them acts on it. A result is posted back
 * to the main thread, stored in the renderer, and only that tile is repainted. Width changes
 * relayout the renderer and make the widget as tall as the layout; the scale follows the screen
 * unless it is overridden.
 */
#include "SheetView.h"

#include "ViewAppearance.h"

#include "TexelforgeKit/Text/SystemFont.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRunnable>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace texelforge {

using radidu::TextureDirectory;
using radidu::UUID;
using texelforgekit::SheetRenderer;
using texelforgekit::TileRenderer;
using texelforgekit::TileStyle;

// A job's fate, decided once: whoever moves it out of `queued` first wins.
struct SheetView::Ticket {
    // Only queued can be left: the worker moves it to started, the view to cancelled.
    enum State { queued, started, cancelled };
    std::atomic<int> state{queued};
};

class SheetView::ImageRunnable : public QRunnable {
public:
    ImageRunnable(SheetRenderer::ImageJob job, std::shared_ptr<Ticket> ticket, QPointer<SheetView> view,
                  UUID id, std::shared_ptr<Statistics> statistics)
        : job_(std::move(job)), ticket_(std::move(ticket)), view_(std::move(view)), id_(id),
          statistics_(std::move(statistics)) {}

    void run() override {
        int expected = Ticket::queued;
        // A cancel came first, so the job is skipped and the pool deletes the runnable as usual.
        if (!ticket_->state.compare_exchange_strong(expected, Ticket::started)) return;
        ++statistics_->started;
        std::optional<QImage> image;
        try {
            image = job_();
        } catch (...) {
            // A lump whose bytes can no longer be read gets no image, like one that cannot be drawn.
        }
        // The view is looked at only on the main thread, where it lives and dies.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view = view_, ticket = ticket_, id = id_, image = std::move(image)]() mutable {
                // The QPointer is empty once the view is gone, so a late result is dropped; the
                // ticket lets finish tell this job from a newer one for the same id.
                if (view) view->finish(ticket, id, std::move(image));
            },
            Qt::QueuedConnection);
    }

private:
    SheetRenderer::ImageJob job_;
    std::shared_ptr<Ticket> ticket_;
    QPointer<SheetView> view_;
    UUID id_;
    std::shared_ptr<Statistics> statistics_;
};

SheetView::SheetView(texelforgekit::SheetContent content, qreal width, std::optional<QImage> fallbackIcon,
                     QWidget* parent)
    : QWidget(parent), renderer_(std::move(content), style(ViewAppearance::isDark(*this)), width),
      fallbackIcon_(std::move(fallbackIcon)), dark_(ViewAppearance::isDark(*this)) {
    // One thread fewer than the ideal count, but never fewer than two: an ideal count of 8 gives
    // 7, and one of 1 or 2 gives 2.
    queue_.setMaxThreadCount(std::max(QThread::idealThreadCount() - 1, 2));
    renderer_.setLoadsImagesInBackground(true);
    // Everything it shows it paints itself, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateScale();
    setWidth(static_cast<int>(std::lround(width)));
}

SheetView::~SheetView() {
    // Queued jobs are cancelled and taken back, then waitForDone blocks until running ones end;
    // their posted results find the QPointer empty.
    for (const auto& [id, loading] : loading_)
        cancel(loading);
    loading_.clear();
    queue_.waitForDone();
}

TileStyle SheetView::style(bool dark) {
    using texelforgekit::SystemFont;
    return TileStyle(dark, SystemFont::monospaced(11), SystemFont::regular(10), SystemFont::emphasized(12));
}

void SheetView::followWidth(QWidget* viewport) {
    if (followed_) followed_->removeEventFilter(this);
    followed_ = viewport;
    if (!viewport) return;
    viewport->installEventFilter(this);
    setWidth(viewport->width());
}

void SheetView::setWidth(int width) {
    // A zero or negative width is laid out as 1 point.
    width = std::max(width, 1);
    renderer_.relayout(width);
    // Rounded up so the last row isn't clipped: a layout 640.2 high gives 641.
    const int height = static_cast<int>(std::ceil(renderer_.layout().height()));
    // Resizing calls resizeEvent, which calls setWidth again; by then the size matches, so the
    // recursion stops after one round.
    if (size() != QSize(width, height)) resize(width, height);
    update();
}

void SheetView::setScaleOverride(std::optional<qreal> scale) {
    scaleOverride_ = scale;
    updateScale();
}

void SheetView::updateScale() {
    const qreal scale = scaleOverride_.value_or(ViewAppearance::backingScale(*this));
    // An unchanged scale returns early, so no repaint is asked for.
    if (scale == renderer_.scale()) return;
    // Tiles cached so far keep the scale they were rendered at.
    renderer_.setScale(scale);
    update();
}

void SheetView::watchWindow() {
    QWindow* handle = window()->windowHandle();
    // Reconnects only when the window handle changed, keeping a single screenChanged connection.
    if (handle == watchedWindow_) return;
    if (watchedWindow_) disconnect(watchedWindow_, &QWindow::screenChanged, this, nullptr);
    watchedWindow_ = handle;
    if (handle) connect(handle, &QWindow::screenChanged, this, [this] { updateScale(); });
}

QRect SheetView::visibleRect() const {
    QRect visible = rect();
    for (const QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // Each ancestor's rectangle, mapped into this view's coordinates, clips the result; inside
        // a scroll area the viewport leaves only the scrolled-to strip.
        visible &= QRect(mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow()) break;
    }
    return visible;
}

bool SheetView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        // The window handle can appear or change on showing and reparenting, so the screen watch
        // and the scale are refreshed each time.
        watchWindow();
        updateScale();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool SheetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == followed_ && event->type() == QEvent::Resize) setWidth(followed_->width());
    return QWidget::eventFilter(watched, event);
}

void SheetView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Whoever resizes the view, its height is the sheet's.
    setWidth(width());
}

void SheetView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        const bool dark = ViewAppearance::isDark(*this);
        // Tiles get a new style only when the appearance flips between light and dark; any palette
        // change still repaints with the new Base colour.
        if (dark != dark_) {
            dark_ = dark;
            renderer_.setTiles(TileRenderer(renderer_.tiles().rendering(), style(dark)));
        }
        update();
    }
    QWidget::changeEvent(event);
}

void SheetView::paintEvent(QPaintEvent* event) {
    const QRect dirty = event->rect();
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.fillRect(dirty, palette().color(QPalette::Base));
        renderer_.draw(QRectF(dirty), renderer_.scale(), fallbackIcon_, painter);
    }
    // Runs after the painter is gone; the entries are those this paint drew without an image.
    load(renderer_.takeMissing());
}

void SheetView::load(std::vector<TextureDirectory::Entry> entries) {
    const QRectF visible(visibleRect());
    // Jobs whose tile has no frame or no longer meets the visible part are dropped, so scrolling
    // away stops work that hasn't started.
    for (auto it = loading_.begin(); it != loading_.end();) {
        const QRectF frame = renderer_.frame(it->first);
        if (!frame.isEmpty() && frame.intersects(visible)) {
            ++it;
            continue;
        }
        cancel(it->second);
        it = loading_.erase(it);
    }
    for (const auto& entry : entries) {
        const UUID id = entry.id();
        // An entry already being loaded isn't queued twice.
        if (loading_.contains(id)) continue;
        auto ticket = std::make_shared<Ticket>();
        // The raw pointer is kept so that cancel can take the runnable back from the pool.
        auto* runnable = new ImageRunnable(renderer_.imageJob(entry), ticket, this, id, statistics_);
        loading_.emplace(id, Loading{ticket, runnable});
        ++statistics_->queued;
        queue_.start(runnable);
    }
}

void SheetView::cancel(const Loading& loading) {
    int expected = Ticket::queued;
    // A job that has started finishes, and its image is still stored.
    if (!loading.ticket->state.compare_exchange_strong(expected, Ticket::cancelled)) return;
    ++statistics_->cancelled;
    // Not started, so not yet deleted by the pool: still queued, it comes back to us. A thread that has just
    // taken it sees the ticket and returns at once.
    if (queue_.tryTake(loading.runnable)) delete loading.runnable;
}

void SheetView::finish(const std::shared_ptr<Ticket>& ticket, const UUID& id, std::optional<QImage> image) {
    // The entry is erased only when its ticket matches: after a started job was dropped and its
    // tile queued again, the old result must not end the new load.
    if (const auto found = loading_.find(id); found != loading_.end() && found->second.ticket == ticket)
        loading_.erase(found);
    renderer_.store(std::move(image), id);
    // Only the tile's own frame is repainted, which may find more missing tiles.
    update(renderer_.frame(id).toAlignedRect());
}

} // namespace texelforge
