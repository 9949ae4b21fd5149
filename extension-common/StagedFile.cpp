#include "StagedFile.h"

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

StagedFile::StagedFile(std::filesystem::path destination, std::string temporaryPrefix)
    : destination_(std::move(destination)), temporaryPrefix_(std::move(temporaryPrefix)) {}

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
        // Not named after the destination, so that a long destination name cannot make it too long.
        std::string name = (folder / (temporaryPrefix_ + "XXXXXX")).string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) fail("cannot create a temporary file", destination_, errno);
        temporary_ = name;
    }

    // Written outside the lock: an abandon meanwhile unlinks the file, and these bytes go nowhere.
    int error = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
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
    placed_ = true;
}

} // namespace texelforge
