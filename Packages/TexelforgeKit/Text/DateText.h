#pragma once
// Dates in running text as the current locale writes them: the long style without the time and without
// a weekday ("May 5, 2025"). Throws nothing; where ICU can't format, Qt's long date stands in.

#include <QDateTime>
#include <QString>

namespace texelforgekit::DateText {

// In the given ICU locale ID ("en_US", "de").
QString longDate(const QDateTime& date, const QString& localeID);
// In the locale of QLocale() (the default locale; "en_US" for the C locale).
QString longDate(const QDateTime& date);

} // namespace texelforgekit::DateText
