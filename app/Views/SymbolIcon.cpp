/*
 * Adds the symbol drawn at scales 1 and 2 to one icon; a null image at either scale returns a null
 * icon rather than half of one.
 */
#include "Views/SymbolIcon.h"

#include <QPixmap>

namespace texelforge::SymbolIcon {

QIcon make(const QString& name, qreal points, const QColor& colour, SystemSymbol::Weight weight) {
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        const QImage image = SystemSymbol::image(name, points, scale, weight, colour);
        if (image.isNull()) return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace texelforge::SymbolIcon
