/*
 * Lays out a settings page as a column of framed form sections, kept at the top by one trailing
 * stretch. addSection inserts each new section, and its optional wrapped footer caption, just
 * before that stretch and returns the section's form layout for the caller to fill. Both caption
 * makers share one helper that scales the label's font down, and they differ only in colour.
 */
#include "Views/SettingsForm.h"

#include "Style/Theme.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace texelforge {

namespace {

// The platform's caption against its body text: 10 against 13 points.
constexpr qreal captionScale = 10.0 / 13.0;

// Scales the label's own point size, so a 13-point body font gives a 10-point caption. Plain text
// format keeps any markup characters in the text from being interpreted.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * captionScale);
    label->setFont(font);
    return label;
}

} // namespace

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addStretch(1);
}

QFormLayout* SettingsForm::addSection(const QString& header, const QString& footer) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Before the stretch, which keeps the sections at the top.
    int at = column->count() - 1;
    // A fresh form holds only the stretch, so count is 1 and at is 0: there is no gap, the box
    // goes to 0 and the footer to 1. On the next call count is 3, so the 10-pixel gap goes to 2,
    // the box to 3 and the footer to 4, and the stretch stays last.
    if (at > 0) column->insertSpacing(at++, 10);
    auto* box = new QGroupBox(header, this);
    auto* rows = new QFormLayout(box);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->insertWidget(at++, box);
    if (!footer.isEmpty()) {
        QLabel* label = makeCaption(footer, this);
        label->setContentsMargins(4, 0, 4, 0);
        column->insertWidget(at, label);
    }
    return rows;
}

QLabel* SettingsForm::makeCaption(const QString& text, QWidget* parent) {
    QLabel* label = caption(text, parent);
    // The palette's own dimmed text, so that it follows light and dark.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* SettingsForm::makeWarningCaption(const QString& text, QWidget* parent) {
    QLabel* label = caption(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::warningText(palette));
    label->setPalette(palette);
    return label;
}

} // namespace texelforge
