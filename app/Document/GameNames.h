#pragma once
// The names of the supported games as one list of alternatives ("Quake, Hexen II, or Half-Life"), for
// messages that say which games a file may belong to. Throws nothing.

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QString>
#include <QStringList>

namespace texelforge {

namespace GameNames {

// The names joined by the locale's "or" list pattern of standard width; the names alone when the pattern
// cannot be had.
QString joined(const QStringList& names, const QString& localeID = QStringLiteral("en"));

// The locale whose list patterns the application uses: that of its first localisation, which is English.
QString localeID();

// The `gameName` of every profile of the registry, in registry order, joined in the application's locale.
QString of(const radidu::GameProfileRegistry& registry);

} // namespace GameNames

} // namespace texelforge
