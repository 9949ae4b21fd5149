/*
 * Formats a signed byte count for display. Counts under 1000 become whole translated bytes, using
 * the singular for exactly one. Larger counts are divided by 1000 until they round below 1000 in a
 * unit with fixed decimals, then trimmed of trailing zeros and given back their sign.
 */
#include "TexelforgeKit/Text/ByteCountText.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <cmath>
#include <cstdlib>

namespace texelforgekit {

QString ByteCountText::file(std::int64_t byteCount) {
    if (byteCount == 0) return QCoreApplication::translate("ByteCountText", "Zero KB");
    const double magnitude = std::abs(static_cast<double>(byteCount));
    const QString sign = byteCount < 0 ? QStringLiteral("-") : QString();
    if (magnitude < 1000) {
        const auto count = static_cast<long long>(magnitude);
        const QString number = sign + QLocale().toString(count);
        if (count == 1) return QCoreApplication::translate("ByteCountText", "%1 byte").arg(number);
        return QCoreApplication::translate("ByteCountText", "%1 bytes").arg(number);
    }

    struct Unit {
        const char* name;
        int decimals;
    };
    static constexpr std::array<Unit, 6> units = {
        {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    std::size_t unit = 0;
    double value = magnitude / 1000;
    // A value that rounds up to 1000 of its unit reads as 1 of the next one.
    while (unit + 1 < units.size()) {
        const double factor = std::pow(10.0, units[unit].decimals);
        if (std::round(value * factor) / factor < 1000) break;
        value /= 1000;
        ++unit;
    }
    QString number = QLocale().toString(value, 'f', units[unit].decimals);
    const QString point = QLocale().decimalPoint();
    // Only units with decimals are trimmed; otherwise "500 KB" would lose its zeros.
    if (units[unit].decimals > 0 && number.contains(point)) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(point)) number.chop(point.size());
    }
    return sign + number + QLatin1Char(' ') + QLatin1String(units[unit].name);
}

} // namespace texelforgekit
