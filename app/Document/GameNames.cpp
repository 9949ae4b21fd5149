#include "Document/GameNames.h"

#include "Platform/Text.h"

#include <unicode/ulistformatter.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace texelforge::GameNames {

QString localeID() {
    return QStringLiteral("en");
}

QString joined(const QStringList& names, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeName = locale.toUtf8();
    std::unique_ptr<UListFormatter, decltype(&ulistfmt_close)> formatter(
        ulistfmt_openForType(localeName.constData(), ULISTFMT_TYPE_OR, ULISTFMT_WIDTH_WIDE, &status),
        &ulistfmt_close);
    if (U_FAILURE(status) || !formatter) return names.join(QStringLiteral(", "));

    std::vector<const UChar*> items;
    std::vector<int32_t> lengths;
    for (const QString& name : names) {
        items.push_back(reinterpret_cast<const UChar*>(name.utf16()));
        lengths.push_back(static_cast<int32_t>(name.size()));
    }
    const auto count = static_cast<int32_t>(items.size());
    const int32_t needed =
        ulistfmt_format(formatter.get(), items.data(), lengths.data(), count, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return names.join(QStringLiteral(", "));
    status = U_ZERO_ERROR;
    QString result(needed, Qt::Uninitialized);
    ulistfmt_format(formatter.get(), items.data(), lengths.data(), count,
                    reinterpret_cast<UChar*>(result.data()), needed, &status);
    if (U_FAILURE(status)) return names.join(QStringLiteral(", "));
    return result;
}

QString of(const radidu::GameProfileRegistry& registry) {
    QStringList names;
    for (const auto& profile : registry.profiles())
        names << Text::toQString(profile->gameName());
    return joined(names, localeID());
}

} // namespace texelforge::GameNames
