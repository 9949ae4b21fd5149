#pragma once
// The badge naming a file's type in the corner of its icon. File managers on Linux draw none on a
// thumbnail, so the thumbnailer draws it: white letters on a dark rounded plate in the bottom-right corner.
// The letters are stroked lines of our own, not a font, so they look the same in a sandbox without fonts;
// letters without strokes here are left out. Throws nothing.

#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace texelforge::ExtensionBadge {

// The letters' height as a share of the square's side.
inline constexpr qreal letterShare = 0.09;

// The plate for `text` in the bottom-right corner of the square `bounds`.
QRectF plate(const QString& text, const QRectF& bounds);
// The centre lines of the letters, in place on the plate.
QPainterPath letters(const QString& text, const QRectF& bounds);
void draw(const QString& text, const QRectF& bounds, QPainter& painter);

} // namespace texelforge::ExtensionBadge
