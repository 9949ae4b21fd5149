/*
 * Lays out an optional value label, a low symbol, a slider and a high symbol, and maps a real
 * range onto the slider's 1000 integer steps through stepFor and valueAt. User moves reach
 * valueEdited through the slider's valueChanged. setValue raises showing_ around its own write, so
 * that handler stays silent for changes made in code. With a mark, a child area carries the
 * tooltip. That area and the painted tick are moved whenever the slider's geometry changes.
 */
#include "Views/SliderWithSuns.h"

#include "Views/SymbolView.h"
#include "Views/ViewFonts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <utility>

namespace texelforge {

namespace {

constexpr qreal symbolPoints = 13;

// The tick's centre under the track, and the tooltip area's, as offsets from the slider's middle.
constexpr qreal tickDrop = 9;
constexpr qreal areaDrop = 12;
constexpr QSizeF tickSize{1, 5};
constexpr QSize areaSize{14, 12};

} // namespace

SliderWithSuns::SliderWithSuns(double value, double minimum, double maximum,
                               const QString& accessibilityLabel, QWidget* valueLabel,
                               std::optional<QString> mark, double markFraction, Icons icons, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), value_(value), valueLabel_(valueLabel),
      mark_(std::move(mark)), markFraction_(std::clamp(markFraction, 0.0, 1.0)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    // The label gets equal-width digits and a fixed 50, so a changing value neither jitters nor
    // resizes the row.
    if (valueLabel_) {
        valueLabel_->setParent(this);
        valueLabel_->setFont(ViewFonts::monospacedDigits(valueLabel_->font()));
        valueLabel_->setFixedWidth(valueLabelWidth);
        if (auto* label = qobject_cast<QLabel*>(valueLabel_))
            label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        layout->addWidget(valueLabel_);
    }

    const auto symbol = [this](const QString& name) {
        auto* view = new SymbolView(name, symbolPoints, SystemSymbol::Weight::regular, this);
        view->setForegroundRole(QPalette::PlaceholderText);
        view->setFixedWidth(symbolWidth);
        view->setAccessibleName(QString());
        return view;
    };
    low_ = symbol(icons.low);
    layout->addWidget(low_);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps);
    // Arrow keys move 50 steps, a twentieth of the range; page keys move 100.
    slider_->setSingleStep(steps / 20);
    slider_->setPageStep(steps / 10);
    slider_->setMinimumWidth(sliderMinimumWidth);
    slider_->setMaximumWidth(sliderIdealWidth);
    slider_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    slider_->setAccessibleName(accessibilityLabel);
    layout->addWidget(slider_, 1);

    high_ = symbol(icons.high);
    layout->addWidget(high_);

    // Runs before the connection exists, so the first position emits nothing.
    setValue(value);
    connect(slider_, &QSlider::valueChanged, this, [this](int step) {
        if (showing_) return;
        value_ = valueAt(step);
        emit valueEdited(value_);
    });

    // Example: the area's bottom lies 12 + 12 / 2 = 18 below the slider's middle; with a slider
    // hint 22 high, the margin is 18 − 11 = 7 above and below.
    if (mark_) {
        // Room under the track for the tick and its tooltip area, the same above to stay centred.
        const int room = std::max(0, static_cast<int>(std::ceil(areaDrop + areaSize.height() / 2.0)) -
                                         slider_->sizeHint().height() / 2);
        layout->setContentsMargins(0, room, 0, room);
        markArea_ = new QWidget(this);
        markArea_->setObjectName(QStringLiteral("markArea"));
        markArea_->setToolTip(*mark_);
        markArea_->resize(areaSize);
        slider_->installEventFilter(this);
        placeMark();
    }
}

int SliderWithSuns::stepFor(double value) const {
    // Example for 0.5..3.0: 1.75 gives (1.25 / 2.5) × 1000 = 500; NaN becomes 1.75 first, and 5.0
    // is held to 3.0, giving step 1000.
    if (std::isnan(value)) value = (minimum_ + maximum_) / 2;
    const double held = std::clamp(value, minimum_, maximum_);
    return static_cast<int>(std::lround((held - minimum_) / (maximum_ - minimum_) * steps));
}

double SliderWithSuns::valueAt(int step) const {
    if (step <= 0) return minimum_;
    if (step >= steps) return maximum_;
    // In this order, so that a step that lands on a round position gives that position's double.
    return minimum_ + (maximum_ - minimum_) * step / steps;
}

// value_ keeps the number as given, unclamped. The previous showing_ is restored rather than
// cleared, so a nested call leaves the outer guard up.
void SliderWithSuns::setValue(double value) {
    value_ = value;
    const bool showing = std::exchange(showing_, true);
    slider_->setValue(stepFor(value));
    showing_ = showing;
}

std::optional<QRectF> SliderWithSuns::tickRect() const {
    if (!mark_) return std::nullopt;
    const QRect track = slider_->geometry();
    // The 20 leaves 10 at each end of the track: track left 80, width 130 and fraction 0.5 give x
    // = 80 + 110 × 0.5 + 10 = 145.
    const QPointF centre(track.left() + (track.width() - 20) * markFraction_ + 10,
                         track.top() + track.height() * 0.5 + tickDrop);
    return QRectF(centre.x() - tickSize.width() / 2, centre.y() - tickSize.height() / 2, tickSize.width(),
                  tickSize.height());
}

void SliderWithSuns::placeMark() {
    if (!markArea_) return;
    const QRect track = slider_->geometry();
    const QPointF centre(track.left() + (track.width() - 20) * markFraction_ + 10,
                         track.top() + track.height() * 0.5 + areaDrop);
    markArea_->move(qRound(centre.x() - areaSize.width() / 2.0),
                    qRound(centre.y() - areaSize.height() / 2.0));
    // Raised so the area, not the slider, is under the pointer there; update repaints the tick at
    // its new place.
    markArea_->raise();
    update();
}

bool SliderWithSuns::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches; the slider still gets every event.
    if (watched == slider_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeMark();
    return QWidget::eventFilter(watched, event);
}

void SliderWithSuns::paintEvent(QPaintEvent*) {
    const auto tick = tickRect();
    if (!tick) return;
    QPainter painter(this);
    painter.fillRect(*tick, palette().color(QPalette::PlaceholderText));
}

} // namespace texelforge
