#include "Platform/FilePlacement.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/FileLock.h"
#include "Platform/InPlaceCopies.h"
#include "Platform/StagingCleanup.h"
#include "Platform/StateFolder.h"
#include "Platform/TestHooks.h"
#include "TexelforgeKit/Games/GameTag.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace texelforge::FilePlacement {

namespace {

std::mutex faultLock;
std::function<int(Step)>& faultSlot() {
    static std::function<int(Step)> fault;
    return fault;
}

std::string_view stepName(Step step) {
    switch (step) {
    case Step::create:
        return "create";
    case Step::copy:
        return "copy";
    case Step::permissions:
        return "permissions";
    case Step::sync:
        return "sync";
    case Step::rename:
        return "rename";
    case Step::exchange:
        return "exchange";
    case Step::reserve:
        return "reserve";
    case Step::overwrite:
        return "overwrite";
    case Step::mark:
        return "mark";
    case Step::look:
        return "look";
    case Step::link:
        break;
    }
    return "link";
}

// An errno to fail the step with, or 0: a test's in this process, else one a test gave a child program.
int injected(Step step) {
    {
        std::lock_guard lock(faultLock);
        if (faultSlot()) return faultSlot()(step);
    }
    return TestHooks::failure(stepName(step));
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

// The whole of `from`, from its current position on.
void copyAll(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0) throw Failure{errno};
    if (const int code = FileCopy::copy(from, to, static_cast<std::size_t>(st.st_size))) throw Failure{code};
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
// The file is recorded (`record`) before it exists, so that a start after a crash finds it.
int createTemporary(const std::filesystem::path& folder, const std::string& filename, Descriptor& written,
                    std::filesystem::path& temporary, StagingCleanup::Beside& record) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / StagingCleanup::temporaryNameBeside(filename, StagingCleanup::randomSuffix());
        int code = injected(Step::create);
        if (code == 0) {
            record = StagingCleanup::Beside(temporary);
            written.fd =
                ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (written.fd >= 0) return 0;
            code = errno;
            record = StagingCleanup::Beside();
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

// The name a rename or link gave reaches the disk with the folder. The file is in place by then: a failed
// flush can't take the save back, and isn't said as its failure.
void syncFolder(const std::filesystem::path& folder) {
    (void)StateFolder::flushFolder(folder);
}

// Errors by which a file system says it can't do a flag of renameat2 at all.
bool unsupported(int code) {
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// Whether the path still names the file `st` describes; throws Failure where that can't be told.
bool namesTheFile(const std::filesystem::path& path, const struct stat& st) {
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) {
        if (errno == ENOENT) return false;
        throw Failure{errno};
    }
    return now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

// Makes sure of what the writer asked for, right before the file changes.
void ensure(const Condition& condition, const std::filesystem::path& target) {
    if (condition.check) condition.check();
    if (FileStamp::changedSince(condition.unchangedSince, target)) throw ChangedMeanwhile();
}

// Reading the source failed, not writing the file.
struct SourceFailure {
    int code;
};

// The file no longer starts with the mark this write put there: another program wrote it meanwhile. `copy`
// is the copy kept of what was being saved, where there is one.
struct MarkGone {
    bool partly;
    std::filesystem::path copy = {};
};

// A write in place of the file open as `fd`, which carries the mark from its first change on: every write,
// the truncation and the first bytes go only over the mark, so that a program that wrote the file meanwhile
// paying no heed to its lock (a copy over it) loses nothing more than what was written before it came.
class MarkedWrite {
public:
    explicit MarkedWrite(int fd) : fd_(fd) {}

    // Writes `count` bytes of the source from `at` to the same place in the file, a piece at a time.
    void copy(int source, off_t at, std::size_t count) {
        std::vector<char> buffer(std::min<std::size_t>(count, piece));
        while (count > 0) {
            const auto wanted = std::min(count, buffer.size());
            const auto read = ::pread(source, buffer.data(), wanted, at);
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) throw SourceFailure{read < 0 ? errno : EIO};
            const auto got = static_cast<std::size_t>(read);
            ensureMarked();
            for (std::size_t done = 0; done < got;) {
                const auto wrote =
                    ::pwrite(fd_, buffer.data() + done, got - done, at + static_cast<off_t>(done));
                if (wrote < 0 && errno == EINTR) continue;
                if (wrote <= 0) throw Failure{wrote < 0 ? errno : EIO};
                done += static_cast<std::size_t>(wrote);
                written_ = true;
            }
            at += static_cast<off_t>(got);
            count -= got;
        }
    }

    void truncate(off_t size) {
        ensureMarked();
        check(::ftruncate(fd_, size) == 0);
        written_ = true;
    }

    // Whether the file still starts with the mark; throws MarkGone when it doesn't, Failure when that
    // can't be read.
    void ensureMarked() const {
        const auto head = UnfinishedFile::markOf(fd_);
        if (head.error) throw Failure{head.error};
        if (!head.marked) throw MarkGone{written_};
    }

private:
    static constexpr std::size_t piece = 1 << 20;
    int fd_;
    bool written_ = false;
};

// A write in place failed once the file carried the mark: the file isn't whole, and the copy kept at `copy`
// is what a later start finishes it from.
struct LeftUnfinished {
    int code;
    std::filesystem::path copy;
};

// The mark couldn't be written; `restored` when the file is as it was all the same.
struct MarkFailed {
    int code;
    bool restored;
};

// The file's first bytes before the mark went over them, to be put back when the mark's own write fails.
struct Head {
    std::array<char, unfinishedMark.size()> bytes{};
    std::size_t size = 0;

    explicit Head(int fd) {
        ssize_t read = 0;
        while ((read = ::pread(fd, bytes.data(), bytes.size(), 0)) < 0 && errno == EINTR) {
        }
        if (read < 0) throw Failure{errno};
        size = static_cast<std::size_t>(read);
    }

    // Whether the file starts with these bytes again: as it was, or put back as it was. Never for a file
    // that carried the mark already (an earlier write left it unfinished): it is no more whole than before.
    bool restored(int fd, off_t length) const {
        if (size == unfinishedMark.size() && std::equal(bytes.begin(), bytes.end(), unfinishedMark.begin()))
            return false;
        std::array<char, unfinishedMark.size()> now{};
        const auto same = [&] {
            return ::pread(fd, now.data(), now.size(), 0) == static_cast<ssize_t>(size) &&
                   std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), now.begin());
        };
        if (same()) return true;
        return ::pwrite(fd, bytes.data(), size, 0) == static_cast<ssize_t>(size) &&
               ::ftruncate(fd, length) == 0 && ::fdatasync(fd) == 0 && same();
    }
};

// The folder refuses a new file or the rename, but the file itself may be written: its bytes are replaced
// where they are. That gives up what the rename promises: a crash, a full disk or a lost connection in the
// middle leaves the old bytes mixed with the new. So it is only the way out where there is no other: the
// staged file is complete and checked before the first byte changes, the space is reserved, and a copy of
// it is kept in the state folder with a record of where it belongs and of what the file is until the file
// is complete and flushed (`staged`; none when the source is that copy), so that the next start can finish
// an interrupted write. The file's first bytes are marked unfinished, flushed, before anything else
// changes, and written last, once the rest is on disk: a program reading the file meanwhile finds no WAD,
// and a recovery finishes only a file that still carries the mark (or is still untouched). A write that
// finds the mark gone stops (MarkGone). The file is locked while it is written (`open`, when given, is the
// file opened and locked already), and keeps its owner, group and permissions. `condition` is checked
// before anything changes, and the file is checked again once the copy is made.
void writeInPlace(int source, const std::optional<std::filesystem::path>& staged,
                  const std::filesystem::path& target, const std::optional<std::string>& game,
                  std::optional<FileStamp>* placed = nullptr, int open = -1,
                  const Condition& condition = {}) {
    struct stat copy {};
    if (::fstat(source, &copy) != 0) throw SourceFailure{errno};
    if (!S_ISREG(copy.st_mode)) throw SourceFailure{EINVAL};
    const auto size = static_cast<off_t>(copy.st_size);

    // Written through the descriptor the lock is on; where the file system has no locks, unlocked; where
    // this thread holds the file's lock for the whole change, under that one.
    std::optional<FileLock> lock;
    Descriptor own;
    if (open < 0) {
        lock.emplace(target, condition.lockWait);
        if (lock->gaveUp()) throw LockWaitGivenUp();
        if (!lock->held() || !lock->writable()) {
            own.fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            check(own.fd >= 0);
        }
    }
    const int written = open >= 0 ? open : own.fd >= 0 ? own.fd : lock->descriptor();
    struct stat current {};
    check(::fstat(written, &current) == 0);
    if (!S_ISREG(current.st_mode)) throw Failure{EINVAL};
    const auto tag = game ? game : texelforgekit::GameTag::read(target);

    ensure(condition, target);
    before(Step::reserve);
    if (size > current.st_size && ::fallocate(written, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        throw Failure{errno};
    // What the file is until the write changes it: the record a recovery tells it by. Taken after the
    // reservation, which moves the file's times.
    check(::fstat(written, &current) == 0);
    const Head head(written);
    std::optional<InPlaceCopies::Kept> kept;
    if (staged) {
        kept.emplace(*staged, target, current, tag);
        TestHooks::stopAt("kept");
    }
    try {
        // The copy took its time: a program that wrote the file meanwhile paying no heed to the lock, or put
        // another file at its name, has the last word.
        struct stat now {};
        check(::fstat(written, &now) == 0);
        if (FileStamp::of(now) != FileStamp::of(current) || !namesTheFile(target, current))
            throw ChangedMeanwhile();
        before(Step::overwrite);
    } catch (...) {
        // Nothing of the file changed: no copy is needed.
        if (kept) kept->withdraw();
        throw;
    }
    // Once the file carries the mark, a failure leaves it for a later start to finish from the copy.
    const auto leftUnfinished = [&](int code) {
        throw LeftUnfinished{code, kept->entry() / InPlaceEntry::copyName};
    };
    const auto mark = [&] {
        int code = ::pwrite(written, unfinishedMark.data(), unfinishedMark.size(), 0) ==
                           static_cast<ssize_t>(unfinishedMark.size())
                       ? 0
                   : errno ? errno
                           : EIO;
        if (!code) code = injected(Step::mark);
        if (!code && ::fdatasync(written) != 0) code = errno;
        if (code) throw MarkFailed{code, head.restored(written, current.st_size)};
    };
    try {
        // Until the mark is on disk, a signal takes the save back with its copy.
        if (kept)
            kept->begin(mark);
        else
            mark();
    } catch (const MarkFailed& failed) {
        // A save that says it failed leaves the file as it was, and nothing for a later start to finish.
        if (kept && failed.restored) kept->withdraw();
        if (kept && !failed.restored) leftUnfinished(failed.code);
        throw Failure{failed.code};
    }
    // From here on a failure leaves the copy: only it can make the file whole again. A copy left by an
    // earlier failed write of the file is older than this one, and goes only now that this one's mark is on
    // disk: till then it was the one that could.
    if (kept) InPlaceCopies::fileWrittenAnew(target, kept->entry());
    MarkedWrite write(written);
    const auto first = std::min<off_t>(size, static_cast<off_t>(unfinishedMark.size()));
    const auto half = first + (size - first) / 2;
    // Whether the file's own first bytes went over the mark.
    bool unmarked = false;
    try {
        write.copy(source, first, static_cast<std::size_t>(half - first));
        TestHooks::stopAt("write-in-place");
        write.copy(source, half, static_cast<std::size_t>(size - half));
        write.truncate(size);
        check(::fdatasync(written) == 0);
        write.copy(source, 0, static_cast<std::size_t>(first));
        unmarked = true;
        if (tag) texelforgekit::GameTag::write(*tag, written);
        if (placed) *placed = FileStamp::of(written);
        before(Step::sync);
        check(::fsync(written) == 0);
    } catch (const Failure& failure) {
        if (unmarked) markAgain(written);
        if (kept) leftUnfinished(failure.code);
        throw;
    } catch (const SourceFailure& failure) {
        if (kept) leftUnfinished(failure.code);
        throw;
    } catch (MarkGone& gone) {
        // The copy stays for the next start, which keeps it aside: it is named now.
        if (kept) gone.copy = kept->entry() / InPlaceEntry::copyName;
        throw;
    }
    // Flushed, the file is whole: what closing it says no longer matters.
    if (own.fd >= 0) ::close(std::exchange(own.fd, -1));
    if (!kept) return;
    // Another file put at the name meanwhile took this one's place: what was written is kept for the next
    // start, which keeps it aside and says where. Where that can't be told now, the copy stays for the next
    // start to look.
    try {
        if (!namesTheFile(target, current)) throw MarkGone{true, kept->entry() / InPlaceEntry::copyName};
    } catch (const Failure&) {
        return;
    }
    kept->discard();
}

// The folder, not the file, said no.
bool folderRefused(int code) {
    return code == EACCES || code == EPERM;
}

} // namespace

void markAgain(int fd) {
    (void)!::pwrite(fd, unfinishedMark.data(), unfinishedMark.size(), 0);
}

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
                              const std::optional<std::string>& game, std::optional<FileStamp>* placed,
                              const Condition& condition) {
    const auto target = resolvingLinks(destination);
    const auto folder = folderOf(target);
    std::filesystem::path temporary;
    // Whatever ends the save early, also what the condition throws, takes the temporary file with it.
    struct Leftover {
        std::filesystem::path& path;
        ~Leftover() {
            if (!path.empty()) ::unlink(path.c_str());
        }
    } leftover{temporary};
    try {
        // Only a file that isn't there makes a new one: any other failure to look at it fails the save,
        // before its owner, group and permissions could be lost.
        struct stat old {};
        int looked = injected(Step::look);
        if (looked == 0 && ::stat(target.c_str(), &old) != 0) looked = errno;
        if (looked != 0 && looked != ENOENT) throw Failure{looked};
        const bool replacing = looked == 0;
        const mode_t mode = replacing ? (old.st_mode & 07777) : newFileMode();

        Descriptor source{::open(staged.c_str(), O_RDONLY | O_CLOEXEC)};
        if (source.fd < 0) throw Failure{errno};
        const auto inPlace = [&](const Failure& refused) {
            if (!replacing || !folderRefused(refused.code)) throw refused;
            if (!temporary.empty()) ::unlink(temporary.c_str());
            temporary.clear();
            try {
                writeInPlace(source.fd, staged, target, game, placed, -1, condition);
            } catch (const SourceFailure& failure) {
                throw Failure{failure.code};
            } catch (const Failure& failure) {
                // Not writable either: the folder's refusal is the reason to give.
                throw failure.code == EACCES || failure.code == EPERM ? refused : failure;
            }
        };

        Descriptor written;
        StagingCleanup::Beside record;
        if (const int code =
                createTemporary(folder, target.filename().string(), written, temporary, record)) {
            if (folderRefused(code) && replacing) {
                inPlace(Failure{code});
                return target;
            }
            throw Failure{code};
        }

        before(Step::copy);
        copyAll(source.fd, written.fd);
        TestHooks::stopAt("beside");
        before(Step::permissions);
        // Owner and group as they were, where this user may set them (the owner only for an administrator);
        // before the mode, which a change of owner may clear bits of.
        if (replacing && ::fchown(written.fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(written.fd, static_cast<uid_t>(-1), old.st_gid);
        check(::fchmod(written.fd, mode) == 0);

        const auto tag = game ? game : (replacing ? texelforgekit::GameTag::read(target) : std::nullopt);
        if (tag) texelforgekit::GameTag::write(*tag, written.fd);

        before(Step::sync);
        check(::fsync(written.fd) == 0);
        ensure(condition, target);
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
        // Taken from the file still open, after the rename, which moves its change time.
        if (placed) *placed = FileStamp::of(written.fd);
        temporary.clear();
    } catch (const Failure& failure) {
        throw FileError(FileError::Kind::write, destination, {failure.code, std::generic_category()});
    } catch (const LeftUnfinished& left) {
        throw FileError::leftUnfinished(destination, {left.code, std::generic_category()}, left.copy);
    } catch (const MarkGone& gone) {
        throw FileError::writtenMeanwhile(destination, gone.partly,
                                          gone.copy.empty() ? std::nullopt : std::optional(gone.copy));
    }
    // The rename itself reaches the disk with the folder.
    syncFolder(folder);
    InPlaceCopies::fileWrittenAnew(target);
    return target;
}

void overwrite(const std::filesystem::path& copy, int target, const std::filesystem::path& targetPath,
               const std::optional<std::string>& game) {
    try {
        // A copy in the state folder: never through a link, never waiting for a pipe.
        Descriptor source{StateFolder::openFile(copy, O_RDONLY)};
        if (source.fd < 0) throw SourceFailure{errno};
        writeInPlace(source.fd, std::nullopt, targetPath, game, nullptr, target);
    } catch (const SourceFailure& failure) {
        throw FileError(FileError::Kind::read, copy, {failure.code, std::generic_category()});
    } catch (const Failure& failure) {
        throw FileError(FileError::Kind::write, targetPath, {failure.code, std::generic_category()});
    } catch (const MarkGone& gone) {
        throw FileError::writtenMeanwhile(targetPath, gone.partly);
    } catch (const ChangedMeanwhile&) {
        throw FileError::writtenMeanwhile(targetPath, false);
    }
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
        StagingCleanup::Beside record;
        if (const int code = createTemporary(folder, first.filename().string(), written, temporary, record))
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
                // Appended step by step: GCC 12 warns falsely (-Wrestrict) on the chained operator+ at -O2.
                std::string asideName = ".";
                asideName += staged.filename().string();
                asideName += ".old-";
                asideName += StagingCleanup::randomSuffix();
                const auto aside = staged.parent_path() / asideName;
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
