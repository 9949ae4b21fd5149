/*
 * Every measure and draw builds a QTextLayout on a per-thread 72-dpi image, so all widths and
 * heights come out in points. Single lines go through layOutLine, which lays the text out as one
 * unwrapped line at the origin, and then drawLaidOutLine, which places that line in the rectangle.
 * Paragraphs go through layOutParagraph, which wraps the text and stacks the lines from y = 0.
 * drawLine and drawLink first pass the text through truncated, which measures it with lineWidth.
 * Each pen change is bracketed by save and restore, so the caller's painter keeps its state.
 */
#include "TexelforgeKit/Text/Typesetter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

namespace texelforgekit {

namespace {

// 72 dots per inch: font points become painter units one to one. Each thread keeps its own device, so
// layouts on several threads never share one.
const QPaintDevice* referenceDevice() {
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGBA8888_Premultiplied);
        // 72 / 0.0254 rounds to 2835 dots per metre, which the image reports back as 72 dots per
        // inch.
        const int dotsPerMeter = qRound(72.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    // The pointer stays valid as long as the calling thread lives.
    return &device;
}

// Measurements of one laid-out line; all zero when the layout yields no line.
struct LaidOutLine {
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
};

// Lays the layout's text out as one unwrapped line at (0, 0).
LaidOutLine layOutLine(QTextLayout& layout) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // Unwrapped, the width only has to stay within Qt's fixed-point range.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (!line.isValid()) return {};
    // The natural width is the text's own width, not the 1e6 line width, so alignment sees the
    // real extent of the text.
    return {line.naturalTextWidth(), line.ascent(), line.descent()};
}

void drawLaidOutLine(QPainter& painter, QTextLayout& layout, const LaidOutLine& line, const QColor& color,
                     const QRectF& rect, Typesetter::Alignment alignment) {
    qreal x = rect.left();
    if (alignment == Typesetter::Alignment::center) x = rect.center().x() - line.width / 2;
    if (alignment == Typesetter::Alignment::right) x = rect.right() - line.width;
    // Example: with rect (10, 20, 100, 30), a width of 40 and centre alignment, x = 60 − 20 = 40.
    // An ascent of 12 and a descent of 3 give a baseline of 35 + 4.5 = 39.5, so the top of the
    // line is drawn at 27.5.
    const qreal baseline = rect.center().y() + (line.ascent - line.descent) / 2;
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, QPointF(x, baseline - line.ascent));
    painter.restore();
}

// Lines wrapped to the width, stacked from y = 0; answers the total height.
qreal layOutParagraph(QTextLayout& layout, qreal width, Typesetter::Alignment alignment) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == Typesetter::Alignment::center) horizontal = Qt::AlignHCenter;
    if (alignment == Typesetter::Alignment::right) horizontal = Qt::AlignRight;
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        // Each line sits directly under the one before, so three lines of 14.5 give 43.5.
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

qreal Typesetter::lineWidth(const QString& text, const QFont& font) {
    QTextLayout layout(text, font, referenceDevice());
    return layOutLine(layout).width;
}

QString Typesetter::truncated(const QString& text, const QFont& font, qreal width) {
    // Text that fits is returned unchanged and never elided.
    if (lineWidth(text, font) <= width) return text;
    // The metrics use the same reference device, so the elision width is in the same points as
    // lineWidth.
    const QString cut = QFontMetricsF(font, referenceDevice()).elidedText(text, Qt::ElideRight, width);
    // An empty elision falls back to the whole text, which then runs past the width.
    return cut.isEmpty() ? text : cut;
}

void Typesetter::drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                          const QRectF& rect, Alignment alignment) {
    QTextLayout layout(truncated(text, font, rect.width()), font, referenceDevice());
    const LaidOutLine line = layOutLine(layout);
    drawLaidOutLine(painter, layout, line, color, rect, alignment);
}

void Typesetter::drawLink(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                          const QRectF& rect, Alignment alignment, const QString& href) {
    const QString shown = truncated(text, font, rect.width());
    QTextLayout layout(shown, font, referenceDevice());
    QTextLayout::FormatRange range;
    range.start = 0;
    // The anchor range covers the shown text, which may be truncated, not the original text.
    range.length = static_cast<int>(shown.size());
    range.format.setFont(font);
    range.format.setAnchor(true);
    range.format.setAnchorHref(href);
    layout.setFormats({range});
    const LaidOutLine line = layOutLine(layout);
    drawLaidOutLine(painter, layout, line, color, rect, alignment);
}

void Typesetter::drawLine(QPainter& painter, const std::vector<Run>& runs, const QColor& color,
                          const QRectF& rect, Alignment alignment) {
    // There is nothing to draw, and runs.front() below needs at least one run.
    if (runs.empty()) return;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const auto& run : runs) {
        QTextLayout::FormatRange range;
        // Each range starts at the text's length before its run is appended, so the runs "Size "
        // and "64" give the ranges (0, 5) and (5, 2).
        range.start = static_cast<int>(text.size());
        range.length = static_cast<int>(run.text.size());
        range.format.setFont(run.font);
        formats.append(range);
        text += run.text;
    }
    // The first run's font is only the base font; every character is covered by a range.
    QTextLayout layout(text, runs.front().font, referenceDevice());
    layout.setFormats(formats);
    const LaidOutLine line = layOutLine(layout);
    drawLaidOutLine(painter, layout, line, color, rect, alignment);
}

qreal Typesetter::paragraphHeight(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font, referenceDevice());
    return layOutParagraph(layout, width, Alignment::left);
}

QStringList Typesetter::lines(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font, referenceDevice());
    // The height is discarded; only the line breaks are read.
    layOutParagraph(layout, width, Alignment::left);
    QStringList result;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        result.append(text.mid(line.textStart(), line.textLength()));
    }
    return result;
}

void Typesetter::drawParagraph(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                               const QRectF& rect, Alignment alignment) {
    QTextLayout layout(text, font, referenceDevice());
    // Only the rectangle's width and top-left corner are used; its height does not limit the
    // drawing.
    layOutParagraph(layout, rect.width(), alignment);
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, rect.topLeft());
    painter.restore();
}

} // namespace texelforgekit
