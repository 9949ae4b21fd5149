#pragma once
// Finds on this computer a WAD that a map lists, as the level editor wrote it: a path of another computer,
// a Windows path with a drive letter and backslashes, a path relative to the map, or a bare name. It tries
// the place the user pointed to before, the path as written, the map's folder and its parents, and a
// breadth-first search of the game folder; every name comparison ignores case. Only a regular file (after
// following links) is ever an answer: a listed device, pipe or socket finds nothing. Also the key a listed
// WAD is known by: its file name, lower-cased. A value that only reads the file system: any thread. Throws
// nothing. A map may list thousands of WADs, which all look in the same folders: a run of look-ups that
// shares its Listings reads each folder once.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

    // The folders' entries as a run of look-ups first read them, kept for the rest of the run. One thread at
    // a time.
    class Listings {
    public:
        struct Folder {
            // In the order the directory gives them; an unreadable folder has none.
            std::vector<std::filesystem::directory_entry> entries;
            // Lower-cased name to the first entry of that name.
            std::unordered_map<std::string, std::size_t> first;
        };
        const Folder& of(const std::filesystem::path& folder);
        // How many folders were read.
        std::size_t count() const { return folders_.size(); }

    private:
        std::unordered_map<std::string, Folder> folders_;
    };

    // The WAD's file on this computer, given the path as the map at `map` lists it; none when not found.
    std::optional<std::filesystem::path> locate(std::string_view path, const std::filesystem::path& map) const;
    // The same, with the folders read by the earlier look-ups of a run.
    std::optional<std::filesystem::path> locate(std::string_view path, const std::filesystem::path& map,
                                                Listings& listings) const;

private:
    static std::optional<std::filesystem::path>
    resolve(std::string_view relative, const std::filesystem::path& folder, Listings& listings);
    static std::optional<std::filesystem::path>
    child(const std::string& key, const std::filesystem::path& folder, Listings& listings);
    static std::optional<std::filesystem::path> search(const std::string& key,
                                                       const std::filesystem::path& folder,
                                                       std::int64_t depth, Listings& listings);
};

} // namespace texelforge
