#include "Platform/ByteCountText.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <cmath>

namespace texelforge::ByteCountText {

namespace {

struct Unit {
    const char* symbol;
    int decimals;
};

// Larger units show more digits, so that a size keeps about three significant figures.
constexpr std::array<Unit, 6> units = {{{"kB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

QString number(double value, int decimals) {
    QString text = QLocale().toString(value, 'f', decimals);
    if (decimals > 0) {
        const QString point = QLocale().decimalPoint();
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

} // namespace

QString file(std::int64_t count) {
    if (count == 0) return QCoreApplication::translate("ByteCountText", "Zero kB");
    const QString sign = count < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(static_cast<double>(count));
    if (magnitude < 1000) {
        const auto bytes = static_cast<std::int64_t>(magnitude);
        if (bytes == 1) return sign + QCoreApplication::translate("ByteCountText", "1 byte");
        return sign + QCoreApplication::translate("ByteCountText", "%1 bytes").arg(bytes);
    }
    double scaled = magnitude / 1000;
    std::size_t unit = 0;
    while (unit + 1 < units.size()) {
        // Promote when the value would round to 1,000 of this unit.
        const double factor = std::pow(10.0, units[unit].decimals);
        if (std::round(scaled * factor) / factor < 1000) break;
        scaled /= 1000;
        ++unit;
    }
    //: A file size: a number and a decimal unit such as kB or MB
    return sign + QCoreApplication::translate("ByteCountText", "%1 %2")
                      .arg(number(scaled, units[unit].decimals), QString::fromLatin1(units[unit].symbol));
}

} // namespace texelforge::ByteCountText
