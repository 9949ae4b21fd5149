/*
 * Lays out the header bar: a padded row holding a column of two labels and, once set, a trailing
 * control, over a plain horizontal rule. setTitle and setSubtitle copy each text to its label and
 * also to the bar's accessible name or description, so assistive technology reads the same words.
 * row_ is kept so that setTrailing can add and remove the control after construction.
 */
#include "Maps/MapSummaryBar.h"

#include "Views/FittingLabel.h"
#include "Views/TextStyle.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace texelforge {

MapSummaryBar::MapSummaryBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapSummaryBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    row_ = new QHBoxLayout;
    // 20 points at the sides, 12 above and below.
    row_->setContentsMargins(20, 12, 20, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A long map name wraps or is shortened, never widening the content column into the inspector's room.
    title_ = new FittingLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(TextStyle::headline());
    subtitle_ = new FittingLabel(this);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setFont(TextStyle::callout());
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    // Hidden until setSubtitle is given a value.
    subtitle_->hide();
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    // Stretch 1 gives the texts all spare width, so the trailing control keeps its natural size.
    row_->addLayout(texts, 1);
    column->addLayout(row_);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    column->addWidget(rule);
}

QLabel& MapSummaryBar::titleLabel() const {
    return *title_;
}

QLabel& MapSummaryBar::subtitleLabel() const {
    return *subtitle_;
}

void MapSummaryBar::setTitle(const QString& title) {
    title_->setValue(title);
    setAccessibleName(title);
}

void MapSummaryBar::setSubtitle(const std::optional<QString>& subtitle) {
    // No subtitle clears the label and the description, not only hides the line.
    subtitle_->setValue(subtitle.value_or(QString()));
    subtitle_->setVisible(subtitle.has_value());
    setAccessibleDescription(subtitle.value_or(QString()));
}

void MapSummaryBar::setTrailing(QWidget* trailing) {
    // Setting the same control again does nothing, which keeps it from being deleted.
    if (trailing_ == trailing) return;
    // Later: the old control may be the one whose click replaces it.
    if (trailing_) {
        row_->removeWidget(trailing_);
        trailing_->hide();
        trailing_->deleteLater();
    }
    trailing_ = trailing;
    if (trailing_) row_->addWidget(trailing_, 0, Qt::AlignVCenter);
}

} // namespace texelforge
