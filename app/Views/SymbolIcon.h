#pragma once
// A named symbol (SystemSymbol) as an icon for buttons and menus, drawn in one colour at twice the
// device resolution so that it stays sharp on high-density screens; Qt greys it itself where the button
// is disabled. A null icon for an unknown name. Main thread; throws nothing.

#include "Style/SystemSymbol.h"

#include <QColor>
#include <QIcon>
#include <QString>

namespace texelforge::SymbolIcon {

QIcon make(const QString& name, qreal points, const QColor& colour,
           SystemSymbol::Weight weight = SystemSymbol::Weight::regular);

} // namespace texelforge::SymbolIcon
