#include "Platform/FilePlacement.h"

#include "Platform/FileError.h"
#include "TexelforgeKit/Games/GameTag.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace texelforge::FilePlacement {

namespace {

std::mutex faultLock;
std::function<int(Step)>& faultSlot() {
    static std::function<int(Step)> fault;
    return fault;
}

// An errno to fail the step with, or 0.
int injected(Step step) {
    std::lock_guard lock(faultLock);
    return faultSlot() ? faultSlot()(step) : 0;
}

struct Failure {
    int code;
};

// Called before each step, so that a test's fault stops it before it happens.
void before(Step step) {
    if (const int fault = injected(step)) throw Failure{fault};
}

void check(bool ok) {
    if (!ok) throw Failure{errno};
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// What a new file gets when there was none: 0666 less the process's umask, read without changing it.
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    }
    return 0644;
}

std::string randomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string out;
    auto bits = generator();
    for (int i = 0; i < 12; ++i, bits >>= 4)
        out += digits[bits & 15];
    return out;
}

void copyAll(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0) throw Failure{errno};
    auto remaining = static_cast<std::size_t>(st.st_size);
    bool ranged = true;
    std::vector<char> buffer;
    while (remaining > 0) {
        if (ranged) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, remaining, 0);
            if (n > 0) {
                remaining -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Across file systems on older kernels, or on file systems without it: plain reads and writes.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                ranged = false;
                buffer.resize(1 << 20);
                continue;
            }
            throw Failure{n < 0 ? errno : EIO}; // n == 0: the staged file shrank under us
        }
        const ssize_t n = ::read(from, buffer.data(), std::min(buffer.size(), remaining));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Failure{n < 0 ? errno : EIO};
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(to, buffer.data() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) throw Failure{w < 0 ? errno : EIO};
            written += w;
        }
        remaining -= static_cast<std::size_t>(n);
    }
}

// Flushes the file to disk and closes it; either may fail late, for a full disk or a lost connection.
void syncAndClose(Descriptor& written) {
    before(Step::sync);
    check(::fsync(written.fd) == 0);
    const int fd = written.fd;
    written.fd = -1;
    check(::close(fd) == 0);
}

// A name nobody else can have made beside `filename` in the folder: O_EXCL, created private until it is
// complete. Returns 0 with the file open in `written` and named by `temporary`; else the errno, and
// `temporary` is empty.
int createTemporary(const std::filesystem::path& folder, const std::string& filename, Descriptor& written,
                    std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / ("." + filename + ".texelforge-" + randomSuffix());
        int code = injected(Step::create);
        if (code == 0) {
            written.fd =
                ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (written.fd >= 0) return 0;
            code = errno;
        }
        if (code != EEXIST) {
            temporary.clear();
            return code;
        }
    }
    temporary.clear();
    return EEXIST;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

