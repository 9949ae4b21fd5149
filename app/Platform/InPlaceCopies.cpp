#include "Platform/InPlaceCopies.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/FilePlacement.h"
#include "Platform/StateFolder.h"
#include "Platform/TestHooks.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"

#include "RADIdu/Model/UUID.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace texelforge::InPlaceCopies {

namespace {

using InPlaceEntry::asideName;
using InPlaceEntry::copyName;
using InPlaceEntry::Record;
using InPlaceEntry::recordName;
using InPlaceEntry::stampName;

// How long a recovery tries for the lock of a file that another program holds, before it leaves the file
// for the next start.
constexpr std::chrono::milliseconds lockWait{1500};
constexpr std::chrono::milliseconds lockRetry{50};

// An entry as a start finds it.
struct Entry {
    std::filesystem::path path;
    Record record;
    // What the file was before the write; none where an older build wrote no stamp (`olderBuild`: its file
    // is told by its device and inode alone), or the stamp is damaged (its file is finished only while it
    // carries the mark).
    std::optional<FileStamp> stamp;
    bool olderBuild = false;
    // When the write began, for the order of writes of one file.
    struct timespec began {};
};

// The stamp file holds the size and times, "size N", "modified S N", "changed S N"; the record the device
// and inode.
std::string writtenStamp(const FileStamp& stamp) {
    std::ostringstream out;
    out << "size " << stamp.size << "\nmodified " << stamp.modifiedSeconds << ' ' << stamp.modifiedNanoseconds
        << "\nchanged " << stamp.changedSeconds << ' ' << stamp.changedNanoseconds << '\n';
    return out.str();
}

std::optional<FileStamp> parsedStamp(const std::string& bytes, const Record& record) {
    std::istringstream in(bytes);
    FileStamp stamp;
    stamp.device = record.device;
    stamp.inode = record.inode;
    std::string size, modified, changed;
    if (!(in >> size >> stamp.size >> modified >> stamp.modifiedSeconds >> stamp.modifiedNanoseconds >>
          changed >> stamp.changedSeconds >> stamp.changedNanoseconds) ||
        size != "size" || modified != "modified" || changed != "changed")
        return std::nullopt;
    return stamp;
}

// An entry as read: `entry` with `error` 0; none with ENOENT, an entry without a record; or the errno of
// what couldn't be read, with the entry when only its stamp couldn't.
struct Loaded {
    std::optional<Entry> entry;
    int error = 0;
};

Loaded load(const std::filesystem::path& path) {
    auto record = InPlaceEntry::readRecord(path);
    if (!record.value) return {std::nullopt, record.error};
    struct stat st {};
    if (::lstat((path / recordName).c_str(), &st) != 0) return {std::nullopt, errno};
    Entry entry{path, std::move(*record.value), std::nullopt, false, st.st_mtim};
    int error = 0;
    const auto stamp = StateFolder::readSmall(path / stampName, &error);
    if (stamp)
        entry.stamp = parsedStamp(*stamp, entry.record);
    else if (error == ENOENT)
        entry.olderBuild = true;
    else
        return {std::move(entry), error};
    return {std::move(entry), 0};
}

bool present(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The record goes first: an entry without one is a write that never began or is over, which the next start
// drops unseen. Where the copy was moved to "Recovered", the note that says so goes last: an entry that
// has it is said, whatever else is left of it.
void removeEntry(const std::filesystem::path& entry) {
    for (const char* name : {recordName, stampName, copyName})
        ::unlink((entry / name).c_str());
    TestHooks::stopAt("entry-going");
    ::unlink((entry / asideName).c_str());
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

// The system's words for an errno.
QString systemReason(int code) {
    return FileError(FileError::Kind::read, {}, {code, std::generic_category()}).reason();
}

// Left for the next start, which tries again.
Outcome postponed(const std::filesystem::path& target, QString reason) {
    return {Outcome::Kind::postponed, target, StateFolder::location(), std::move(reason)};
}

// What was kept of a write couldn't be read: the entry (or the folder of entries) at `place` stays as it is.
Outcome unread(const std::filesystem::path& place, int code) {
    return {Outcome::Kind::postponed, {}, place, systemReason(code)};
}

// The same, for a write of the file `target` whose record could be read.
Outcome unread(const Entry& entry, int code) {
    return postponed(entry.record.target,
                     //: Why an interrupted save can't be finished now; the system's reason, e.g. Permission
                     //: denied
                     QCoreApplication::translate("texelforge::InPlaceCopies",
                                                 "What it kept of the save can’t be read (%1).")
                         .arg(systemReason(code)));
}

[[noreturn]] void fail(const std::filesystem::path& target, int code) {
    throw FileError(FileError::Kind::write, target, {code, std::generic_category()});
}

// A copy of the file's bytes at `to`, a new file, flushed to disk: 0, else the errno (EEXIST when the name
// is taken). Never a second name for it: whoever rewrites the first file would change the copy too.
int copyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return errno;
    const int copy = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    int code = copy < 0 ? errno : ::fstat(source, &st) != 0 ? errno : 0;
    if (!code) code = FileCopy::copy(source, copy, static_cast<std::size_t>(st.st_size));
    if (!code && ::fsync(copy) != 0) code = errno;
    ::close(source);
    if (copy >= 0 && ::close(copy) != 0 && !code) code = errno;
    if (code && copy >= 0) ::unlink(to.c_str());
    return code;
}

// A free name in `folder` for the file name, "name 2.wad" and on after the first.
std::filesystem::path freeName(const std::filesystem::path& folder, const std::filesystem::path& name) {
    auto candidate = folder / name;
    for (int number = 2; present(candidate); ++number)
        candidate =
            folder / (name.stem().native() + " " + std::to_string(number) + name.extension().native());
    return candidate;
}

// Moves the file to a name nobody has: 0, else the errno (EEXIST when the name was taken meanwhile). Where
// it can't be renamed there, its bytes are copied.
int moveToNewName(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int code = errno;
    // A file system without the flag: a hard link refuses a taken name just the same.
    if (code == EINVAL || code == ENOSYS || code == EOPNOTSUPP) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return 0;
        }
        code = errno;
    }
    if (code == EEXIST) return code;
    if (const int copied = copyInto(from, to)) return copied;
    ::unlink(from.c_str());
    return 0;
}

