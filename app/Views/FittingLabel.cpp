#include "Views/FittingLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStringList>

namespace texelforge {

namespace {

const QString ellipsis = QString(QChar(0x2026));
const QString wordJoiner = QString(QChar(0x2060));

} // namespace

FittingLabel::FittingLabel(QWidget* parent) : QLabel(parent) {
    // Names of maps and files are the user's text, never markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void FittingLabel::setValue(const QString& whole) {
    value_ = whole;
    fit();
}

QSize FittingLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(ellipsis), QLabel::minimumSizeHint().height()};
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void FittingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fit();
}

void FittingLabel::fit() {
    // Fractional advances, as the label lays its text out: a word that fits by whole pixels may not.
    const qreal width = contentsRect().width();
    const QFontMetricsF metrics(font());
    QStringList lines = value_.split(QLatin1Char('\n'));
    bool shortened = false;
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) <= width) continue;
            // Joined after the ellipsis, where line breaking would otherwise split the word it shortened.
            word = metrics.elidedText(word, Qt::ElideMiddle, width).replace(ellipsis, ellipsis + wordJoiner);
            shortened = true;
        }
        line = words.join(QLatin1Char(' '));
    }
    setToolTip(shortened ? value_ : QString());
    // An unchanged text keeps what the user selected in it.
    if (const QString shown = lines.join(QLatin1Char('\n')); shown != text()) setText(shown);
}

} // namespace texelforge
