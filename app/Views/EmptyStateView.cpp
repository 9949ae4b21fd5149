/*
 * Builds the drop zone as a child widget that the view places by hand. The constructor fills the
 * zone with the symbol, title, explanation and import button. layOutZone() sizes and centres the
 * zone, and picks roomy or compact spacing by comparing roomyWidth() with the view's width. While
 * the view is hidden, the symbol pixmap, button palette and zone geometry are skipped and stale_
 * is set, so showEvent() does them once. paintEvent() draws the rounded frame along the zone's
 * geometry with framePen(), and adds an accent tint while targeted.
 */
#include "Views/EmptyStateView.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Style/SystemSymbol.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace texelforge {

namespace {

constexpr qreal symbolPoints = 44;
constexpr qreal titleScale = 17.0 / 13.0;
constexpr int buttonExtraSpace = 6;
constexpr qreal targetedFillOpacity = 0.08;

QColor accent(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Highlight);
}

} // namespace

EmptyStateView::EmptyStateView(DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("emptyState"));
    setMinimumSize(0, 0);
    // With the Ignored policy and a zero minimum, the view takes any size the column gives it and
    // never pushes the column larger. A narrow view makes the zone compact, and a short one lets
    // the zone run off the bottom.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    zone_ = new QWidget(this);
    zone_->setObjectName(QStringLiteral("dropZone"));
    zoneLayout_ = new QVBoxLayout(zone_);
    zoneLayout_->setSpacing(itemSpacing);
    // The view places the zone itself, at the width it chose.
    zoneLayout_->setSizeConstraint(QLayout::SetNoConstraint);

    symbol_ = new QLabel(zone_);
    symbol_->setAlignment(Qt::AlignCenter);
    zoneLayout_->addWidget(symbol_);

    //: Title of the drop zone of an empty WAD
    title_ = new QLabel(tr("Drop images, folders or textures here"), zone_);
    title_->setObjectName(QStringLiteral("emptyStateTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    QFont titleFont = title_->font();
    // Scaled only when the font has a point size; a font set in pixels reports -1 here and keeps
    // its size.
    if (titleFont.pointSizeF() > 0) titleFont.setPointSizeF(titleFont.pointSizeF() * titleScale);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    zoneLayout_->addWidget(title_);

    explanation_ = new QLabel(zone_);
    explanation_->setObjectName(QStringLiteral("emptyStateExplanation"));
    explanation_->setAlignment(Qt::AlignCenter);
    explanation_->setWordWrap(true);
    explanation_->setForegroundRole(QPalette::PlaceholderText);
    zoneLayout_->addWidget(explanation_);

    zoneLayout_->addSpacing(buttonExtraSpace);
    importButton_ = new QPushButton(tr("Import Images…"), zone_);
    importButton_->setObjectName(QStringLiteral("importImages"));
    importButton_->setAutoDefault(false);
    // The large control size.
    importButton_->setMinimumSize(importButton_->sizeHint() + QSize(24, 8));
    zoneLayout_->addWidget(importButton_, 0, Qt::AlignHCenter);
    // The click only sets a flag on the model; nothing here opens a panel.
    connect(importButton_, &QPushButton::clicked, this, [this] { model_.setImportPanelPresented(true); });
    // Outside a dialog a push button takes only Space; Return and the keypad's Enter press it too.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* press = new QShortcut(QKeySequence(key), importButton_);
        // The keys act only while the button itself has the keyboard, so Return pressed elsewhere
        // in the window is left alone.
        press->setContext(Qt::WidgetShortcut);
        connect(press, &QShortcut::activated, importButton_, &QPushButton::animateClick);
    }

    // A game change renames the palette in the explanation, and the new text can change the roomy
    // width and so the variant.
    connect(&model_, &DocumentModel::profileChanged, this, &EmptyStateView::updateExplanation);
    // At construction the view is not yet visible, so both calls only set stale_ and the real work
    // waits for showEvent().
    updateExplanation();
    updateStyle();
}

void EmptyStateView::setTargeted(bool targeted) {
    // Setting the current value again neither repaints nor emits.
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    update();
    emit targetedChanged(targeted_);
}

EmptyStateView::Spacing EmptyStateView::spacing(Variant variant) {
    return variant == Variant::roomy ? roomySpacing : compactSpacing;
}

QString EmptyStateView::title() const {
    return title_->text();
}

QString EmptyStateView::explanation() const {
    return explanation_->text();
}

void EmptyStateView::updateExplanation() {
    // The explicit line break matters to roomyWidth(), which measures each line of the explanation
    // unwrapped.
    explanation_->setText(tr("Images, and folders full of them, are converted to the %1 palette.\n"
                             "You can also drag textures from another WAD window.")
                              .arg(Text::toQString(model_.profile().displayName())));
    layOutZone();
}

