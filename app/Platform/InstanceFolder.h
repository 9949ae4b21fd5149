#pragma once
// The private folder where the running instance listens: "texelforge/" in the user's runtime folder
// ($XDG_RUNTIME_DIR, else /run/user/<uid>, else the user's own temporary folder). Whoever can put a socket
// there can speak for the user, so the folder must be a real folder (not a link), ours, and 0700. Throws
// FileError (Kind::folder) when no such folder can be had.

#include <filesystem>
#include <optional>
#include <string>

namespace texelforge {

namespace InstanceFolder {

inline constexpr const char* folderName = "texelforge";
inline constexpr const char* socketName = "instance.socket";
inline constexpr const char* lockName = "instance.lock";

// The first of the candidates that is a folder of ours: `xdgRuntimeFolder` (when set and absolute), then
// `runUserFolder`; else the user's temporary folder in `temporaryFolder`, made when missing.
std::filesystem::path runtimeFolder(const std::optional<std::string>& xdgRuntimeFolder,
                                    const std::filesystem::path& runUserFolder,
                                    const std::filesystem::path& temporaryFolder);
// The same for this process: $XDG_RUNTIME_DIR, /run/user/<uid>, the system's temporary folder.
std::filesystem::path runtimeFolder();

// Where a client looks for the running instance, without making anything: "texelforge/" in the first
// runtime folder that runtimeFolder() would take (the user's temporary folder only when it exists).
struct Found {
    enum class State {
        // No such folder: nothing can be listening.
        absent,
        // A folder, not a link, ours, 0700.
        usable,
        // Something else is there: whoever made it may be listening in our name.
        unsafe,
    };
    State state = State::absent;
    std::filesystem::path folder;
};
Found find(const std::optional<std::string>& xdgRuntimeFolder, const std::filesystem::path& runUserFolder,
           const std::filesystem::path& temporaryFolder);
// The same for this process.
Found find();
// Looks at `folder` itself (never following a link).
Found check(const std::filesystem::path& folder);

// Makes "texelforge/" in `runtime` when missing and checks it: a folder, not a link, ours, 0700 (a folder
// of ours with wider rights is closed first).
std::filesystem::path ensure(const std::filesystem::path& runtime);

} // namespace InstanceFolder

} // namespace texelforge
