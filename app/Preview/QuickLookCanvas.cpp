/*
 * Shows the controller's current view: the drawn texture in a scroll area, or a message page with
 * "No Selection" or a lump's information card. The controller's and the renderer's changed signals
 * only schedule a refresh. That refresh lets CanvasContent decide what it shows, switches pages to
 * match, sizes the content and starts or stops the sky clock. While no zoom is set, layOut reports
 * the fitted scale back to the controller so that zoom steps start from it. A timer repaints a sky
 * at the screen's refresh rate, and only while the canvas is visible.
 */
#include "Preview/QuickLookCanvas.h"

#include "Preview/CanvasContent.h"
#include "Preview/InfoCard.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookRenderer.h"
#include "Style/Theme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace texelforge {

namespace {
// Applied to the canvas, the scroll area's viewport and the message page, so the Quick Look canvas
// colour fills every area between them.
void paintCanvasColour(QWidget& widget) {
    widget.setAutoFillBackground(true);
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, Theme::QuickLook::canvas());
    widget.setPalette(colours);
}
} // namespace

QuickLookCanvas::QuickLookCanvas(QuickLookController& controller, QuickLookRenderer& renderer, QWidget* parent)
    : QWidget(parent), controller_(&controller), renderer_(&renderer), skyClock_(new QTimer(this)) {
    setObjectName(QStringLiteral("quickLookCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    paintCanvasColour(*this);

    scrollArea_ = new QScrollArea;
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // layOut sets the content's size itself, and the scroll area scrolls over that size instead of
    // stretching the content to the viewport.
    scrollArea_->setWidgetResizable(false);
    paintCanvasColour(*scrollArea_->viewport());
    // Neither the scroll area nor its bars take focus, so keys reach the canvas, and keyPressEvent
    // passes them on to the panel.
    for (QScrollBar* bar : {scrollArea_->horizontalScrollBar(), scrollArea_->verticalScrollBar()})
        bar->setFocusPolicy(Qt::NoFocus);
    content_ = new CanvasContent(controller, renderer);
    scrollArea_->setWidget(content_);

    messagePage_ = new QWidget;
    paintCanvasColour(*messagePage_);
    //: Quick Look: the canvas when no texture is selected
    noSelection_ = new QLabel(tr("No Selection"));
    noSelection_->setForegroundRole(QPalette::PlaceholderText);
    QPalette grey = noSelection_->palette();
    grey.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 140));
    noSelection_->setPalette(grey);
    noSelection_->setFont(Theme::QuickLook::title3());
    infoCard_ = new InfoCard;
    auto* message = new QVBoxLayout(messagePage_);
    message->addStretch(1);
    message->addWidget(noSelection_, 0, Qt::AlignCenter);
    message->addWidget(infoCard_, 0, Qt::AlignCenter);
    message->addStretch(1);

    // Two pages: the scroll area is added first and the message page second; refresh shows one of
    // them by widget.
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(scrollArea_);
    pages_->addWidget(messagePage_);

    // A precise timer keeps the repaint interval close to the millisecond value that
    // updateSkyClock works out.
    skyClock_->setTimerType(Qt::PreciseTimer);
    connect(skyClock_, &QTimer::timeout, content_, [this] { content_->update(); });
    // Both sources only schedule. Any number of changes in one pass of the event loop lead to a
    // single refresh.
    connect(&controller, &QuickLookController::changed, this, &QuickLookCanvas::scheduleRefresh);
    connect(&renderer, &QuickLookRenderer::changed, this, &QuickLookCanvas::scheduleRefresh);
    refresh();
}

void QuickLookCanvas::scheduleRefresh() {
    // The flag stays set until the queued refresh runs, and refresh clears it first, so a change
    // made during that refresh schedules one more.
    if (refreshScheduled_) return;
    refreshScheduled_ = true;
    QMetaObject::invokeMethod(this, &QuickLookCanvas::refresh, Qt::QueuedConnection);
}

void QuickLookCanvas::refresh() {
    refreshScheduled_ = false;
    // Controller and renderer are guarded pointers; once either is destroyed, refresh does
    // nothing.
    if (!controller_ || !renderer_) return;
    content_->refresh();
    const auto kind = content_->kind();
    const bool drawing = kind != CanvasContent::Kind::noSelection && kind != CanvasContent::Kind::infoCard;
    pages_->setCurrentWidget(drawing ? static_cast<QWidget*>(scrollArea_) : messagePage_);
    noSelection_->setVisible(kind == CanvasContent::Kind::noSelection);
    infoCard_->setVisible(kind == CanvasContent::Kind::infoCard);
    if (kind == CanvasContent::Kind::infoCard) infoCard_->show(*controller_->displayedLump(), controller_->model());
    layOut();
    updateSkyClock();
    content_->update();
}

// Fits the content in the canvas, or uses the explicit zoom. The content gets the texels times the
// scale plus a margin on each side, and never less than the viewport. For example, 64×64 texels at
// scale 2 with a margin of 32 come to 192×192.
void QuickLookCanvas::layOut() {
    const QSizeF texels = content_->texels();
    const QSizeF available = size();
    // With nothing to draw, the content just fills the viewport at scale 1.
    if (texels.isEmpty()) {
        content_->setScale(1);
        content_->resize(scrollArea_->maximumViewportSize());
        return;
    }
    const double fitted = CanvasContent::fit(available, texels);
    const auto& zoom = controller_->zoom();
    // While fitted, the zoom field and the zoom steps start from the fit.
    if (!zoom) controller_->setEffectiveScale(fitted);
    // The fitted scale is used only when no zoom is set, and never below 0.01, so a tiny canvas
    // cannot scale the content to zero.
    const double scale = zoom ? *zoom : std::max(fitted, 0.01);
    content_->setScale(scale);
    const QSize viewport = scrollArea_->maximumViewportSize();
    const QSizeF needed = texels * scale + QSizeF(2 * CanvasContent::margin, 2 * CanvasContent::margin);
    content_->resize(std::max(viewport.width(), static_cast<int>(std::ceil(needed.width()))),
                     std::max(viewport.height(), static_cast<int>(std::ceil(needed.height()))));
}

bool QuickLookCanvas::isAnimatingSky() const {
    return skyClock_->isActive();
}

void QuickLookCanvas::updateSkyClock() {
    const bool sky = content_->kind() == CanvasContent::Kind::sky && isVisible();
    if (!sky) {
        skyClock_->stop();
        return;
    }
    double rate = 60;
    // A reported rate of 1 Hz or less is taken as unknown, and 60 Hz is used instead.
    if (const QScreen* screen = this->screen(); screen && screen->refreshRate() > 1) rate = screen->refreshRate();
    // The interval is one frame, rounded. At 60 Hz, 1000/60 = 16.67 gives 17 ms; at 144 Hz it
    // gives 7 ms. It is never below 1 ms.
    skyClock_->setInterval(std::max(1, static_cast<int>(std::lround(1000 / rate))));
    if (!skyClock_->isActive()) skyClock_->start();
}

void QuickLookCanvas::keyPressEvent(QKeyEvent* event) {
    // The panel's keys: nothing here scrolls by keyboard.
    event->ignore();
}

void QuickLookCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes can arrive after the controller or renderer is gone; layOut reads both, so the guard
    // keeps it from running then.
    if (controller_ && renderer_) layOut();
}

void QuickLookCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The clock runs only while the canvas is visible, so showing and hiding re-check it.
    updateSkyClock();
}

void QuickLookCanvas::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateSkyClock();
}

} // namespace texelforge
