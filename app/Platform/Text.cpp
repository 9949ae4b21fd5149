/*
 * Converts between UTF-8 std::strings and QString, and between native path bytes and QString
 * through Qt's file-name codec.
 */
#include "Platform/Text.h"

#include <QFile>

namespace texelforge::Text {

QString toQString(std::string_view utf8) {
    // The size is passed, so embedded NUL bytes are kept rather than ending the text.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toUTF8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromPath(const std::filesystem::path& path) {
    const std::string& native = path.native();
    return QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size())));
}

std::filesystem::path toPath(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace texelforge::Text