// Says where a copy in "Recovered" came from, for a program that finds its file unfinished later
// (UnfinishedFile). Without the note the copy is still said once, only not named by those programs.
void noteRecovered(const InPlaceEntry::Aside& aside) {
    try {
        StateFolder::writeNew(StateFolder::location() /
                                  (InPlaceEntry::recoveredPrefix + radidu::UUID().string()),
                              aside.written());
    } catch (const FileError&) {
    }
}

// Moves the copy out of the entry into "Recovered", under the file's name; the entry goes. Where it goes is
// written in the entry first, and goes last, so that a start cut short after the move still says it
// (toldAside). Where it can't be moved, the entry stays for the next start, and so does the copy: never
// named as kept, since that start may finish the write from it and remove it.
Outcome keepAside(const Entry& entry, QString reason) {
    const auto folder = StateFolder::location() / "Recovered";
    int code = ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
    for (int attempt = 0; attempt < 100 && code == 0; ++attempt) {
        const InPlaceEntry::Aside aside{
            reason.toStdString(), freeName(folder, entry.record.target.filename()), entry.record.target};
        ::unlink((entry.path / asideName).c_str());
        try {
            StateFolder::writeNew(entry.path / asideName, aside.written());
        } catch (const FileError& error) {
            code = error.code() ? error.code().value() : EIO;
            break;
        }
        code = moveToNewName(entry.path / copyName, aside.copy);
        if (code == 0) {
            noteRecovered(aside);
            TestHooks::stopAt("kept-aside");
            removeEntry(entry.path);
            return {Outcome::Kind::keptAside, entry.record.target, aside.copy, std::move(reason)};
        }
        if (code == EEXIST) code = 0;
    }
    ::unlink((entry.path / asideName).c_str());
    return postponed(entry.record.target,
                     reason + QLatin1Char(' ') +
                         //: After why an interrupted save couldn't be finished: first the folder of saved
                         //: versions, then the system's reason, e.g. No space left on device
                         QCoreApplication::translate("texelforge::InPlaceCopies",
                                                     "The saved version couldn’t be moved to “%1” (%2).")
                             .arg(Text::fromPath(folder), systemReason(code ? code : EIO)));
}

