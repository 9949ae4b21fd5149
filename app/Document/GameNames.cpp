/*
 * Joins every registry profile's game name in registry order, as one "or" list in the fixed locale
 * that localeID returns.
 */
#include "Document/GameNames.h"

#include "Platform/Text.h"
#include "TexelforgeKit/Text/ListText.h"

namespace texelforge::GameNames {

QString localeID() {
    return QStringLiteral("en");
}

QString joined(const QStringList& names, const QString& locale) {
    return texelforgekit::ListText::joined(names, texelforgekit::ListText::Type::disjunction, locale);
}

QString of(const radidu::GameProfileRegistry& registry) {
    QStringList names;
    for (const auto& profile : registry.profiles())
        names << Text::toQString(profile->gameName());
    return joined(names, localeID());
}

} // namespace texelforge::GameNames
