#pragma once
// Lists in running text by the locale's own patterns: names joined as "“a”, “b”, and “c”", games as
// "Quake, Hexen II, or Half-Life". Throws nothing; where the patterns can't be had, items are joined by
// commas.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace texelforgekit::ListText {

enum class Type { conjunction, disjunction };

// The items joined by the list pattern of standard width in the given locale (an ICU locale ID).
QString joined(const QStringList& items, Type type, const QString& localeID);
// The same in the language the kit's texts are shown in.
QString joined(const QStringList& items, Type type);

// Each name (UTF-8) between “ and ”, the quoted names joined as a conjunction.
QString quotedNames(const std::vector<std::string>& names);

// The language the kit's texts are shown in: "en" unless a translation names its own.
QString localeID();

} // namespace texelforgekit::ListText