// An entry without its copy: a write that was complete, whose entry was going, unsaid; or a copy that was
// being kept aside, said again. None when there is nothing to say.
std::optional<Outcome> toldAside(const std::filesystem::path& entry, const std::filesystem::path& target) {
    const auto note = InPlaceEntry::readAside(entry / asideName);
    // The note can't be read: it stays, and so does what is left of the entry.
    if (!note.value && !note.absent()) return unread(entry, note.error);
    std::optional<Outcome> outcome;
    if (note.value && present(note.value->copy)) {
        auto aside = *note.value;
        if (aside.target.empty()) aside.target = target;
        if (!aside.target.empty()) noteRecovered(aside);
        // A note of an older build without its record: the copy's name is the file's.
        const auto named = aside.target.empty() ? aside.copy : aside.target;
        outcome = Outcome{Outcome::Kind::keptAside, named, aside.copy, QString::fromStdString(aside.reason)};
    }
    removeEntry(entry);
    return outcome;
}

// The entry of a write of the file older than another one's: its copy would put an older save back.
std::optional<Outcome> supersede(const Entry& entry) {
    if (!present(entry.path / copyName)) return toldAside(entry.path, entry.record.target);
    return keepAside(
        entry, QCoreApplication::translate("texelforge::InPlaceCopies", "The file was saved again since."));
}

// The file of entries, opened to be written and locked, as a write in place locks it; or why it can't be.
struct Target {
    int fd = -1;
    int error = 0;
    bool found = false;
    // Another program held the file's lock all the while.
    bool locked = false;
    struct stat st {};

    explicit Target(const std::filesystem::path& path) {
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) error = errno;
        if (fd >= 0) locked = !lockSoon();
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

private:
    // Where the file system has no locks, unlocked.
    bool lockSoon() const {
        const auto end = std::chrono::steady_clock::now() + lockWait;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(lockRetry);
        }
        return true;
    }
};

