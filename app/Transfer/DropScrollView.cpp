/*
 * Routes the drag events of a scroll area's viewport to a DropBehavior and draws the highlight as
 * a child of the area. The filter on the viewport consumes drag events; the filter on the area
 * keeps this widget sized to it.
 */
#include "Transfer/DropScrollView.h"

#include "Document/DocumentModel.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace texelforge {

// The refusal compares the drag's source with the area itself, so only drags out of this browser
// are refused; a model that is gone looks up as null.
DropScrollView::DropScrollView(QAbstractScrollArea& area, DocumentModel* model)
    : QWidget(&area), area_(area), viewport_(area.viewport()), model_(model),
      behavior_([this] { return model_.data(); }, [this](bool on) { setHighlighted(on); },
                [this](const QMimeData*, const QObject* source) { return source == &area_; }) {
    setObjectName(QStringLiteral("dropHighlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Stays hidden until the behaviour asks for the highlight.
    hide();
    setGeometry(area.rect());
    area.installEventFilter(this);
    if (viewport_) {
        viewport_->setAcceptDrops(true);
        viewport_->installEventFilter(this);
    }
}

DropScrollView::~DropScrollView() {
    // The viewport is held by QPointer, so a viewport already destroyed is skipped.
    if (viewport_) viewport_->removeEventFilter(this);
}

DropScrollView* DropScrollView::of(const QAbstractScrollArea& area) {
    return area.findChild<DropScrollView*>(QString(), Qt::FindDirectChildrenOnly);
}

void DropScrollView::setHighlighted(bool highlighted) {
    if (highlighted == isHighlighted()) return;
    if (highlighted) {
        setGeometry(area_.rect());
        // Above the viewport, the scroll bars and headers.
        raise();
    }
    setVisible(highlighted);
}

bool DropScrollView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops drag events from reaching the item view's own drop handling.
    if (watched == viewport_ && behavior_.handle(*event)) return true;
    // Resizes are tracked while hidden too, so the frame fits as soon as it shows.
    if (watched == &area_ && event->type() == QEvent::Resize) setGeometry(area_.rect());
    return QWidget::eventFilter(watched, event);
}

void DropScrollView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    // On a 200 by 100 area the frame runs from 1.5 to 198.5 across and 1.5 to 98.5 down.
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath outline;
    outline.addRoundedRect(frame, cornerRadius, cornerRadius);
    QColor tint = accent;
    tint.setAlphaF(static_cast<float>(fillAlpha));
    painter.fillPath(outline, tint);
    // The border lies inside the frame, as a layer's border does.
    const qreal half = borderWidth / 2;
    QPainterPath border;
    // A stroke is centred on its path: shrinking the path and radius by half the width (1.5,
    // radius 4.5) keeps all 3 points inside the frame.
    border.addRoundedRect(frame.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    QPen pen(accent, borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(border, pen);
}

DocumentModel* DropScrollView::model() const {
    return model_;
}

void DropScrollView::setModel(DocumentModel* model) {
    model_ = model;
}

} // namespace texelforge
