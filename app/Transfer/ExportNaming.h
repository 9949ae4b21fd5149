#pragma once
// The file names under which textures leave the application as PNG files, and the search for a name in
// a folder that nothing has taken yet, so that an export never replaces a file. Stateless; safe on any
// thread. Throws nothing.

#include <cstdint>
#include <filesystem>
#include <string>

namespace texelforge {

class ExportNaming {
public:
    ExportNaming() = delete;

    // The texture's name without control and format characters (Unicode Cc and Cf), "/" and ":" made
    // "_", "texture" when nothing is left, else a leading "." made "_"; "_mip" and the level appended for
    // a level other than 0; then ".png".
    static std::string fileName(const std::string& textureName, std::int64_t level);

    // `path` when nothing (file, folder or link) is there; else the first of "base 2.ext", "base 3.ext", …
    // in the same folder that is free. Only tests, reserves nothing.
    static std::filesystem::path available(const std::filesystem::path& path);
};

} // namespace texelforge
