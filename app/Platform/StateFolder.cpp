/*
 * Finds and creates the per-user state folder, and names, lists, writes and reads its entries so
 * that a later start can tell whether an entry's owner has ended. Entry names carry the pid, eight
 * hex digits of this boot's identifier and the process start; ownerOf parses them back for
 * ownerHasEnded and isOwn. Files are opened only as regular files, never through a link.
 */
#include "Platform/StateFolder.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/ProcessFolders.h"
#include "Platform/ProcessOwner.h"

#include "RADIdu/Model/UUID.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge::StateFolder {

namespace {

// What a name carries where the boot's identifier could not be read.
constexpr std::string_view unknownBoot = "00000000";

// The start of this boot's identifier: an entry of another boot has lost its owner whatever its pid.
const std::string& bootMark() {
    // Computed once: keeps the first eight lowercase hex digits of boot_id, skipping dashes, so
    // "1234abcd-…" gives "1234abcd"; a missing or short file gives unknownBoot.
    static const std::string mark = [] {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string id;
        std::getline(file, id);
        std::string kept;
        for (const char c : id) {
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) kept += c;
            if (kept.size() == 8) break;
        }
        return kept.size() == 8 ? kept : std::string(unknownBoot);
    }();
    return mark;
}

// The owner an entry name of that prefix carries, and whether it is of this boot.
std::optional<std::pair<ProcessOwner::Owner, bool>> ownerOf(const std::string& name,
                                                            const std::string& prefix) {
    const auto pid = ProcessFolders::processIdentifier(name, prefix);
    if (!pid) return std::nullopt;
    // The dash after the pid. For prefix "P-" and name "P-42-1234abcd-s99-…", boot is 4, named is
    // "1234abcd", name[13] is '-' and rest starts at "s99-…".
    const auto boot = name.find('-', prefix.size());
    const auto named =
        boot == std::string::npos ? std::string_view() : std::string_view(name).substr(boot + 1, 8);
    // Where either boot's identifier could not be read, another boot can't be told: the process alone says.
    const bool thisBoot = boot != std::string::npos &&
                          (named == bootMark() || named == unknownBoot || bootMark() == unknownBoot);
    // Only an entry of this boot gets its start part; another boot's entry is judged by the boot
    // alone, in ownerHasEnded.
    const auto rest = thisBoot && boot + 9 < name.size() && name[boot + 9] == '-'
                          ? std::string_view(name).substr(boot + 10)
                          : std::string_view();
    return std::pair{ProcessOwner::Owner{*pid, ProcessOwner::startIn(rest)}, thisBoot};
}

} // namespace

std::filesystem::path location() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute XDG_STATE_HOME counts; a relative or empty one falls through to HOME.
    if (state && *state == '/') return std::filesystem::path(state) / "texelforge";
    const char* home = std::getenv("HOME");
    // Without a home there is no user's folder to keep anything in (not the root folder's ".local").
    if (!home || *home != '/') return {};
    return std::filesystem::path(home) / ".local" / "state" / "texelforge";
}

std::filesystem::path ensure() {
    const auto folder = location();
    if (folder.empty())
        throw FileError(FileError::Kind::write, "texelforge",
                        std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code error;
    // Errors here are left to mkdir, which reports them on the folder itself.
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // What is kept in it is only as safe as its own name in its parent.
        if (const int code = flushFolder(folder.parent_path()))
            throw FileError(FileError::Kind::write, folder, {code, std::generic_category()});
    } else if (errno != EEXIST) {
        throw FileError(FileError::Kind::write, folder, {errno, std::generic_category()});
    }
    // An existing name, made by another process or earlier, passes only when stat finds a folder
    // there.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw FileError(FileError::Kind::write, folder, std::make_error_code(std::errc::not_a_directory));
    return folder;
}

std::string newEntryName(const std::string& prefix) {
    return prefix + std::to_string(::getpid()) + "-" + bootMark() + "-" + ProcessOwner::startMark() +
           radidu::UUID().string();
}

std::optional<bool> ownerHasEnded(const std::string& name, const std::string& prefix) {
    const auto owner = ownerOf(name, prefix);
    if (!owner) return std::nullopt;
    // An entry of another boot has ended whatever ProcessOwner says of its pid.
    return !owner->second || ProcessOwner::hasEnded(owner->first);
}

bool isOwn(const std::string& name, const std::string& prefix) {
    const auto owner = ownerOf(name, prefix);
    return owner && owner->second && owner->first == ProcessOwner::self();
}

std::vector<std::string> entries(const std::string& prefix, int* error) {
    int failed = 0;
    std::vector<std::string> names;
    const auto folder = location();
    DIR* listing = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (listing) {
        // readdir tells its end from its failure only by errno.
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        // errno still 0 means the listing ended; any other value is a read failure, and the
        // partial list is dropped below.
        failed = errno;
        ::closedir(listing);
    } else if (!folder.empty() && errno != ENOENT) {
        // A missing folder, or no location at all, is no error: simply no entries.
        failed = errno;
    }
    if (failed) names.clear();
    if (error) *error = failed;
    return names;
}

void writeNew(const std::filesystem::path& path, const std::string& bytes, bool flushed) {
    // O_EXCL fails on any existing name, so an entry is never overwritten; O_NOFOLLOW refuses a
    // link there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw FileError(FileError::Kind::write, path, {errno, std::generic_category()});
    int error = FileCopy::writeAll(fd, bytes.data(), bytes.size());
    // The first error wins, in order of data, sync, close, then the folder's entry, so a flushed
    // file is on disk under its name before this returns.
    if (!error && flushed && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && flushed) error = flushFolder(path.parent_path());
    // Any failure removes the half-written file, so a later writeNew with that name can succeed.
    if (error) {
        ::unlink(path.c_str());
        throw FileError(FileError::Kind::write, path, {error, std::generic_category()});
    }
}

std::optional<std::string> readSmall(const std::filesystem::path& path, int* error) {
    int failed = 0;
    std::string bytes;
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0) {
        failed = errno;
    } else {
        char buffer[4096];
        for (;;) {
            // Reads to end of file, retrying on EINTR; the size is bounded only by the file.
            const auto read = ::read(fd, buffer, sizeof buffer);
            if (read > 0) {
                bytes.append(buffer, static_cast<std::size_t>(read));
            } else if (read == 0) {
                break;
            } else if (errno != EINTR) {
                failed = errno;
                break;
            }
        }
        ::close(fd);
    }
    if (error) *error = failed;
    if (failed) return std::nullopt;
    return bytes;
}

int openFile(const std::filesystem::path& path, int flags) {
    // O_NONBLOCK keeps open from waiting for a FIFO's writer before the type check below can
    // reject it.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW's answer to a link at the name.
        if (errno == ELOOP) errno = notAFile;
        return -1;
    }
    struct stat st {};
    // A regular file never waits, O_NONBLOCK or not.
    const int code = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : notAFile;
    // A pipe, folder or device is closed again and reported as notAFile.
    if (code) {
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

int flushFolder(const std::filesystem::path& folder) {
    // Syncing the folder's own descriptor makes its entries, new names and removals, durable,
    // which fsync on a file alone does not.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

} // namespace texelforge::StateFolder
