#pragma once
// An icon of a named symbol (SystemSymbol) for buttons, tabs and toolbars, drawn in the palette's text colour
// for the icon's mode at the moment it is drawn: it follows light and dark and greys out when disabled. Main
// thread (it reads the application's palette); throws nothing.

#include "Style/SystemSymbol.h"

#include <QIcon>
#include <QString>

namespace texelforge::SymbolIcon {

// A null icon for an unknown name.
QIcon make(const QString& name, SystemSymbol::Weight weight = SystemSymbol::Weight::regular);

} // namespace texelforge::SymbolIcon