// Whether the file is still what the interrupted write left: marked unfinished, or not yet changed at all.
bool leftByTheWrite(const Entry& entry, const Target& file) {
    // An older build's write marked nothing.
    if (entry.olderBuild) return true;
    std::array<std::uint8_t, 4> head{};
    if (::pread(file.fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
        UnfinishedFile::isMarked(head))
        return true;
    return entry.stamp && FileStamp::of(file.st) == *entry.stamp;
}

// Whether the open file holds the copy's bytes, and no more.
bool holdsTheCopy(const Entry& entry, int fd) {
    const int copy = ::open((entry.path / copyName).c_str(), O_RDONLY | O_CLOEXEC);
    if (copy < 0) return false;
    struct stat ours {
    }, theirs{};
    bool same = ::fstat(copy, &ours) == 0 && ::fstat(fd, &theirs) == 0 && ours.st_size == theirs.st_size;
    std::array<char, 65536> saved{}, found{};
    for (off_t at = 0; same && at < ours.st_size;) {
        const auto count = ::pread(copy, saved.data(), saved.size(), at);
        same = count > 0 && ::pread(fd, found.data(), static_cast<std::size_t>(count), at) == count &&
               std::equal(saved.begin(), saved.begin() + count, found.begin());
        at += count;
    }
    ::close(copy);
    return same;
}

// Finishes the write of the newest entry of a file while the file is still what the write left; else keeps
// its copy aside. None when there is nothing to say.
std::optional<Outcome> settle(const Entry& entry, const Target& file) {
    if (!present(entry.path / copyName)) return toldAside(entry.path, entry.record.target);
    if (!file.isFileOf(entry.record)) return keepAside(entry, replacedReason());
    if (file.fd < 0)
        return keepAside(entry, FileError(FileError::Kind::write, entry.record.target,
                                          {file.error, std::generic_category()})
                                    .errorDescription());
    if (!leftByTheWrite(entry, file)) {
        if (!holdsTheCopy(entry, file.fd))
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
    // A program that writes the file paying no heed to the lock (a copy over it) may have written meanwhile:
    // finished is only a file that holds the copy.
    if (!holdsTheCopy(entry, file.fd))
        return keepAside(entry,
                         QCoreApplication::translate(
                             "texelforge::InPlaceCopies",
                             "Another program changed the file while Texelforge was finishing the save."));
    removeEntry(entry.path);
    return Outcome{Outcome::Kind::completed, entry.record.target, {}, {}};
}

// An entry without a record whose program has ended: the copy was never complete, or the entry was going.
// Said where its copy was moved to "Recovered"; none when there is nothing to say.
std::optional<Outcome> withoutRecord(const std::filesystem::path& folder, const std::string& name) {
    const auto note = InPlaceEntry::readAside(folder / name / asideName);
    if (!note.value && !note.absent()) return unread(folder / name, note.error);
    const auto claimed = claim(name);
    if (!claimed) return std::nullopt;
    return toldAside(*claimed, {});
}

// The writes of one file, told by its device and inode whatever path they were written by.
struct Group {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::filesystem::path target;
    // Why an entry of the file couldn't be read whole (an errno), and which; 0 when all could.
    int error = 0;
    std::optional<Entry> unreadable;

    bool holds(const Record& record) const { return record.device == device && record.inode == inode; }
};

// The entries whose program has ended and whose record passes the test (every one without a test).
std::vector<Outcome> recoverWhere(const std::function<bool(const Record&)>& wanted) {
    const std::lock_guard lock(recovering());
    const auto folder = StateFolder::location();
    std::vector<Outcome> outcomes;
    int error = 0;
    const auto names = StateFolder::entries(prefix, &error);
    if (error && !wanted) outcomes.push_back(unread(folder, error));
    std::vector<Group> groups;
    for (const auto& name : names) {
        if (StateFolder::ownerHasEnded(name, prefix) != true) continue;
        auto loaded = load(folder / name);
        if (loaded.entry) {
            if (wanted && !wanted(loaded.entry->record)) continue;
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group& known) { return known.holds(loaded.entry->record); });
            if (group == groups.end())
                group =
                    groups.insert(groups.end(), Group{loaded.entry->record.device, loaded.entry->record.inode,
                                                      loaded.entry->record.target, 0, std::nullopt});
            if (loaded.error && !group->error) {
                group->error = loaded.error;
                group->unreadable = std::move(loaded.entry);
            }
        } else if (loaded.error == ENOENT) {
            if (auto outcome = withoutRecord(folder, name)) outcomes.push_back(std::move(*outcome));
        } else if (!wanted) {
            // Whose write it was is not known: only the start that looks at every entry says it.
            outcomes.push_back(unread(folder / name, loaded.error));
        }
    }
    for (const auto& group : groups) {
        // A write of the file that can't be read may be its newest: none of them is settled meanwhile.
        if (group.error) {
            outcomes.push_back(unread(*group.unreadable, group.error));
            continue;
        }
        const Target file(group.target);
        if (file.locked) {
            outcomes.push_back(
                postponed(group.target, QCoreApplication::translate("texelforge::InPlaceCopies",
                                                                    "Another program is using the file.")));
            continue;
        }
        // Taken under the file's lock: what another start handled meanwhile is gone.
        std::vector<Entry> writes;
        for (const auto& name : StateFolder::entries(prefix)) {
            if (StateFolder::ownerHasEnded(name, prefix) != true) continue;
            const auto loaded = load(folder / name);
            if (!loaded.entry || loaded.error || !group.holds(loaded.entry->record)) continue;
            const auto claimed = claim(name);
            if (!claimed) continue;
            auto taken = load(*claimed);
            if (taken.entry && !taken.error)
                writes.push_back(std::move(*taken.entry));
            else if (taken.entry)
                outcomes.push_back(unread(*taken.entry, taken.error));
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

// Forgets the notes of copies in "Recovered" that are there no more: the person moved or removed them.
void forgetGoneCopies() {
    const auto folder = StateFolder::location();
    for (const auto& name : StateFolder::entries(InPlaceEntry::recoveredPrefix)) {
        const auto note = InPlaceEntry::readAside(folder / name);
        struct stat st {};
        if (note.value && ::lstat(note.value->copy.c_str(), &st) != 0 && errno == ENOENT)
            ::unlink((folder / name).c_str());
    }
}

} // namespace

void superseded(const std::filesystem::path& target, const std::filesystem::path& keep) {
    const auto folder = StateFolder::location();
    const auto written = InPlaceEntry::resolved(target);
    for (const auto& name : StateFolder::entries(prefix)) {
        const auto path = folder / name;
        if (path == keep) continue;
        const auto loaded = load(path);
        if (!loaded.entry) {
            // A copy a start of a program that ended was moving to "Recovered" as its entry went.
            if (loaded.error != ENOENT || StateFolder::ownerHasEnded(name, prefix) != true) continue;
            const auto note = InPlaceEntry::readAside(path / asideName);
            if (!note.value || note.value->target != written) continue;
            if (const auto claimed = claim(name))
                if (const auto outcome = toldAside(*claimed, {})) report(*outcome);
            continue;
        }
        // What can't be read whole is left to the next start, which says so.
        if (loaded.error || loaded.entry->record.target != written) continue;
        {
            const std::lock_guard lock(ownLock);
            if (ownWrites().erase(path) != 0) {
                removeEntry(path);
                continue;
            }
        }
        if (StateFolder::ownerHasEnded(name, prefix) != true) continue;
        const auto claimed = claim(name);
        const auto taken = claimed ? load(*claimed) : Loaded{};
        if (!taken.entry || taken.error) continue;
        if (const auto outcome = supersede(*taken.entry)) report(*outcome);
    }
}

void setReport(std::function<void(const Outcome&)> report) {
    const std::lock_guard lock(reportLock);
    reportSlot() = std::move(report);
}

Kept::Kept(const std::filesystem::path& staged, const std::filesystem::path& target,
           const struct stat& current, const std::optional<std::string>& game) {
    std::filesystem::path entry;
    try {
        entry = StateFolder::ensure() / StateFolder::newEntryName(prefix);
    } catch (const FileError& error) {
        fail(target, error.code() ? error.code().value() : EACCES);
    }
    if (::mkdir(entry.c_str(), 0700) != 0) fail(target, errno);
    const auto stamp = FileStamp::of(current);
    const Record record{InPlaceEntry::resolved(target), stamp.device, stamp.inode, game};
    // Until the write begins, a signal that ends the program takes the save back, as it would any other
    // save: the entry goes, while the file is still what it was (changed by another program meanwhile, it
    // is left for the next start to keep aside).
    pending_.emplace([entry, file = record.target, stamp] {
        if (FileStamp::of(file) == stamp) removeEntry(entry);
    });
    try {
        if (const int code = copyInto(staged, entry / copyName)) fail(target, code);
        StateFolder::writeNew(entry / stampName, writtenStamp(stamp));
        // Written last: an entry with a record has a complete copy.
        StateFolder::writeNew(entry / recordName, record.written());
    } catch (const FileError& error) {
        pending_.reset();
        removeEntry(entry);
        fail(target, error.code() ? error.code().value() : EIO);
    }
    const std::lock_guard lock(ownLock);
    ownWrites().insert(entry);
    entry_ = std::move(entry);
}

void Kept::begin(const std::function<void()>& mark) {
    if (!pending_) return mark();
    pending_->commit(mark);
    pending_.reset();
}

void Kept::discard() {
    if (entry_.empty()) return;
    pending_.reset();
    ::unlink((entry_ / recordName).c_str());
    TestHooks::stopAt("discard");
    TreeRemoval::removePath(entry_);
    const std::lock_guard lock(ownLock);
    ownWrites().erase(entry_);
    entry_.clear();
}

QString Outcome::message() const {
    const QString name = Text::fromPath(target.filename());
    switch (kind) {
    case Kind::completed:
        return QCoreApplication::translate(
                   "texelforge::InPlaceCopies",
                   "Saving “%1” was interrupted. Texelforge finished it from the copy it kept.")
            .arg(name);
    case Kind::keptAside:
        return QCoreApplication::translate(
                   "texelforge::InPlaceCopies",
                   "Saving “%1” was interrupted, and Texelforge couldn’t finish it. %2 "
                   "The saved version is kept at “%3”.")
            .arg(name, reason, Text::fromPath(copy));
    case Kind::postponed:
        break;
    }
    if (target.empty())
        //: First: the system's reason, e.g. Permission denied; second: the folder of what was kept
        return QCoreApplication::translate(
                   "texelforge::InPlaceCopies",
                   "Texelforge couldn’t read what it kept of a save that was interrupted "
                   "(%1). It will try again at its next start; what it kept is in “%2”.")
            .arg(reason, Text::fromPath(copy));
    //: First: the file's name; second: why the save can't be finished now; third: the folder of saved
    //: versions
    return QCoreApplication::translate(
               "texelforge::InPlaceCopies",
               "Saving “%1” was interrupted, and Texelforge couldn’t finish it now. %2 It "
               "will try again at its next start; until then the saved version is kept "
               "in “%3”.")
        .arg(name, reason, Text::fromPath(copy));
}

std::vector<Outcome> recover() {
    auto outcomes = recoverWhere({});
    forgetGoneCopies();
    return outcomes;
}

std::vector<Outcome> recover(const std::filesystem::path& file) {
    struct stat st {};
    const bool found = ::stat(file.c_str(), &st) == 0;
    const auto target = InPlaceEntry::resolved(file);
    return recoverWhere([&](const Record& record) {
        return (found && static_cast<std::uint64_t>(st.st_dev) == record.device &&
                static_cast<std::uint64_t>(st.st_ino) == record.inode) ||
               record.target == target;
    });
}

} // namespace texelforge::InPlaceCopies