void syncFolder(const std::filesystem::path& folder) {
    Descriptor descriptor{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (descriptor.fd >= 0) ::fsync(descriptor.fd);
}

// Errors by which a file system says it can't do a flag of renameat2 at all.
bool unsupported(int code) {
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// The folder refuses a new file or the rename, but the file itself may be written: its bytes are replaced
// where they are. That gives up what the rename promises. A crash, a full disk or a lost connection in the
// middle leaves the old bytes mixed with the new, and a program reading the file meanwhile sees the mix. So
// it is only the way out where there is no other: the staged file is complete and checked before the first
// byte changes, the space is reserved first, and the file is flushed before this returns. The file keeps
// its owner, group and permissions.
void writeInPlace(int source, const std::filesystem::path& target, const std::optional<std::string>& game) {
    struct stat staged {};
    check(::fstat(source, &staged) == 0);
    if (!S_ISREG(staged.st_mode)) throw Failure{EINVAL};
    const auto size = static_cast<off_t>(staged.st_size);

    Descriptor written{::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)};
    check(written.fd >= 0);
    struct stat current {};
    check(::fstat(written.fd, &current) == 0);
    if (!S_ISREG(current.st_mode)) throw Failure{EINVAL};
    const auto tag = game ? game : texelforgekit::GameTag::read(target);

    before(Step::reserve);
    if (size > current.st_size && ::fallocate(written.fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        throw Failure{errno};

    before(Step::overwrite);
    check(::lseek(source, 0, SEEK_SET) == 0);
    copyAll(source, written.fd);
    check(::ftruncate(written.fd, size) == 0);
    if (tag) texelforgekit::GameTag::write(*tag, written.fd);
    syncAndClose(written);
}

// The folder, not the file, said no.
bool folderRefused(int code) {
    return code == EACCES || code == EPERM;
}

} // namespace

void setFaultForTesting(std::function<int(Step)> fault) {
    std::lock_guard lock(faultLock);
    faultSlot() = std::move(fault);
}

std::filesystem::path resolvingLinks(const std::filesystem::path& destination) {
    std::filesystem::path current = destination;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) break;
        const auto target = std::filesystem::read_symlink(current, error);
        if (error) break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current;
}

std::filesystem::path replace(const std::filesystem::path& staged, const std::filesystem::path& destination,
                              const std::optional<std::string>& game) {
    const auto target = resolvingLinks(destination);
    const auto folder = folderOf(target);
    std::filesystem::path temporary;
    try {
        struct stat old {};
        const bool replacing = ::stat(target.c_str(), &old) == 0;
        const mode_t mode = replacing ? (old.st_mode & 07777) : newFileMode();

        Descriptor source{::open(staged.c_str(), O_RDONLY | O_CLOEXEC)};
        if (source.fd < 0) throw Failure{errno};
        const auto inPlace = [&](const Failure& refused) {
            if (!replacing || !folderRefused(refused.code)) throw refused;
            if (!temporary.empty()) ::unlink(temporary.c_str());
            temporary.clear();
            try {
                writeInPlace(source.fd, target, game);
            } catch (const Failure& failure) {
                // Not writable either: the folder's refusal is the reason to give.
                throw failure.code == EACCES || failure.code == EPERM ? refused : failure;
            }
        };

        Descriptor written;
        if (const int code = createTemporary(folder, target.filename().string(), written, temporary)) {
            if (folderRefused(code) && replacing) {
                inPlace(Failure{code});
                return target;
            }
            throw Failure{code};
        }

        before(Step::copy);
        copyAll(source.fd, written.fd);
        before(Step::permissions);
        // Owner and group as they were, where this user may set them (the owner only for an administrator);
        // before the mode, which a change of owner may clear bits of.
        if (replacing && ::fchown(written.fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(written.fd, static_cast<uid_t>(-1), old.st_gid);
        check(::fchmod(written.fd, mode) == 0);

        const auto tag = game ? game : (replacing ? texelforgekit::GameTag::read(target) : std::nullopt);
        if (tag) texelforgekit::GameTag::write(*tag, written.fd);

        syncAndClose(written);
        int code = injected(Step::rename);
        if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) code = errno;
        if (code != 0) {
            // A folder that lets this user make files but not replace another's (the sticky bit).
            if (folderRefused(code) && replacing) {
                inPlace(Failure{code});
                return target;
            }
            throw Failure{code};
        }
    } catch (const Failure& failure) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        throw FileError(FileError::Kind::write, destination, {failure.code, std::generic_category()});
    }
    // The rename itself reaches the disk with the folder.
    syncFolder(folder);
    return target;
}

std::filesystem::path create(const std::filesystem::path& staged,
                             const std::function<std::filesystem::path(std::int64_t)>& name,
                             const std::optional<std::string>& game) {
    const auto first = name(1);
    const auto folder = folderOf(first);
    std::filesystem::path temporary;
    try {
        Descriptor source{::open(staged.c_str(), O_RDONLY | O_CLOEXEC)};
        if (source.fd < 0) throw Failure{errno};
        Descriptor written;
        if (const int code = createTemporary(folder, first.filename().string(), written, temporary))
            throw Failure{code};
        before(Step::copy);
        copyAll(source.fd, written.fd);
        before(Step::permissions);
        check(::fchmod(written.fd, newFileMode()) == 0);
        if (game) texelforgekit::GameTag::write(*game, written.fd);
        syncAndClose(written);

        // The name is taken only by the link itself, so a file that appears there meanwhile stays.
        for (std::int64_t number = 1; number <= 10000; ++number) {
            const auto candidate = name(number);
            int code = injected(Step::link);
            if (code == 0) {
                bool linked = false;
                if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) !=
                    0) {
                    code = errno;
                    // A file system without the flag: a hard link refuses a taken name just the same.
                    if (unsupported(code)) {
                        code = ::link(temporary.c_str(), candidate.c_str()) == 0 ? 0 : errno;
                        linked = code == 0;
                    }
                }
                if (code == 0) {
                    if (linked) ::unlink(temporary.c_str());
                    temporary.clear();
                    syncFolder(folder);
                    return candidate;
                }
            }
            if (code != EEXIST) throw Failure{code};
        }
        throw Failure{EEXIST};
    } catch (const Failure& failure) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        throw FileError(FileError::Kind::write, first, {failure.code, std::generic_category()});
    }
}

std::optional<std::filesystem::path> exchange(const std::filesystem::path& staged,
                                              const std::filesystem::path& destination) {
    const auto folder = folderOf(destination);
    std::optional<std::filesystem::path> old;
    try {
        struct stat st {};
        if (::lstat(destination.c_str(), &st) != 0) {
            if (errno != ENOENT) throw Failure{errno};
            before(Step::rename);
            if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
                if (!unsupported(errno)) throw Failure{errno};
                check(::rename(staged.c_str(), destination.c_str()) == 0);
            }
        } else {
            int code = injected(Step::exchange);
            if (code == 0 &&
                ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0)
                code = errno;
            if (code == 0) {
                old = staged;
            } else {
                if (!unsupported(code)) throw Failure{code};
                // Aside beside the staged entry, then the staged entry in; back again when that fails.
                const auto aside =
                    staged.parent_path() / ("." + staged.filename().string() + ".old-" + randomSuffix());
                before(Step::rename);
                check(::rename(destination.c_str(), aside.c_str()) == 0);
                if (::rename(staged.c_str(), destination.c_str()) != 0) {
                    const int failed = errno;
                    ::rename(aside.c_str(), destination.c_str());
                    throw Failure{failed};
                }
                old = aside;
            }
        }
    } catch (const Failure& failure) {
        throw FileError(FileError::Kind::write, destination, {failure.code, std::generic_category()});
    }
    syncFolder(folder);
    return old;
}

} // namespace texelforge::FilePlacement
