#include "Platform/InPlaceCopies.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/FilePlacement.h"
#include "Platform/StateFolder.h"
#include "Platform/TestHooks.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <tuple>
#include <unistd.h>

namespace texelforge::InPlaceCopies {

namespace {

constexpr const char* copyName = "copy.wad";
constexpr const char* recordName = "record";
constexpr const char* stampName = "stamp";
constexpr const char* asideName = "aside";
constexpr const char* recordHeader = "texelforge in-place 1\n";

// Older builds read records of this format too; what is new goes in files of its own beside it.
struct Record {
    std::filesystem::path target;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::string> game;
};

// What the file was before the write changed it: its size and times, to the nanosecond.
struct Stamp {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changed = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const struct stat& st) {
    return {st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

// An entry as a start finds it.
struct Entry {
    std::filesystem::path path;
    Record record;
    // None in an older build's entry: its file is told by its device and inode alone.
    std::optional<Stamp> stamp;
    // When the write began, for the order of writes of one file.
    struct timespec began {};
};

// The header, "device N", "inode N", "game ID" or "game", "target", then the path's bytes to the end (a
// path may hold any byte but NUL).
std::string written(const Record& record) {
    std::ostringstream out;
    out << recordHeader << "device " << record.device << "\ninode " << record.inode << "\ngame"
        << (record.game ? " " + *record.game : std::string()) << "\ntarget\n"
        << record.target.native();
    return out.str();
}

std::optional<Record> parsed(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string line;
    if (!std::getline(in, line) || line + "\n" != recordHeader) return std::nullopt;
    Record record;
    std::string word;
    if (!(in >> word >> record.device) || word != "device") return std::nullopt;
    if (!(in >> word >> record.inode) || word != "inode") return std::nullopt;
    in.ignore(1);
    if (!std::getline(in, line) || line.rfind("game", 0) != 0) return std::nullopt;
    if (line.size() > 5) record.game = line.substr(5);
    if (!std::getline(in, line) || line != "target") return std::nullopt;
    const auto start = static_cast<std::size_t>(in.tellg());
    if (start >= bytes.size()) return std::nullopt;
    record.target = bytes.substr(start);
    if (!record.target.is_absolute()) return std::nullopt;
    return record;
}

// "size N", "modified S N", "changed S N".
std::string written(const Stamp& stamp) {
    std::ostringstream out;
    out << "size " << stamp.size << "\nmodified " << stamp.modified << ' ' << stamp.modifiedNanoseconds
        << "\nchanged " << stamp.changed << ' ' << stamp.changedNanoseconds << '\n';
    return out.str();
}

std::optional<Stamp> parsedStamp(const std::string& bytes) {
    std::istringstream in(bytes);
    Stamp stamp;
    std::string size, modified, changed;
    if (!(in >> size >> stamp.size >> modified >> stamp.modified >> stamp.modifiedNanoseconds >> changed >>
          stamp.changed >> stamp.changedNanoseconds) ||
        size != "size" || modified != "modified" || changed != "changed")
        return std::nullopt;
    return stamp;
}

// None without a record: the copy was not complete.
std::optional<Entry> load(const std::filesystem::path& path) {
    const auto bytes = StateFolder::readSmall(path / recordName);
    auto record = bytes ? parsed(*bytes) : std::nullopt;
    struct stat st {};
    if (!record || ::lstat((path / recordName).c_str(), &st) != 0) return std::nullopt;
    record->target = record->target.lexically_normal();
    const auto stamp = StateFolder::readSmall(path / stampName);
    return Entry{path, std::move(*record), stamp ? parsedStamp(*stamp) : std::nullopt, st.st_mtim};
}

// The path as records keep it: absolute, without "." and "..".
std::filesystem::path normal(const std::filesystem::path& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

bool present(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The record goes first: an entry without one is a write that never began or is over, which the next start
// drops unseen.
void removeEntry(const std::filesystem::path& entry) {
    ::unlink((entry / recordName).c_str());
    TreeRemoval::removePath(entry);
}

// Claimed by renaming it as this process's: of two programs, one gets it.
std::optional<std::filesystem::path> claim(const std::string& name) {
    const auto folder = StateFolder::location();
    const auto entry = folder / StateFolder::newEntryName(prefix);
    if (::rename((folder / name).c_str(), entry.c_str()) != 0) return std::nullopt;
    return entry;
}

// Recoveries of this process, one at a time: a file is read only once no recovery is writing it.
std::mutex& recovering() {
    static std::mutex lock;
    return lock;
}

// The entries of this process's own writes that failed half way: a later save of the file by this process
// makes them stale, and they go unsaid. Entries this process claimed from others are not among them.
std::mutex ownLock;
std::set<std::filesystem::path>& ownWrites() {
    static std::set<std::filesystem::path> entries;
    return entries;
}

std::mutex reportLock;
std::function<void(const Outcome&)>& reportSlot() {
    static std::function<void(const Outcome&)> report;
    return report;
}

void report(const Outcome& outcome) {
    const std::lock_guard lock(reportLock);
    if (reportSlot()) return reportSlot()(outcome);
    const auto line = (QString::fromLocal8Bit(program_invocation_short_name) + QStringLiteral(": ") +
                       outcome.message() + QLatin1Char('\n'))
                          .toUtf8();
    (void)!::write(STDERR_FILENO, line.data(), static_cast<std::size_t>(line.size()));
}

QString replacedReason() {
    return QCoreApplication::translate("texelforge::InPlaceCopies",
                                       "The file was replaced, moved or deleted since.");
}

[[noreturn]] void fail(const std::filesystem::path& target, int code) {
    throw FileError(FileError::Kind::write, target, {code, std::generic_category()});
}

// A copy of the staged file's bytes, flushed to disk. Never a second name for it: whoever rewrites the staged
// file would change the copy too.
void copyFile(const std::filesystem::path& staged, const std::filesystem::path& copy,
              const std::filesystem::path& target) {
    const int from = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) fail(target, errno);
    const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    int code = to < 0 ? errno : ::fstat(from, &st) != 0 ? errno : 0;
    if (!code) code = FileCopy::copy(from, to, static_cast<std::size_t>(st.st_size));
    if (!code && ::fsync(to) != 0) code = errno;
    ::close(from);
    if (to >= 0 && ::close(to) != 0 && !code) code = errno;
    if (code) fail(target, code);
}

// A free name in `folder` for the file name, "name 2.wad" and on after the first.
std::filesystem::path freeName(const std::filesystem::path& folder, const std::filesystem::path& name) {
    auto candidate = folder / name;
    for (int number = 2; present(candidate); ++number)
        candidate = folder / (name.stem().native() + " " + std::to_string(number) + name.extension().native());
    return candidate;
}

// Moves the file to a name nobody has: 0, else the errno (EEXIST when the name was taken meanwhile).
int moveToNewName(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // A file system without the flag: a hard link refuses a taken name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// Moves the copy out of the entry into "Recovered", under the file's name; the entry goes. Where it goes is
// written in the entry first, so that a start cut short after the move still says it (toldAside). Where it
// can't be moved, the entry stays, and the copy is where it is.
Outcome keepAside(const Entry& entry, QString reason) {
    Outcome outcome{Outcome::Kind::keptAside, entry.record.target, entry.path / copyName, std::move(reason)};
    const auto folder = StateFolder::location() / "Recovered";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return outcome;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto aside = freeName(folder, entry.record.target.filename());
        ::unlink((entry.path / asideName).c_str());
        try {
            StateFolder::writeNew(entry.path / asideName,
                                  outcome.reason.toStdString() + "\n" + aside.native());
        } catch (const FileError&) {
            return outcome;
        }
        const int code = moveToNewName(entry.path / copyName, aside);
        if (code == 0) {
            TestHooks::stopAt("kept-aside");
            outcome.copy = aside;
            removeEntry(entry.path);
            return outcome;
        }
        if (code != EEXIST) break;
    }
    return outcome;
}

// An entry without its copy: a write that was complete, whose entry was going, unsaid; or a copy that was
// being kept aside, said again.
std::optional<Outcome> toldAside(const Entry& entry) {
    std::optional<Outcome> outcome;
    if (const auto bytes = StateFolder::readSmall(entry.path / asideName)) {
        const auto end = bytes->find('\n');
        const std::filesystem::path aside = end == std::string::npos ? std::string() : bytes->substr(end + 1);
        if (aside.is_absolute() && present(aside))
            outcome = Outcome{Outcome::Kind::keptAside, entry.record.target, aside,
                              QString::fromStdString(bytes->substr(0, end))};
    }
    removeEntry(entry.path);
    return outcome;
}

// The entry of a write of the file older than another one's: its copy would put an older save back.
std::optional<Outcome> supersede(const Entry& entry) {
    if (!present(entry.path / copyName)) return toldAside(entry);
    return keepAside(
        entry, QCoreApplication::translate("texelforge::InPlaceCopies", "The file was saved again since."));
}

// The file of entries, opened to be written and locked, as a write in place locks it; or why it can't be.
struct Target {
    int fd = -1;
    int error = 0;
    bool found = false;
    struct stat st {};

    explicit Target(const std::filesystem::path& path) {
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) error = errno;
        while (fd >= 0 && ::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        found = fd >= 0 ? ::fstat(fd, &st) == 0 : ::stat(path.c_str(), &st) == 0;
    }
    ~Target() {
        if (fd >= 0) ::close(fd);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool isFileOf(const Record& record) const {
        return found && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == record.device &&
               static_cast<std::uint64_t>(st.st_ino) == record.inode;
    }
};

// Whether the file is still what the interrupted write left: marked unfinished, or not yet changed at all.
bool leftByTheWrite(const Entry& entry, const Target& file) {
    // An older build's write marked nothing.
    if (!entry.stamp) return true;
    std::array<char, 4> head{};
    const auto& mark = FilePlacement::unfinishedMark;
    if (::pread(file.fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
        std::equal(head.begin(), head.end(), mark.begin(), mark.end()))
        return true;
    return stampOf(file.st) == *entry.stamp;
}

// Whether the file holds the copy's bytes already: the write was complete.
bool holdsTheCopy(const Entry& entry, const Target& file) {
    const int copy = ::open((entry.path / copyName).c_str(), O_RDONLY | O_CLOEXEC);
    if (copy < 0) return false;
    struct stat st {};
    bool same = ::fstat(copy, &st) == 0 && st.st_size == file.st.st_size;
    std::array<char, 65536> ours{}, theirs{};
    for (off_t at = 0; same && at < st.st_size;) {
        const auto read = ::pread(copy, ours.data(), ours.size(), at);
        same = read > 0 && ::pread(file.fd, theirs.data(), static_cast<std::size_t>(read), at) == read &&
               std::equal(ours.begin(), ours.begin() + read, theirs.begin());
        at += read;
    }
    ::close(copy);
    return same;
}

// Finishes the write of the newest entry of a file while the file is still what the write left; else keeps
// its copy aside. None when there is nothing to say.
std::optional<Outcome> settle(const Entry& entry, const Target& file) {
    if (!present(entry.path / copyName)) return toldAside(entry);
    if (!file.isFileOf(entry.record)) return keepAside(entry, replacedReason());
    if (file.fd < 0)
        return keepAside(entry, FileError(FileError::Kind::write, entry.record.target,
                                          {file.error, std::generic_category()})
                                    .errorDescription());
    if (!leftByTheWrite(entry, file)) {
        if (!holdsTheCopy(entry, file))
            return keepAside(entry, QCoreApplication::translate("texelforge::InPlaceCopies",
                                                                "The file was changed since."));
        removeEntry(entry.path);
        return std::nullopt;
    }
    try {
        FilePlacement::overwrite(entry.path / copyName, file.fd, entry.record.target, entry.record.game);
    } catch (const FileError& error) {
        return keepAside(entry, error.errorDescription());
    }
    // A save that renamed its file over the name meanwhile (the lock is the old file's) has the last word.
    struct stat now {};
    if (::stat(entry.record.target.c_str(), &now) != 0 || now.st_dev != file.st.st_dev ||
        now.st_ino != file.st.st_ino)
        return keepAside(entry, replacedReason());
    removeEntry(entry.path);
    return Outcome{Outcome::Kind::completed, entry.record.target, {}, {}};
}

// The entries whose program has ended and whose record passes the test (every one without a test).
std::vector<Outcome> recoverWhere(const std::function<bool(const Record&)>& wanted) {
    const std::lock_guard lock(recovering());
    const auto folder = StateFolder::location();
    std::vector<std::filesystem::path> targets;
    for (const auto& name : StateFolder::entries(prefix)) {
        if (StateFolder::ownerHasEnded(name, prefix) != true) continue;
        if (const auto entry = load(folder / name)) {
            if ((!wanted || wanted(entry->record)) &&
                std::find(targets.begin(), targets.end(), entry->record.target) == targets.end())
                targets.push_back(entry->record.target);
        } else if (const auto claimed = claim(name)) {
            // No record: the copy was never complete, and the file never touched.
            TreeRemoval::removePath(*claimed);
        }
    }
    std::vector<Outcome> outcomes;
    for (const auto& target : targets) {
        const Target file(target);
        // Taken under the file's lock: what another start handled meanwhile is gone.
        std::vector<Entry> writes;
        for (const auto& name : StateFolder::entries(prefix)) {
            const auto entry =
                StateFolder::ownerHasEnded(name, prefix) == true ? load(folder / name) : std::nullopt;
            if (!entry || entry->record.target != target) continue;
            if (const auto claimed = claim(name))
                if (auto taken = load(*claimed)) writes.push_back(std::move(*taken));
        }
        std::sort(writes.begin(), writes.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.began.tv_sec, a.began.tv_nsec) > std::tie(b.began.tv_sec, b.began.tv_nsec);
        });
        for (std::size_t index = 0; index < writes.size(); ++index) {
            auto outcome = index == 0 ? settle(writes[index], file) : supersede(writes[index]);
            if (outcome) outcomes.push_back(std::move(*outcome));
        }
    }
    return outcomes;
}

} // namespace

void superseded(const std::filesystem::path& target, const std::filesystem::path& keep) {
    const auto folder = StateFolder::location();
    const auto written = normal(target);
    for (const auto& name : StateFolder::entries(prefix)) {
        const auto path = folder / name;
        const auto entry = path == keep ? std::nullopt : load(path);
        if (!entry || entry->record.target != written) continue;
        {
            const std::lock_guard lock(ownLock);
            if (ownWrites().erase(path) != 0) {
                removeEntry(path);
                continue;
            }
        }
        if (StateFolder::ownerHasEnded(name, prefix) != true) continue;
        const auto claimed = claim(name);
        const auto taken = claimed ? load(*claimed) : std::nullopt;
        if (!taken) continue;
        if (const auto outcome = supersede(*taken)) report(*outcome);
    }
}

void setReport(std::function<void(const Outcome&)> report) {
    const std::lock_guard lock(reportLock);
    reportSlot() = std::move(report);
}

Kept::Kept(const std::filesystem::path& staged, const std::filesystem::path& target, const struct stat& current,
           const std::optional<std::string>& game) {
    std::filesystem::path entry;
    try {
        entry = StateFolder::ensure() / StateFolder::newEntryName(prefix);
    } catch (const FileError& error) {
        fail(target, error.code() ? error.code().value() : EACCES);
    }
    if (::mkdir(entry.c_str(), 0700) != 0) fail(target, errno);
    try {
        copyFile(staged, entry / copyName, target);
        StateFolder::writeNew(entry / stampName, written(stampOf(current)));
        Record record{normal(target), static_cast<std::uint64_t>(current.st_dev),
                      static_cast<std::uint64_t>(current.st_ino), game};
        // Written last: an entry with a record has a complete copy.
        StateFolder::writeNew(entry / recordName, written(record));
    } catch (const FileError& error) {
        removeEntry(entry);
        fail(target, error.code() ? error.code().value() : EIO);
    }
    const std::lock_guard lock(ownLock);
    ownWrites().insert(entry);
    entry_ = std::move(entry);
}

void Kept::discard() {
    if (entry_.empty()) return;
    ::unlink((entry_ / recordName).c_str());
    TestHooks::stopAt("discard");
    TreeRemoval::removePath(entry_);
    const std::lock_guard lock(ownLock);
    ownWrites().erase(entry_);
    entry_.clear();
}

QString Outcome::message() const {
    const QString name = Text::fromPath(target.filename());
    if (kind == Kind::completed)
        return QCoreApplication::translate(
                   "texelforge::InPlaceCopies",
                   "Saving “%1” was interrupted. Texelforge finished it from the copy it kept.")
            .arg(name);
    return QCoreApplication::translate("texelforge::InPlaceCopies",
                                       "Saving “%1” was interrupted, and Texelforge couldn’t finish it. %2 The "
                                       "saved version is kept at “%3”.")
        .arg(name, reason, Text::fromPath(copy));
}

std::vector<Outcome> recover() {
    return recoverWhere({});
}

std::vector<Outcome> recover(const std::filesystem::path& file) {
    struct stat st {};
    const bool found = ::stat(file.c_str(), &st) == 0;
    const auto target = normal(FilePlacement::resolvingLinks(normal(file)));
    return recoverWhere([&](const Record& record) {
        return (found && static_cast<std::uint64_t>(st.st_dev) == record.device &&
                static_cast<std::uint64_t>(st.st_ino) == record.inode) ||
               record.target == target;
    });
}

} // namespace texelforge::InPlaceCopies
