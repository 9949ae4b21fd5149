#pragma once
// A document's private staging folder, where each save is written before it is put in place. Hands out one
// new staging file per save and keeps only the latest. The folders live in the user's own temporary folder
// (UserTemporaryFolder), named "Texelforge-save-<pid>-<UUID>", so that a later launch can clean up after a
// process that died. `next()` throws FileError; everything else ignores failures.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace texelforge {

class SaveFiles {
public:
    static constexpr const char* folderPrefix = "Texelforge-save-";

    // In the user's own folder of `temporaryFolder`. Touches no file.
    explicit SaveFiles(std::filesystem::path temporaryFolder = defaultTemporaryFolder());
    // Removes the folder with everything in it.
    ~SaveFiles();
    SaveFiles(const SaveFiles&) = delete;
    SaveFiles& operator=(const SaveFiles&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // Creates the folder when needed, removes the previous staging file and names a new one (not yet there).
    // Safe from any thread.
    std::filesystem::path next();

    // Once at launch: removes the folders of processes that no longer exist, and arranges for this process's
    // folders to be removed when the application quits.
    static void startCleaning(const std::filesystem::path& temporaryFolder = defaultTemporaryFolder());
    // Removes every staging folder whose process identifier passes the test; other entries are left alone.
    static void removeFolders(const std::function<bool(std::int32_t)>& test,
                              const std::filesystem::path& temporaryFolder = defaultTemporaryFolder());
    // What runs when the application quits.
    static void
    removeFoldersOfThisProcess(const std::filesystem::path& temporaryFolder = defaultTemporaryFolder());

    // The process identifier in a folder name, or none when it is not one of our staging folders.
    static std::optional<std::int32_t> processIdentifier(const std::string& folderName);

    static std::filesystem::path defaultTemporaryFolder();

private:
    std::filesystem::path temporaryFolder_;
    std::filesystem::path folder_;
    std::mutex currentLock_;
    std::optional<std::filesystem::path> current_;
};

} // namespace texelforge
