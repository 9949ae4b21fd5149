#include "Preview/QuickLookView.h"

#include "Preview/QuickLookCanvas.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookRenderer.h"

#include <QBoxLayout>

namespace texelforge {

QuickLookView::QuickLookView(QuickLookController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller), renderer_(new QuickLookRenderer(controller, this)),
      canvas_(new QuickLookCanvas(controller, *renderer_)) {
    setObjectName(QStringLiteral("quickLookView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    // The canvas keeps the keyboard, so that the panel's keys arrive.
    setFocusProxy(canvas_);
}

QuickLookView::~QuickLookView() = default;

} // namespace texelforge
