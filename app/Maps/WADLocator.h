#pragma once
// Finds on this computer a WAD that a map lists, as the level editor wrote it: a path of another computer,
// a Windows path with a drive letter and backslashes, a path relative to the map, or a bare name. It tries
// the place the user pointed to before, the path as written, the map's folder and its parents, and a
// breadth-first search of the game folder; every name comparison ignores case. Only a regular file (after
// following links) is ever an answer: a listed device, pipe or socket finds nothing. Also the key a listed
// WAD is known by: its file name, lower-cased. A value that only reads the file system: any thread. Throws
// nothing.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

struct WADLocator {
    // Lower-cased WAD file name to the path of the file the user picked for it.
    std::map<std::string, std::string> remembered;
    // Where the last-resort search starts; none: no search.
    std::optional<std::filesystem::path> gameFolder;
    // How many folders above the map's folder are tried.
    std::int64_t parentLevels = 4;
    // How many folder levels below the game folder are searched.
    std::int64_t gameFolderDepth = 3;

    // The last non-empty component of the path split at "/" and "\", case kept; empty when there is none.
    static std::string fileName(std::string_view path);
    // fileName() lower-cased: the same WAD for every path with the same key.
    static std::string key(std::string_view path);

    // The WAD's file on this computer, given the path as the map at `map` lists it; none when not found.
    std::optional<std::filesystem::path> locate(std::string_view path, const std::filesystem::path& map) const;

private:
    static std::optional<std::filesystem::path> resolve(std::string_view relative,
                                                        const std::filesystem::path& folder);
    static std::optional<std::filesystem::path> child(const std::string& key, const std::filesystem::path& folder);
    static std::optional<std::filesystem::path> search(const std::string& key, const std::filesystem::path& folder,
                                                       std::int64_t depth);
};

} // namespace texelforge
