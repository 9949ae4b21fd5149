#pragma once
// Removing an entry and everything under it relative to an open folder, never following a link: a link is
// removed itself, never what it points to. Failures are ignored; throws nothing.

#include <filesystem>
#include <string>

namespace texelforge {

namespace TreeRemoval {

// Removes `name` inside the folder open as `folder`. True when it is gone.
bool removeEntry(int folder, const std::string& name);
// Removes the entry at `path` the same way, relative to its parent folder. True when it is gone.
bool removePath(const std::filesystem::path& path);

} // namespace TreeRemoval

} // namespace texelforge