void EmptyStateView::updateStyle() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    const QPalette& colours = palette();
    // Drawn at the device pixel ratio, so a 2× screen gets a 2× pixmap. It is redone on palette
    // changes because it takes the placeholder-text colour.
    symbol_->setPixmap(QPixmap::fromImage(
        SystemSymbol::image(QStringLiteral("photo.on.rectangle"), symbolPoints, devicePixelRatioF(),
                            SystemSymbol::Weight::light, colours.color(QPalette::PlaceholderText))));
    // The prominent style: the button filled with the accent colour.
    QPalette prominent = colours;
    // setColor without a group sets every colour group, so the button keeps the accent fill while
    // the window is inactive.
    prominent.setColor(QPalette::Button, accent(colours));
    prominent.setColor(QPalette::ButtonText, colours.color(QPalette::Active, QPalette::HighlightedText));
    importButton_->setPalette(prominent);
}

int EmptyStateView::roomyWidth() const {
    int content = symbol_->sizeHint().width();
    content = std::max(content, title_->fontMetrics().horizontalAdvance(title_->text()));
    for (const QString& line : explanation_->text().split(QLatin1Char('\n')))
        content = std::max(content, explanation_->fontMetrics().horizontalAdvance(line));
    content = std::max(content, importButton_->minimumSizeHint().width());
    // A few points for the labels' own margins, so the unwrapped lines really fit.
    content += 4;
    // For example, if the widest line is 400, adding 4 gives 404. Adding the two roomy insets
    // gives 500, which is under the 560 cap, and the two margins make 580, so the view must be at
    // least 580 wide to stay roomy.
    return std::min(content + 2 * roomySpacing.inset, maximumZoneWidth) + 2 * roomySpacing.margin;
}

void EmptyStateView::layOutZone() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // Measured with the roomy spacing in every case; a narrower view falls to compact, whose
    // smaller inset and margin let the labels wrap.
    variant_ = roomyWidth() <= width() ? Variant::roomy : Variant::compact;
    const Spacing chosen = spacing(variant_);
    zoneLayout_->setContentsMargins(chosen.inset, chosen.inset, chosen.inset, chosen.inset);
    // For example, a 1000-wide view gives a 560 zone, and a 300-wide compact view gives 300 - 32 =
    // 268. A view narrower than two margins gives 0.
    const int zoneWidth = std::max(0, std::min(width() - 2 * chosen.margin, maximumZoneWidth));
    // The word-wrapping labels make the height depend on the width, so the height is asked for at
    // the width just chosen.
    const int zoneHeight = zoneLayout_->hasHeightForWidth() ? zoneLayout_->totalHeightForWidth(zoneWidth)
                                                            : zoneLayout_->totalSizeHint().height();
    // Centred; when it is taller than the view, its top stays in sight.
    const int x = (width() - zoneWidth) / 2;
    // For example, a 300-high view with a 400-high zone gives -50, which is raised to the margin
    // (40 roomy, 16 compact).
    const int y = std::max(chosen.margin, (height() - zoneHeight) / 2);
    zone_->setGeometry(x, y, zoneWidth, zoneHeight);
    // The frame is painted by the view from the zone's geometry, so the view repaints whenever the
    // zone moves.
    update();
}

QRect EmptyStateView::zoneRect() const {
    return zone_->geometry();
}

QPen EmptyStateView::framePen(bool targeted, const QPalette& palette) {
    QPen pen(targeted ? accent(palette) : palette.color(QPalette::PlaceholderText));
    pen.setWidthF(targeted ? 3.0 : 1.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (!targeted) {
        // Dash lengths count in pen widths: 6 points on, 4 off.
        pen.setDashPattern({6.0 / pen.widthF(), 4.0 / pen.widthF()});
        pen.setDashOffset(0);
    }
    return pen;
}

void EmptyStateView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both the variant and the zone's size depend on the width.
    layOutZone();
}

void EmptyStateView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing was deferred since the last layout, so the zone is already current.
    if (!stale_) return;
    // Cleared first; the view now counts as visible, so both calls do their work instead of
    // deferring again.
    stale_ = false;
    updateStyle();
    layOutZone();
}

void EmptyStateView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette or style change recolours the symbol and the button. A font or style change alters
    // every measured width, so the zone is laid out again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) updateStyle();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) layOutZone();
}

void EmptyStateView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF zone = zone_->geometry();
    // The tint is the accent at 8% opacity, under the solid frame.
    if (targeted_) {
        QPainterPath fill;
        fill.addRoundedRect(zone, cornerRadius, cornerRadius);
        QColor tint = accent(palette());
        tint.setAlphaF(static_cast<float>(targetedFillOpacity));
        painter.fillPath(fill, tint);
    }
    // Stroked inside the zone's border.
    const QPen pen = framePen(targeted_, palette());
    const qreal half = pen.widthF() / 2;
    QPainterPath frame;
    // Inset by half the pen width, with the radius shrunk by the same half, so the stroke's outer
    // edge follows the zone's corners. With the 3-point targeted pen the path is inset 1.5 with a
    // radius of 14.5.
    frame.addRoundedRect(zone.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    painter.strokePath(frame, pen);
}

} // namespace texelforge
