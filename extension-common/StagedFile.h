#pragma once
// Puts bytes at a path all at once: they go to a new temporary file beside it, which is then renamed onto
// the path, so a reader sees the old file or the whole new one, never a part. A failure leaves no
// temporary file behind. `abandon` may come from another thread (a deadline): it removes a temporary file
// being written and makes the rename fail, so nothing appears once it has returned. `put` throws
// std::filesystem::filesystem_error.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace texelforge {

class StagedFile {
public:
    // `temporaryPrefix` begins the temporary file's name, six random characters end it: a short plain name
    // that tells which program writes the file (".texelforge-thumbnail-").
    StagedFile(std::filesystem::path destination, std::string temporaryPrefix);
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
    const std::string temporaryPrefix_;
    mutable std::mutex lock_;
    std::optional<std::filesystem::path> temporary_;
    bool abandoned_ = false;
    bool used_ = false;
    bool placed_ = false;
};

} // namespace texelforge
