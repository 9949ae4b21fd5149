#pragma once
// The one place where the core's UTF-8 strings and file paths meet Qt's strings. Throws nothing.

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace texelforge {

namespace Text {

QString toQString(std::string_view utf8);
std::string toUTF8(const QString& text);

// File names are bytes on Linux; Qt's file-name codec turns them into text and back.
QString fromPath(const std::filesystem::path& path);
std::filesystem::path toPath(const QString& text);

} // namespace Text

} // namespace texelforge
