#pragma once
// The game chosen for a WAD file, kept on the file itself as the extended attribute
// "user.org.texelforge.game", so that the application, the actions and the file-manager previews, which
// share nothing else, agree on a file's game. The value is a game identifier in UTF-8 of 1 to 256 bytes.
// A file system without user attributes simply keeps no tag. Failures are silent; throws nothing.

#include "RADIdu/Games/GameProfileRegistry.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace texelforgekit::GameTag {

// Linux keeps attributes of ordinary users in the "user." namespace.
inline constexpr const char* attributeName = "user.org.texelforge.game";
inline constexpr std::size_t maximumSize = 256;

// The identifier on the file (symbolic links followed); none when missing, unreadable, of a size outside
// 1 ... 256 bytes, changed while being read, or not UTF-8.
std::optional<std::string> read(const std::filesystem::path& path);
// The same through an open file (a staged save before it is put in place).
std::optional<std::string> read(int descriptor);

// True when the file now carries the identifier. An equal tag is left alone, so the file keeps its change
// time; an empty path answers false.
bool write(const std::string& id, const std::filesystem::path& path);
bool write(const std::string& id, int descriptor);

// The game for a file whose content was detected as `detected`, in the container format `formatID`: the
// tagged game when a profile of that format has exactly the tag's identifier, else the detected one (the
// registry's first profile when no profile has that identifier). No path: the detected game.
radidu::GameProfileRegistry::ProfilePointer profile(const std::optional<std::filesystem::path>& path,
                                                    const std::string& detected, const std::string& formatID,
                                                    const radidu::GameProfileRegistry& registry);

} // namespace texelforgekit::GameTag
