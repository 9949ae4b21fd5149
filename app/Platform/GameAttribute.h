#pragma once
// The game chosen for a WAD file, kept on the file itself as the extended attribute
// "user.org.texelforge.game" (a game identifier in UTF-8, 1 to 256 bytes), so that every program agrees on
// it. File systems without user attributes keep no tag; failures are silent. Throws nothing.
// (The rendering kit's GameTag reads and writes the same attribute; this is the document layer's access to
// it.)

#include <filesystem>
#include <optional>
#include <string>

namespace texelforge {

namespace GameAttribute {

inline constexpr const char* name = "user.org.texelforge.game";

// The identifier on the file (links followed), or none when absent, unreadable, of a size outside 1...256
// or not UTF-8.
std::optional<std::string> read(const std::filesystem::path& path);
std::optional<std::string> read(int descriptor);

// True when the file now carries the identifier; an equal tag is left as it is.
bool write(const std::filesystem::path& path, const std::string& id);
bool write(int descriptor, const std::string& id);

} // namespace GameAttribute

} // namespace texelforge
