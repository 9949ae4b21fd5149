#pragma once
// Writes the PNG files that textures dragged out of a browser become for file managers and other programs.
// Each drag gets a folder of its own, "Texelforge-drag-<pid>-<UUID>" in the user's own temporary folder
// (mode 0700), made only when a receiver asks for the files; the folders go when the application quits,
// and a later launch removes those of processes that died. The pictures are drawn in parallel on the
// user-initiated pool and written one after another, each under the payload's file name, numbered when an
// earlier one took it. One per browser; safe to use from the main thread while the browser lives and after.
// Throws nothing: what cannot be written is left out.

#include "Transfer/LumpPromiseProvider.h"

#include <filesystem>
#include <vector>

namespace texelforge {

class LumpPromiseWriter {
public:
    static constexpr const char* folderPrefix = "Texelforge-drag-";

    // In the user's own folder of `temporaryFolder`. Touches no file.
    explicit LumpPromiseWriter(std::filesystem::path temporaryFolder = defaultTemporaryFolder());

    const std::filesystem::path& temporaryFolder() const { return temporaryFolder_; }

    // Writes the level 0 of every mip texture among the payloads, as drawn for exports, into a new drag
    // folder. A texture whose file changed under it, or whose picture cannot be made or written, gets no
    // file; so does every other lump. The files in the payloads' order; none, and no folder, when no
    // picture can be made, and none when the folder cannot be made.
    std::vector<std::filesystem::path> write(const std::vector<LumpPromiseProvider::Payload>& payloads) const;

    // Once at launch: removes the drag folders of processes that no longer exist, and arranges for this
    // process's to be removed when the application quits.
    static void startCleaning(const std::filesystem::path& temporaryFolder = defaultTemporaryFolder());
    static void
    removeFoldersOfThisProcess(const std::filesystem::path& temporaryFolder = defaultTemporaryFolder());

    static std::filesystem::path defaultTemporaryFolder();

private:
    std::filesystem::path temporaryFolder_;
};

} // namespace texelforge
