/*
 * Draws a PreviewCard for one SheetContent, after filling the widget with the palette's Base
 * colour. The tile renderer is built from the content and from whether the widget looks dark, and
 * it is rebuilt on each palette change. A change of the window's screen only triggers a repaint.
 * The icon scale is the override when one is set, else the widget's backing scale.
 */
#include "CardView.h"

#include "SheetView.h"
#include "ViewAppearance.h"

#include "TexelforgeKit/Preview/PreviewCard.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace texelforge {

namespace {

// Combines the content's profile and file name with SheetView's style for the light or dark look.
texelforgekit::TileRenderer tilesFor(const texelforgekit::SheetContent& content, bool dark) {
    return texelforgekit::TileRenderer(
        texelforgekit::TextureRendering(content.profilePointer(), 1.0, std::nullopt, content.fileName()),
        SheetView::style(dark));
}

} // namespace

CardView::CardView(texelforgekit::SheetContent content, std::optional<QImage> fallbackIcon, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), fallbackIcon_(std::move(fallbackIcon)),
      tiles_(tilesFor(content_, ViewAppearance::isDark(*this))) {
    // paintEvent fills every pixel, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CardView::setScaleOverride(std::optional<qreal> scale) {
    scaleOverride_ = scale;
    update();
}

qreal CardView::scale() const {
    return scaleOverride_.value_or(ViewAppearance::backingScale(*this));
}

void CardView::watchWindow() {
    QWindow* handle = window()->windowHandle();
    // Showing or re-parenting may leave the window the same; the existing connection then stays,
    // and no second one is made.
    if (handle == watchedWindow_) return;
    // Drops the old window's connection, so after a move between windows the previous window's
    // screen no longer triggers repaints.
    if (watchedWindow_) disconnect(watchedWindow_, &QWindow::screenChanged, this, nullptr);
    watchedWindow_ = handle;
    if (handle) connect(handle, &QWindow::screenChanged, this, [this] { update(); });
}

bool CardView::event(QEvent* event) {
    // The top-level window can change when the widget is shown or re-parented, so both events
    // check again which window to follow.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) watchWindow();
    return QWidget::event(event);
}

void CardView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        tiles_ = tilesFor(content_, ViewAppearance::isDark(*this));
        update();
    }
    QWidget::changeEvent(event);
}

void CardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The card is laid out for the whole view, so a part of it is never drawn alone.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    texelforgekit::PreviewCard::draw(content_, QRectF(rect()), tiles_, scale(), fallbackIcon_, painter);
}

} // namespace texelforge
