/*
 * Finds the file of a WAD that a map lists. It tries the remembered place, then a path starting
 * with '/' as written, then each folder from the map's up through parentLevels parents, and last a
 * breadth-first search of the game folder. In each folder it first follows the path as written and
 * then looks for the bare file name. Every folder read goes through Listings, which reads a folder
 * once and maps each lower-cased name to its first entry, so the case-insensitive steps of one run
 * share reads.
 */
#include "Maps/WADLocator.h"

#include "RADIdu/Games/UnicodeText.h"

#include <system_error>
#include <vector>

namespace texelforge {

namespace fs = std::filesystem;

namespace {

// Splits at both kinds of separator and drops empty parts, so "C:\maps//a.wad" gives "C:", "maps"
// and "a.wad". The loop runs to i == size so the last part is flushed too.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
        if (i > start) result.push_back(path.substr(start, i - start));
        start = i + 1;
    }
    return result;
}

std::string lowercased(std::string_view text) {
    return radidu::UnicodeText::lowercased(text);
}

// Listed paths come from map files anyone can write: only a regular file (links followed) is a WAD here,
// never a folder, device, pipe or socket.
bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

fs::path parent(const fs::path& folder) {
    // A root has no relative part and so is its own parent; locate() detects the top by next ==
    // folder, and a ".." at the root stays there.
    return folder.has_relative_path() ? folder.parent_path() : folder;
}

} // namespace

const WADLocator::Listings::Folder& WADLocator::Listings::of(const fs::path& folder) {
    // Keyed by the native path; a folder already read is returned as it was then, even if its
    // contents have changed since.
    const auto [place, added] = folders_.try_emplace(folder.native());
    Folder& listed = place->second;
    if (!added) return listed;
    // An unreadable folder lists nothing; one that fails midway, what came before.
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return listed;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        // try_emplace keeps the first index for each lower-cased name, so of two entries that
        // differ only in case, the earlier in directory order is the one found.
        listed.first.try_emplace(lowercased(entries->path().filename().string()), listed.entries.size());
        listed.entries.push_back(*entries);
    }
    return listed;
}

std::string WADLocator::fileName(std::string_view path) {
    const auto parts = components(path);
    return parts.empty() ? std::string() : std::string(parts.back());
}

std::string WADLocator::key(std::string_view path) {
    return lowercased(fileName(path));
}

std::optional<fs::path> WADLocator::locate(std::string_view path, const fs::path& map) const {
    Listings listings;
    return locate(path, map, listings);
}

std::optional<fs::path> WADLocator::locate(std::string_view path, const fs::path& map,
                                           Listings& listings) const {
    const std::string wadKey = key(path);
    if (wadKey.empty()) return std::nullopt;

    if (const auto entry = remembered.find(wadKey); entry != remembered.end()) {
        const fs::path place(entry->second);
        // The remembered path counts only while its file name still matches the key and it is a
        // regular file; otherwise the usual steps run.
        if (lowercased(place.filename().string()) == wadKey && isRegularFile(place)) return place;
    }

    // Only a path starting with '/' is tried as written; a Windows drive path goes on to the
    // name-based steps.
    if (path.starts_with('/') && isRegularFile(fs::path(path))) return fs::path(path);

    fs::path folder = map.parent_path();
    // With parentLevels 4, the map's folder and up to four folders above it are tried, or fewer
    // when the root comes first.
    for (std::int64_t level = 0;; ++level) {
        if (auto found = resolve(path, folder, listings)) return found;
        if (auto found = child(wadKey, folder, listings)) return found;
        const fs::path next = parent(folder);
        if (next == folder || level >= parentLevels) break;
        folder = next;
    }

    if (!gameFolder) return std::nullopt;
    return search(wadKey, *gameFolder, gameFolderDepth, listings);
}

std::optional<fs::path> WADLocator::resolve(std::string_view relative, const fs::path& folder,
                                            Listings& listings) {
    // Rooted paths and anything with a colon, such as a drive letter, are refused. A bare name,
    // with fewer than two parts, is left to child().
    if (relative.starts_with('/') || relative.find(':') != std::string_view::npos) return std::nullopt;
    const auto parts = components(relative);
    if (parts.size() < 2) return std::nullopt;
    fs::path current = folder;
    for (const std::string_view part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            current = parent(current);
            continue;
        }
        const auto& listed = listings.of(current);
        // Each part is matched case-insensitively against the listing of the folder reached so
        // far, so "Textures\Base.WAD" finds "textures/base.wad".
        const auto found = listed.first.find(lowercased(part));
        if (found == listed.first.end()) return std::nullopt;
        current = listed.entries[found->second].path();
    }
    // A path ending in "." names the folder it reached, never a file.
    if (parts.back() == "." || !isRegularFile(current)) return std::nullopt;
    return current;
}

std::optional<fs::path> WADLocator::child(const std::string& key, const fs::path& folder,
                                          Listings& listings) {
    // Only the first entry of that name counts, even when a later one would be a file.
    const auto& listed = listings.of(folder);
    const auto found = listed.first.find(key);
    if (found == listed.first.end()) return std::nullopt;
    const fs::path& path = listed.entries[found->second].path();
    if (!isRegularFile(path)) return std::nullopt;
    return path;
}

std::optional<fs::path> WADLocator::search(const std::string& key, const fs::path& folder, std::int64_t depth,
                                           Listings& listings) {
    std::vector<fs::path> level{folder};
    for (std::int64_t number = 0;; ++number) {
        std::vector<fs::path> next;
        for (const auto& current : level) {
            if (auto found = child(key, current, listings)) return found;
            // At the depth bound, folders are still checked for the file but not entered. With
            // depth 3, the game folder and three levels below it are checked.
            if (number >= depth) continue;
            for (const auto& entry : listings.of(current).entries) {
                // Folders whose names start with a dot are not entered.
                if (entry.path().filename().string().starts_with('.')) continue;
                // Links are followed; the depth bound ends a loop of them.
                std::error_code error;
                if (entry.is_directory(error) && !error) next.push_back(entry.path());
            }
        }
        // The search ends when the depth is reached or a level has no subfolders.
        if (number >= depth || next.empty()) return std::nullopt;
        level = std::move(next);
    }
}

} // namespace texelforge
