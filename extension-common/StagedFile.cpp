#include "StagedFile.h"

#include "Platform/FileCopy.h"
#include "Platform/TestHooks.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace texelforge {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// The mode a newly created file gets under the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

StagedFile::StagedFile(std::filesystem::path destination, std::string purpose)
    : destination_(std::move(destination)), purpose_(std::move(purpose)) {}

StagedFile::~StagedFile() {
    std::lock_guard lock(lock_);
    removeTemporary();
}

std::optional<std::filesystem::path> StagedFile::temporaryPath() const {
    std::lock_guard lock(lock_);
    return temporary_;
}

void StagedFile::removeTemporary() {
    if (temporary_) ::unlink(temporary_->c_str());
    temporary_.reset();
    record_ = {};
}

bool StagedFile::abandon() {
    std::lock_guard lock(lock_);
    if (placed_) return false;
    abandoned_ = true;
    removeTemporary();
    return true;
}

void StagedFile::put(std::span<const std::uint8_t> bytes) {
    int fd = -1;
    {
        std::lock_guard lock(lock_);
        if (abandoned_) fail("gave up writing", destination_, ECANCELED);
        if (used_) fail("already written", destination_, EEXIST);
        used_ = true;
        const auto folder =
            destination_.has_parent_path() ? destination_.parent_path() : std::filesystem::path(".");
        // Not named after the destination, so that a long destination name cannot make it too long. Recorded
        // before it exists; a small file that is not flushed needs no record that is.
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            auto name = folder / StagingCleanup::temporaryName(purpose_, StagingCleanup::randomSuffix());
            record_ = StagingCleanup::Beside(name, false);
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            error = fd < 0 ? errno : 0;
            if (fd >= 0) temporary_ = std::move(name);
        }
        if (fd < 0) {
            record_ = {};
            fail("cannot create a temporary file", destination_, error);
        }
    }
    TestHooks::stopAt("staged-png");

    // Written outside the lock: an abandon meanwhile unlinks the file, and these bytes go nowhere.
    int error = FileCopy::writeAll(fd, bytes.data(), bytes.size());
    if (!error && ::fchmod(fd, newFileMode()) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;

    std::lock_guard lock(lock_);
    if (error) {
        removeTemporary();
        fail("cannot write the file", destination_, error);
    }
    if (abandoned_) fail("gave up writing", destination_, ECANCELED);
    if (::rename(temporary_->c_str(), destination_.c_str()) != 0) {
        const int renameError = errno;
        removeTemporary();
        fail("cannot put the file in place", destination_, renameError);
    }
    temporary_.reset();
    record_ = {};
    placed_ = true;
}

} // namespace texelforge
