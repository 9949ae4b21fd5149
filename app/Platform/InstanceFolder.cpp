/*
 * Finds the per-user runtime folder and the private "texelforge" folder inside it where the
 * instance's socket lives. runtimeFolder and find try the same candidates in the same order: an
 * absolute $XDG_RUNTIME_DIR, then /run/user/<euid>, then the user's temporary folder.
 * runtimeFolder may create that temporary folder through UserTemporaryFolder::ensure, while find
 * only looks. check and ensure judge the private folder with lstat, so a link is never followed;
 * it must be a folder owned by the effective user with mode exactly 0700. ensure creates or
 * tightens it and throws FileError when it cannot, while check only reports what it sees.
 */
#include "Platform/InstanceFolder.h"

#include "Platform/FileError.h"
#include "Platform/UserTemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge::InstanceFolder {

namespace {

// lstat looks at the name itself, so a symbolic link to a folder fails S_ISDIR and is never taken
// as ours.
bool isFolderOfOurs(const std::filesystem::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Must be called straight after the failing call, before anything else can overwrite errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

} // namespace

std::filesystem::path runtimeFolder(const std::optional<std::string>& xdgRuntimeFolder,
                                    const std::filesystem::path& runUserFolder,
                                    const std::filesystem::path& temporaryFolder) {
    // An empty variable counts as unset, and a relative one is skipped, so the choice never
    // depends on the working folder.
    if (xdgRuntimeFolder && !xdgRuntimeFolder->empty()) {
        const std::filesystem::path folder(*xdgRuntimeFolder);
        if (folder.is_absolute() && isFolderOfOurs(folder)) return folder;
    }
    if (isFolderOfOurs(runUserFolder)) return runUserFolder;
    // The last resort, and the only candidate that is created when missing.
    return UserTemporaryFolder::ensure(temporaryFolder);
}

std::filesystem::path runtimeFolder() {
    std::optional<std::string> xdg;
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) xdg = value;
    return runtimeFolder(xdg, std::filesystem::path("/run/user") / std::to_string(::geteuid()),
                         UserTemporaryFolder::systemTemporaryFolder());
}

Found check(const std::filesystem::path& folder) {
    struct stat st {};
    // Any lstat failure other than ENOENT, such as EACCES on a parent, is reported as unsafe
    // rather than absent.
    if (::lstat(folder.c_str(), &st) != 0)
        return {errno == ENOENT ? Found::State::absent : Found::State::unsafe, folder};
    // The 07777 mask keeps the setuid, setgid and sticky bits in the comparison, so 01700 counts
    // as unsafe.
    const bool usable = S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
    return {usable ? Found::State::usable : Found::State::unsafe, folder};
}

Found find(const std::optional<std::string>& xdgRuntimeFolder, const std::filesystem::path& runUserFolder,
           const std::filesystem::path& temporaryFolder) {
    // The same choice as the server's, in the same order.
    if (xdgRuntimeFolder && !xdgRuntimeFolder->empty()) {
        const std::filesystem::path folder(*xdgRuntimeFolder);
        if (folder.is_absolute() && isFolderOfOurs(folder)) return check(folder / folderName);
    }
    if (isFolderOfOurs(runUserFolder)) return check(runUserFolder / folderName);
    const auto own = UserTemporaryFolder::location(temporaryFolder);
    struct stat st {};
    // Unlike runtimeFolder, find never creates the temporary folder. When it is missing, nothing
    // can be listening, so the result is absent, with the path where the folder would be.
    if (::lstat(own.c_str(), &st) != 0 && errno == ENOENT) return {Found::State::absent, own / folderName};
    // The server would refuse a temporary folder that is not ours: then nothing of ours listens there.
    if (!isFolderOfOurs(own)) return {Found::State::unsafe, own / folderName};
    return check(own / folderName);
}

Found find() {
    std::optional<std::string> xdg;
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) xdg = value;
    return find(xdg, std::filesystem::path("/run/user") / std::to_string(::geteuid()),
                UserTemporaryFolder::systemTemporaryFolder());
}

std::filesystem::path ensure(const std::filesystem::path& runtime) {
    const auto folder = runtime / folderName;
    // EEXIST is let through because the folder may already exist, for example from an earlier run.
    // The lstat below decides in either case whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileError(FileError::Kind::folder, folder, lastError());
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) throw FileError(FileError::Kind::folder, folder, lastError());
    // A link, or anything owned by another user, is refused and never repaired.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw FileError(FileError::Kind::folder, folder, std::make_error_code(std::errc::permission_denied));
    if ((st.st_mode & 07777) != 0700) {
        // Ours but opened up (made by hand, or under an odd umask): close it again, then look once more.
        if (::chmod(folder.c_str(), 0700) != 0 || ::lstat(folder.c_str(), &st) != 0)
            throw FileError(FileError::Kind::folder, folder, lastError());
        // The second lstat confirms what chmod actually left at that name, rather than trusting
        // that chmod succeeded on the same object.
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
            throw FileError(FileError::Kind::folder, folder,
                            std::make_error_code(std::errc::permission_denied));
    }
    return folder;
}

} // namespace texelforge::InstanceFolder
