/*
 * Shows a window-modal dialog over one shared ExportProgress. The title is read once, and the bar
 * is reset from the done and total counts whenever either changes. Cancel, Escape through
 * reject(), and the close button all call cancel() on the progress and leave the dialog open.
 */
#include "Views/ExportProgressView.h"

#include "Transfer/ExportProgress.h"
#include "Views/TextStyle.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace texelforge {

namespace {

constexpr int margin = 20;
constexpr int spacing = 12;

// Narrows a 64-bit count to the bar's int range: a negative count becomes 0, and one past INT_MAX
// becomes INT_MAX.
int clamped(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

ExportProgressView::ExportProgressView(std::shared_ptr<ExportProgress> progress, QWidget* parent)
    : QDialog(parent), progress_(std::move(progress)) {
    setObjectName(QStringLiteral("exportProgress"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(margin, margin, margin, margin);
    rows->setSpacing(spacing);

    title_ = new QLabel(progress_->title(), this);
    title_->setObjectName(QStringLiteral("exportProgressTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setFont(TextStyle::headline());
    rows->addWidget(title_);

    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    rows->addWidget(bar_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    rows->addLayout(buttons);

    // progress_ is shared, so the progress lives at least as long as the dialog that calls it
    // here.
    connect(cancel_, &QPushButton::clicked, this, [this] { progress_->cancel(); });
    connect(progress_.get(), &ExportProgress::doneChanged, this, &ExportProgressView::update);
    connect(progress_.get(), &ExportProgress::totalChanged, this, &ExportProgressView::update);
    update();
}

ExportProgressView::~ExportProgressView() = default;

void ExportProgressView::update() {
    // With nothing counted yet the bar is empty rather than busy.
    bar_->setRange(0, std::max(1, clamped(progress_->total())));
    // Capped at the maximum, so done 12 of total 10 shows a full bar. With total 0 the range is 0
    // to 1.
    bar_->setValue(std::min(clamped(progress_->done()), bar_->maximum()));
}

void ExportProgressView::reject() {
    // QDialog::reject() is not called, so the dialog is neither hidden nor given a result here.
    progress_->cancel();
}

void ExportProgressView::closeEvent(QCloseEvent* event) {
    progress_->cancel();
    // Ignored, so the window stays open until whoever presents it closes it.
    event->ignore();
}

} // namespace texelforge
