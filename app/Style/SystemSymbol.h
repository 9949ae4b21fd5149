#pragma once
// The named symbols the views draw ("doc", "xmark.octagon.fill", "exclamationmark.triangle.fill" …), made
// from paths of our own: icon themes are missing on many desktops and offscreen. A symbol has up to two
// layers, its mark (the cross, the exclamation mark, the page's outline) and the shape the mark sits on.
// Given two colours, the mark takes the first and the shape the second; given one, the shape takes it
// with the mark cut out, and a symbol that is only a mark is drawn in it. Sizes are in points, as the
// painter's units. Any thread; throws nothing.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace texelforge {

class SystemSymbol {
public:
    enum class Weight { light, regular, bold };

    SystemSymbol() = delete;

    static bool exists(const QString& name);
    static QStringList names();

    // The symbol's size at a point size, as text of that size would have it; empty for an unknown name.
    static QSizeF size(const QString& name, qreal points);

    // Draws the symbol fitted into `rect`, keeping its proportions, centred. Draws nothing and answers
    // false for an unknown name.
    static bool paint(QPainter& painter, const QRectF& rect, const QString& name, Weight weight,
                      const QColor& primary, const std::optional<QColor>& secondary = std::nullopt);

    // The symbol at its size for `points`, with `scale` device pixels per point; a null image for an
    // unknown name.
    static QImage image(const QString& name, qreal points, qreal scale, Weight weight, const QColor& primary,
                        const std::optional<QColor>& secondary = std::nullopt);

    // Every symbol's paths at every weight, made as a program would make them. The build stores them in
    // the programs (":/symbols/prepared-paths"), which read a symbol's paths from there instead of making
    // them: cutting and joining paths is most of what a first window's symbols cost. A symbol missing
    // there is made.
    static QByteArray preparedPaths();
};

} // namespace texelforge
