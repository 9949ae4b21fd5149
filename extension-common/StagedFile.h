#pragma once
// Puts bytes at a path all at once: they go to a new temporary file beside it, which is then renamed onto
// the path, so a reader sees the old file or the whole new one, never a part. A failure leaves no
// temporary file behind. The temporary file is named for this process and recorded in the user's state
// folder while it exists (StagingCleanup), so that a start of any of the programs after this one was killed
// removes it. `abandon` may come from another thread (a deadline): it removes a temporary file
// being written and makes the rename fail, so nothing appears once it has returned. `put` throws
// std::filesystem::filesystem_error.

#include "Platform/StagingCleanup.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace texelforge {

class StagedFile {
public:
    // `purpose`, a word, tells in the temporary file's name which program writes it:
    // ".texelforge-<purpose>-<pid>-<random>", short whatever the destination's name.
    StagedFile(std::filesystem::path destination, std::string purpose);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes the bytes to a temporary file and renames it onto the destination (a file there is replaced;
    // a symbolic link there is replaced, not followed). At most once.
    void put(std::span<const std::uint8_t> bytes);
    // Removes the temporary file if there is one and stops a later rename; false when the file is already
    // in place. Thread-safe.
    bool abandon();

    const std::filesystem::path& destination() const { return destination_; }
    // The temporary file while it exists.
    std::optional<std::filesystem::path> temporaryPath() const;

private:
    void removeTemporary();

    const std::filesystem::path destination_;
    const std::string purpose_;
    mutable std::mutex lock_;
    std::optional<std::filesystem::path> temporary_;
    StagingCleanup::Beside record_;
    bool abandoned_ = false;
    bool used_ = false;
    bool placed_ = false;
};

} // namespace texelforge
