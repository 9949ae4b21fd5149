#include "TexelforgeKit/Text/ListText.h"

#include <QCoreApplication>

#include <unicode/ulistformatter.h>

#include <memory>

namespace texelforgekit::ListText {

namespace {

using Formatter = std::unique_ptr<UListFormatter, decltype(&ulistfmt_close)>;

QString plainJoin(const QStringList& items) {
    return items.join(QStringLiteral(", "));
}

} // namespace

QString localeID() {
    // A list belongs to the sentence around it, so its patterns follow the language of the kit's texts
    // rather than the region the numbers are written for.
    //: The ICU locale ID of this translation's language, whose list patterns ("a, b, and c") it uses, e.g. de
    return QCoreApplication::translate("ListText", "en");
}

QString joined(const QStringList& items, Type type, const QString& locale) {
    if (items.size() < 2) return items.value(0);
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeName = locale.toUtf8();
    const Formatter formatter(
        ulistfmt_openForType(localeName.constData(),
                             type == Type::conjunction ? ULISTFMT_TYPE_AND : ULISTFMT_TYPE_OR,
                             ULISTFMT_WIDTH_WIDE, &status),
        &ulistfmt_close);
    if (U_FAILURE(status) || !formatter) return plainJoin(items);

    std::vector<const UChar*> strings;
    std::vector<int32_t> lengths;
    for (const QString& item : items) {
        strings.push_back(reinterpret_cast<const UChar*>(item.utf16()));
        lengths.push_back(static_cast<int32_t>(item.size()));
    }
    const auto count = static_cast<int32_t>(strings.size());
    const int32_t needed =
        ulistfmt_format(formatter.get(), strings.data(), lengths.data(), count, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return plainJoin(items);
    status = U_ZERO_ERROR;
    QString result(needed, Qt::Uninitialized);
    ulistfmt_format(formatter.get(), strings.data(), lengths.data(), count,
                    reinterpret_cast<UChar*>(result.data()), needed, &status);
    if (U_FAILURE(status)) return plainJoin(items);
    return result;
}

QString joined(const QStringList& items, Type type) {
    return joined(items, type, localeID());
}

QString quotedNames(const std::vector<std::string>& names) {
    QStringList quoted;
    for (const auto& name : names)
        quoted << QStringLiteral("“") + QString::fromStdString(name) + QStringLiteral("”");
    return joined(quoted, Type::conjunction);
}

} // namespace texelforgekit::ListText
