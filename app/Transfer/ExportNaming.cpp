#include "Transfer/ExportNaming.h"

#include "Platform/Text.h"

#include <QChar>
#include <QList>
#include <QString>

#include <system_error>

namespace texelforge {

namespace {

// A dangling link counts as taken: writing to it would create its target somewhere else.
bool isTaken(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    // An unreadable folder answers every name with an error: taking that as free ends the search, and the
    // write reports the real problem.
    return status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::none;
}

} // namespace

std::string ExportNaming::fileName(const std::string& textureName, std::int64_t level) {
    QString name;
    for (const char32_t scalar : Text::toQString(textureName).toUcs4()) {
        const auto category = QChar::category(scalar);
        if (category == QChar::Other_Control || category == QChar::Other_Format) continue;
        if (scalar == U'/' || scalar == U':')
            name += QLatin1Char('_');
        else
            name += QString::fromUcs4(&scalar, 1);
    }
    if (name.isEmpty())
        name = QStringLiteral("texture");
    else if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    std::string result = Text::toUTF8(name);
    if (level != 0) result += "_mip" + std::to_string(level);
    return result + ".png";
}

std::filesystem::path ExportNaming::available(const std::filesystem::path& path) {
    if (!isTaken(path)) return path;
    const auto folder = path.parent_path();
    const auto base = path.stem().native();
    const auto extension = path.extension().native();
    for (std::int64_t n = 2;; ++n) {
        auto candidate = folder / (base + " " + std::to_string(n) + extension);
        if (!isTaken(candidate)) return candidate;
    }
}

} // namespace texelforge
