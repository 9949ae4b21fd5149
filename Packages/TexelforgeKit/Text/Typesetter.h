#pragma once
// Lines and paragraphs of text measured and drawn in points. Every layout is made for a 72-dpi reference
// device, so a font of 12 points is 12 units high in the painter's coordinates whatever the device's own
// resolution (screen, image of any pixel ratio, PDF); scaling is the painter's transform alone. Safe to use
// from several threads at once; throws nothing.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

namespace texelforgekit {

class Typesetter {
public:
    Typesetter() = delete;

    enum class Alignment { left, center, right };

    // A piece of a line in its own font.
    struct Run {
        QString text;
        QFont font;
    };

    // The typographic width of the text laid out as one line.
    static qreal lineWidth(const QString& text, const QFont& font);
    // The text when it fits the width; else cut at the end and closed with "…" to fit; the whole text when
    // not even that fits.
    static QString truncated(const QString& text, const QFont& font, qreal width);

    // One line, truncated to the rectangle's width, placed at the rectangle's left, centre or right and
    // centred vertically on it (baseline at mid y + (ascent − descent) / 2).
    static void drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                         const QRectF& rect, Alignment alignment);
    // The same with the whole line an anchor to the address: a PDF device lays a link over it, other
    // devices draw plain text.
    static void drawLink(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                         const QRectF& rect, Alignment alignment, const QString& href);
    // The same for a line of several fonts, never truncated.
    static void drawLine(QPainter& painter, const std::vector<Run>& runs, const QColor& color,
                         const QRectF& rect, Alignment alignment);

    // The height of the text wrapped at word boundaries to the width (no-break spaces hold).
    static qreal paragraphHeight(const QString& text, const QFont& font, qreal width);
    // The lines the text wraps into at that width.
    static QStringList lines(const QString& text, const QFont& font, qreal width);
    // The wrapped text from the rectangle's top, each line aligned within the rectangle's width.
    static void drawParagraph(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                              const QRectF& rect, Alignment alignment);
};

} // namespace texelforgekit
