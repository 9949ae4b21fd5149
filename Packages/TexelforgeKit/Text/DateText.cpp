/*
 * Formats a date in an ICU locale's long style with no time part. It falls back to Qt's long date
 * for the same locale ID when the formatter can't be opened, formatting fails, or the text
 * overflows the 128-unit buffer.
 */
#include "TexelforgeKit/Text/DateText.h"

#include <QLocale>

#include <unicode/udat.h>

#include <memory>

namespace texelforgekit::DateText {

QString longDate(const QDateTime& date, const QString& localeID) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = localeID.toUtf8();
    const std::unique_ptr<UDateFormat, decltype(&udat_close)> formatter(
        udat_open(UDAT_NONE, UDAT_LONG, locale.constData(), nullptr, -1, nullptr, -1, &status), &udat_close);
    if (U_FAILURE(status) || !formatter) return QLocale(localeID).toString(date.date(), QLocale::LongFormat);
    // ICU takes milliseconds since the epoch as a double; with a null zone it formats in the
    // default time zone.
    const auto when = static_cast<UDate>(date.toMSecsSinceEpoch());
    UChar buffer[128];
    const int32_t length = udat_format(formatter.get(), when, buffer, 128, nullptr, &status);
    if (U_FAILURE(status) || length < 0 || length > 128)
        return QLocale(localeID).toString(date.date(), QLocale::LongFormat);
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

QString longDate(const QDateTime& date) {
    const QLocale locale;
    return longDate(date, locale.language() == QLocale::C ? QStringLiteral("en_US") : locale.name());
}

} // namespace texelforgekit::DateText
