#include "Platform/InPlaceCopies.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/FileLock.h"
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
#include <tuple>
#include <unistd.h>

namespace texelforge::InPlaceCopies {

namespace {

using InPlaceEntry::asideName;
using InPlaceEntry::copyName;
using InPlaceEntry::Entry;
using InPlaceEntry::Loaded;
using InPlaceEntry::presence;
using InPlaceEntry::Record;
using InPlaceEntry::recordName;
using InPlaceEntry::stampName;

// How long a recovery waits for the lock of a file that another program holds, before it leaves the file
// for the next start.
constexpr std::chrono::milliseconds lockWait{1500};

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
    {
        const std::lock_guard lock(reportLock);
        if (reportSlot()) {
            reportSlot()(outcome);
        } else {
            const auto line = (QString::fromLocal8Bit(program_invocation_short_name) + QStringLiteral(": ") +
                               outcome.message() + QLatin1Char('\n'))
                                  .toUtf8();
            // Unsaid, what is left of the entry stays for a later start to say.
            if (FileCopy::writeAll(STDERR_FILENO, line.data(), static_cast<std::size_t>(line.size())) != 0)
                return;
        }
    }
    told(outcome);
}

QString replacedReason() {
    return QCoreApplication::translate("texelforge::InPlaceCopies",
                                       "The file was replaced, moved or deleted since.");
}

// The system's words for an errno.
QString systemReason(int code) {
    if (code == StateFolder::notAFile)
        //: Why what Texelforge kept of an interrupted save can't be read: a link, a pipe or a device is
        //: where its file or folder should be
        return QCoreApplication::translate("texelforge::InPlaceCopies", "it isn’t a regular file or folder");
    return FileError(FileError::Kind::read, {}, {code, std::generic_category()}).reason();
}

// Left for the next start, which tries again.
Outcome postponed(const std::filesystem::path& target, QString reason) {
    return {Outcome::Kind::postponed, target, StateFolder::location(), std::move(reason), {}};
}

// Why the file of a write can't be read or written now, in the words of a failure of the file.
Outcome postponed(const std::filesystem::path& target, FileError::Kind kind, int code) {
    return postponed(target, FileError(kind, target, {code, std::generic_category()}).errorDescription());
}

// What was kept of a write couldn't be read: the entry (or the folder of entries) at `place` stays as it is.
Outcome keptUnread(const std::filesystem::path& place, int code) {
    Outcome outcome{Outcome::Kind::postponed, {}, place, systemReason(code), {}};
    outcome.unread = true;
    return outcome;
}

// The same, for a write of the file `target` whose record could be read.
Outcome keptUnread(const Entry& entry, int code) {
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

// Failures that no later start would fare better with: the file may not be written by this user.
bool lasting(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

// A copy of the file's bytes at `to`, a new file, flushed to disk: 0, else the errno (EEXIST when the name
// is taken). Never a second name for it: whoever rewrites the first file would change the copy too.
int copyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int source = StateFolder::openFile(from, O_RDONLY);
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

// A free name in `folder` for the file name, "name 2.wad" and on after the first. A name that can't be
// looked at counts as taken.
std::filesystem::path freeName(const std::filesystem::path& folder, const std::filesystem::path& name) {
    auto candidate = folder / name;
    for (int number = 2; presence(candidate) != ENOENT && number < 10000; ++number)
        candidate =
            folder / (name.stem().native() + " " + std::to_string(number) + name.extension().native());
    return candidate;
}

// Moves the file to a name nobody has: 0, else the errno (EEXIST when the name was taken meanwhile). Where
// it can't be renamed there, its bytes are copied to a name of their own first, then linked in.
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
    if (code != EXDEV && code != EPERM && code != EMLINK) return code;
    auto partial = to;
    partial += ".partial";
    ::unlink(partial.c_str());
    if (const int copied = copyInto(from, partial)) return copied;
    if (::link(partial.c_str(), to.c_str()) != 0) {
        code = errno;
        ::unlink(partial.c_str());
        return code;
    }
    ::unlink(partial.c_str());
    ::unlink(from.c_str());
    return 0;
}

// Says where a copy in "Recovered" came from, for a program that finds its file unfinished later
// (UnfinishedFile), written by way of the entry. Without the note the copy is still said, only not named by
// those programs.
void noteRecovered(const InPlaceEntry::Aside& aside, const std::filesystem::path& entry) {
    try {
        InPlaceEntry::writeWhole(StateFolder::location() /
                                     (InPlaceEntry::recoveredPrefix + radidu::UUID().string()),
                                 aside.written(), entry);
    } catch (const FileError&) {
    }
}

//: Why an interrupted save wasn't finished: what Texelforge kept of it isn't what it wrote
QString damagedReason() {
    return QCoreApplication::translate("texelforge::InPlaceCopies", "The copy it kept is damaged.");
}

// Moves the copy out of the entry into "Recovered", under the file's name. Where it goes is written in the
// entry first, and goes only once that was told (told()), so that a start cut short after the move still
// says it (withoutCopy). Where it can't be moved, the entry stays for the next start, and so does the copy:
// never named as kept, since that start may finish the write from it (unless it is `damaged`).
Outcome keepAside(const Entry& entry, QString reason, bool damaged = false) {
    const auto folder = StateFolder::location() / "Recovered";
    int code = ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
    // Never into a folder a link leads to.
    struct stat st {};
    if (!code) code = ::lstat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    for (int attempt = 0; attempt < 100 && code == 0; ++attempt) {
        // A copy whose file can't be told goes under a name of its own.
        const auto name = entry.record.target.empty() ? std::filesystem::path("interrupted save.wad")
                                                      : entry.record.target.filename();
        const InPlaceEntry::Aside aside{reason.toStdString(), freeName(folder, name), entry.record.target};
        try {
            InPlaceEntry::writeWhole(entry.path / asideName, aside.written());
        } catch (const FileError& error) {
            code = error.code() ? error.code().value() : EIO;
            break;
        }
        code = moveToNewName(entry.path / copyName, aside.copy);
        if (code == 0) {
            noteRecovered(aside, entry.path);
            TestHooks::stopAt("kept-aside");
            Outcome outcome{Outcome::Kind::keptAside, entry.record.target, aside.copy, std::move(reason),
                            entry.path};
            outcome.damaged = damaged;
            return outcome;
        }
        if (code == EEXIST) code = 0;
    }
    ::unlink((entry.path / asideName).c_str());
    return postponed(entry.record.target,
                     (damaged ? damagedReason() + QLatin1Char(' ') : QString()) + reason + QLatin1Char(' ') +
                         //: After why an interrupted save couldn't be finished: first the folder of saved
                         //: versions, then the system's reason, e.g. No space left on device
                         QCoreApplication::translate("texelforge::InPlaceCopies",
                                                     "The saved version couldn’t be moved to “%1” (%2).")
                             .arg(Text::fromPath(folder), systemReason(code ? code : EIO)));
}

// A finished write of a file an earlier start said it left (`noted`): said. Its note says so before the
// entry goes, and goes itself only once that was told, so that a start cut short meanwhile says it yet.
Outcome finished(const std::filesystem::path& entry, const std::filesystem::path& target, bool noted) {
    if (noted) InPlaceEntry::noteLeft(target, true);
    InPlaceEntry::erase(entry);
    Outcome outcome{Outcome::Kind::completed, target, {}, {}, {}};
    outcome.noted = noted;
    return outcome;
}

// The entry of a write whose file is whole goes, unsaid; but where an earlier start said it left the write
// of that file for a later one (`noted`), that it is done is said.
std::optional<Outcome> dropFinished(const std::filesystem::path& entry, const std::filesystem::path& target,
                                    bool noted) {
    if (noted && !target.empty()) return finished(entry, target, true);
    InPlaceEntry::erase(entry);
    return std::nullopt;
}

// An entry without its copy: a write that was complete, whose entry was going, unsaid; or a copy that was
// being kept aside, said again. None when there is nothing to say (the entry goes then).
std::optional<Outcome> withoutCopy(const std::filesystem::path& entry, const std::filesystem::path& target,
                                   bool noted = false) {
    const auto note = InPlaceEntry::readAside(entry / asideName);
    // The note can't be read: it stays, and so does what is left of the entry.
    if (!note.value && !note.absent()) return keptUnread(entry, note.error);
    // A copy the person moved or removed since needs no word; one that can't be looked at is said.
    if (note.value && presence(note.value->copy) != ENOENT) {
        auto aside = *note.value;
        if (aside.target.empty()) aside.target = target;
        if (!aside.target.empty()) noteRecovered(aside, entry);
        // A note of an older build without its record: the copy's name is the file's.
        const auto named = aside.target.empty() ? aside.copy : aside.target;
        return Outcome{Outcome::Kind::keptAside, named, aside.copy, QString::fromStdString(aside.reason),
                       entry};
    }
    return dropFinished(entry, target, noted);
}

// The entry of a write of the file older than another one's: its copy would put an older save back.
std::optional<Outcome> keepOlderWriteAside(const Entry& entry, bool noted = false) {
    const int copy = InPlaceEntry::copyPresence(entry.path);
    if (copy == ENOENT) return withoutCopy(entry.path, entry.record.target, noted);
    if (copy != 0) return keptUnread(entry, copy);
    return keepAside(
        entry, QCoreApplication::translate("texelforge::InPlaceCopies", "The file was saved again since."),
        InPlaceEntry::checkCopy(entry) == EBADMSG);
}

// The file of a group of entries, locked as a write in place locks it and open to be written; or why it
// can't be.
struct FileOfEntries {
    FileLock lock;
    int own = -1;
    int fd = -1;
    // Why it can't be opened to be written; 0 when it can.
    int openError = 0;
    // Why it can't be looked at: ENOENT when it isn't there; 0 when `st` describes it.
    int lookError = 0;
    struct stat st {};

    explicit FileOfEntries(const std::filesystem::path& path)
        : lock(path, FileLock::Wait{lockWait, {}, [](const std::filesystem::path&) {}}) {
        if (lock.held() && lock.writable()) {
            fd = lock.descriptor();
        } else if (lock.error() && lock.error() != ENOENT && !lasting(lock.error())) {
            // Never written unlocked for a passing failure: the next start tries again.
            openError = lock.error();
        } else if (!lock.gaveUp()) {
            own = fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) openError = errno;
        }
        lookError = (fd >= 0 ? ::fstat(fd, &st) : ::stat(path.c_str(), &st)) == 0 ? 0 : errno;
    }
    ~FileOfEntries() {
        if (own >= 0) ::close(own);
    }
    FileOfEntries(const FileOfEntries&) = delete;
    FileOfEntries& operator=(const FileOfEntries&) = delete;

    // Another program held the file's lock all the while.
    bool busy() const { return lock.gaveUp(); }

    bool isFileOf(const Record& record) const {
        return lookError == 0 && S_ISREG(st.st_mode) &&
               static_cast<std::uint64_t>(st.st_dev) == record.device &&
               static_cast<std::uint64_t>(st.st_ino) == record.inode;
    }
};

// Whether the file is still what the interrupted write left: 1 when it is marked unfinished, or not yet
// changed at all; 0 when it isn't; else minus the errno of why its first bytes can't be read.
int leftByTheWrite(const Entry& entry, const FileOfEntries& file) {
    // An older build's write marked nothing.
    if (entry.olderBuild) return 1;
    const auto head = UnfinishedFile::markOf(file.fd);
    if (head.error) return -head.error;
    if (head.marked) return 1;
    return entry.stamp && FileStamp::of(file.st) == *entry.stamp ? 1 : 0;
}

// How the file compares with the copy.
struct Comparison {
    enum class Kind { same, different, copyUnread, fileUnread };
    Kind kind = Kind::same;
    int code = 0;
};

// Whether the open file holds the copy's bytes, and no more.
Comparison compareWithCopy(const Entry& entry, int fd) {
    using Kind = Comparison::Kind;
    const int copy = StateFolder::openFile(entry.path / copyName, O_RDONLY);
    if (copy < 0) return {Kind::copyUnread, errno};
    struct stat ours {
    }, theirs{};
    Comparison result;
    if (::fstat(copy, &ours) != 0)
        result = {Kind::copyUnread, errno};
    else if (::fstat(fd, &theirs) != 0)
        result = {Kind::fileUnread, errno};
    else if (ours.st_size != theirs.st_size)
        result = {Kind::different, 0};
    std::array<char, 65536> saved{}, found{};
    for (off_t at = 0; result.kind == Kind::same && at < ours.st_size;) {
        const auto count = ::pread(copy, saved.data(), saved.size(), at);
        if (count <= 0) {
            result = {Kind::copyUnread, count < 0 ? errno : EIO};
            break;
        }
        const auto matched = ::pread(fd, found.data(), static_cast<std::size_t>(count), at);
        if (matched < 0)
            result = {Kind::fileUnread, errno};
        else if (matched != count || !std::equal(saved.begin(), saved.begin() + count, found.begin()))
            result = {Kind::different, 0};
        at += count;
    }
    ::close(copy);
    return result;
}

// What a comparison that couldn't be made says: nothing is done now.
Outcome uncompared(const Entry& entry, const Comparison& comparison) {
    if (comparison.kind == Comparison::Kind::copyUnread) return keptUnread(entry, comparison.code);
    return postponed(entry.record.target, FileError::Kind::read, comparison.code);
}

// A copy that isn't what the write kept is never written over the file: it is kept aside as damaged, and
// the file left as it is, which is said.
Outcome keepDamagedAside(const Entry& entry, const FileOfEntries& file) {
    const auto state = [&]() -> QString {
        if (file.lookError == ENOENT || (file.lookError == 0 && !file.isFileOf(entry.record)))
            return replacedReason();
        int code = file.lookError;
        UnfinishedFile::MarkRead head;
        if (!code) {
            const int fd = file.fd >= 0
                               ? file.fd
                               : ::open(entry.record.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                code = errno;
            else
                head = UnfinishedFile::markOf(fd);
            if (fd >= 0 && fd != file.fd) ::close(fd);
            if (!code) code = head.error;
        }
        if (code)
            //: Why an interrupted save wasn't finished, after the sentence that its copy is damaged; the
            //: system's reason, e.g. Permission denied
            return QCoreApplication::translate("texelforge::InPlaceCopies",
                                               "Whether the file is whole can’t be told (%1).")
                .arg(systemReason(code));
        if (head.marked)
            return QCoreApplication::translate("texelforge::InPlaceCopies",
                                               "The file is left as it is, and it isn’t whole.");
        if (entry.stamp && FileStamp::of(file.st) == *entry.stamp)
            return QCoreApplication::translate("texelforge::InPlaceCopies",
                                               "The file is left as it is, as it was before the save.");
        return QCoreApplication::translate("texelforge::InPlaceCopies",
                                           "The file is left as it is, and it is whole.");
    }();
    return keepAside(entry, state, true);
}

// Finishes the write of the newest entry of a file while the file is still what the write left; else keeps
// its copy aside where the file really changed or the copy was damaged; else leaves the entry for the next
// start. None when there is nothing to say. `noted`: an earlier start said it left this file's work.
std::optional<Outcome> settle(const Entry& entry, const FileOfEntries& file, bool noted) {
    const auto& target = entry.record.target;
    if (const int copy = InPlaceEntry::copyPresence(entry.path); copy == ENOENT)
        return withoutCopy(entry.path, target, noted);
    else if (copy != 0)
        return keptUnread(entry, copy);
    if (const int checked = InPlaceEntry::checkCopy(entry); checked == EBADMSG)
        return keepDamagedAside(entry, file);
    else if (checked != 0)
        return keptUnread(entry, checked);
    if (file.lookError != 0 && file.lookError != ENOENT)
        return postponed(target, FileError::Kind::read, file.lookError);
    if (!file.isFileOf(entry.record)) return keepAside(entry, replacedReason());
    if (file.fd < 0) {
        const FileError error(FileError::Kind::write, target, {file.openError, std::generic_category()});
        if (lasting(file.openError)) return keepAside(entry, error.errorDescription());
        return postponed(target, error.errorDescription());
    }
    const int left = leftByTheWrite(entry, file);
    if (left < 0) return postponed(target, FileError::Kind::read, -left);
    if (left == 0) {
        const auto comparison = compareWithCopy(entry, file.fd);
        if (comparison.kind == Comparison::Kind::different)
            return keepAside(entry, QCoreApplication::translate("texelforge::InPlaceCopies",
                                                                "The file was changed since."));
        if (comparison.kind != Comparison::Kind::same) return uncompared(entry, comparison);
        // What was compared may be pages that never reached the disk: only a flush says they did. One that
        // fails leaves the file marked, so that a later start writes it again from the copy rather than
        // trust a second flush, which would find nothing left to write.
        if (::fsync(file.fd) != 0) {
            const int code = errno;
            FilePlacement::markAgain(file.fd);
            return postponed(target, FileError::Kind::write, code);
        }
        return dropFinished(entry.path, target, noted);
    }
    try {
        FilePlacement::overwrite(entry.path / copyName, file.fd, target, entry.record.game);
    } catch (const FileError& error) {
        switch (error.kind()) {
        case FileError::Kind::read:
            return keptUnread(entry, error.code() ? error.code().value() : EIO);
        case FileError::Kind::writtenMeanwhile:
            return keepAside(entry, error.partly()
                                        ? QCoreApplication::translate(
                                              "texelforge::InPlaceCopies",
                                              "Another program wrote the file while Texelforge was finishing "
                                              "the save, and the file may not be whole.")
                                        : QCoreApplication::translate(
                                              "texelforge::InPlaceCopies",
                                              "Another program wrote the file before Texelforge could finish "
                                              "the save."));
        default:
            // The file still carries the mark: the next start finishes it.
            return postponed(target, error.errorDescription());
        }
    }
    // A save that renamed its file over the name meanwhile (the lock is the old file's) has the last word.
    struct stat now {};
    if (::stat(target.c_str(), &now) != 0 && errno != ENOENT)
        return postponed(target, FileError::Kind::read, errno);
    if (now.st_dev != file.st.st_dev || now.st_ino != file.st.st_ino)
        return keepAside(entry, replacedReason());
    // A program that writes the file paying no heed to the lock (a copy over it) may have written meanwhile:
    // finished is only a file that holds the copy.
    const auto comparison = compareWithCopy(entry, file.fd);
    if (comparison.kind == Comparison::Kind::different)
        return keepAside(entry,
                         QCoreApplication::translate(
                             "texelforge::InPlaceCopies",
                             "Another program changed the file while Texelforge was finishing the save."));
    if (comparison.kind != Comparison::Kind::same) return uncompared(entry, comparison);
    return finished(entry.path, target, noted);
}

// The entry of a write of the file `target` couldn't be taken over for this start (`code`, the rename's
// errno): it stays.
Outcome unclaimed(const std::filesystem::path& target, int code) {
    return postponed(target,
                     //: Why an interrupted save can't be finished now; the system's reason, e.g. Permission
                     //: denied
                     QCoreApplication::translate("texelforge::InPlaceCopies",
                                                 "The folder of what it kept can’t be changed (%1).")
                         .arg(systemReason(code)));
}

// An entry without a whole record whose program has ended: the entry was going, or its record was lost or
// damaged since. Without a copy, the write was complete (said only where its copy went to "Recovered").
// With one, the file it belongs to may carry the mark and the copy be its only saved version: it is kept
// aside, named, never dropped; only the start that looks at every entry does that (`all`). None when there
// is nothing to say.
std::optional<Outcome> withoutRecord(const std::filesystem::path& folder, const std::string& name, bool all) {
    const auto place = folder / name;
    const auto note = InPlaceEntry::readAside(place / asideName);
    if (!note.value && !note.absent()) return keptUnread(place, note.error);
    const int copy = InPlaceEntry::copyPresence(place);
    if (copy != 0 && copy != ENOENT) return all ? std::optional(keptUnread(place, copy)) : std::nullopt;
    if (copy == 0 && !all) return std::nullopt;
    int error = 0;
    const auto claimed = InPlaceEntry::claim(name, &error);
    if (!claimed) return error == ENOENT ? std::nullopt : std::optional(keptUnread(place, error));
    if (copy == ENOENT) return withoutCopy(*claimed, {});
    Entry entry;
    entry.path = *claimed;
    entry.record.target = InPlaceEntry::salvagedTarget(*claimed).value_or(std::filesystem::path());
    return keepAside(entry,
                     //: Why the saved version of an interrupted save was kept aside
                     QCoreApplication::translate("texelforge::InPlaceCopies",
                                                 "Its record of which file the save was for is damaged."));
}

bool postponedNow(const Outcome& outcome) {
    return outcome.kind == Outcome::Kind::postponed;
}

// The writes of one file, told by its device and inode whatever path they were written by.
struct Group {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::filesystem::path target;
    // The names of its entries in the state folder.
    std::vector<std::string> names;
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
    if (!wanted) {
        // Entries being made when their program ended: no file was changed for them.
        for (const auto& name : StateFolder::entries(InPlaceEntry::keepingPrefix))
            if (StateFolder::ownerHasEnded(name, InPlaceEntry::keepingPrefix) == true)
                TreeRemoval::removePath(folder / name);
    }
    // What earlier starts said they left for a later one: of those files alone is "finished" said.
    const auto work = InPlaceEntry::leftWork();
    const auto isWanted = [&](const std::filesystem::path& target) {
        return !wanted || wanted(Record{target, 0, 0, std::nullopt, std::nullopt});
    };
    std::set<std::filesystem::path> left;
    for (const auto& [target, done] : work.files)
        if (isWanted(target)) left.insert(target);
    int error = 0;
    const auto names = StateFolder::entries(InPlaceEntry::prefix, &error);
    if (error && !wanted) outcomes.push_back(keptUnread(folder, error));
    std::vector<Group> groups;
    // The files of the entries whose program ended.
    std::set<std::filesystem::path> seen;
    for (const auto& name : names) {
        if (StateFolder::ownerHasEnded(name, InPlaceEntry::prefix) != true) continue;
        auto loaded = InPlaceEntry::load(folder / name);
        if (loaded.entry) {
            const auto& record = loaded.entry->record;
            if (wanted && !wanted(record)) continue;
            seen.insert(record.target);
            // An entry an earlier start couldn't read, or found in a folder it couldn't list: its file's work
            // was left. Noted by the file from now on.
            if (work.unknown || work.entries.count(name) != 0) {
                if (work.entries.count(name) != 0) {
                    if (work.files.count(record.target) == 0) InPlaceEntry::noteLeft(record.target);
                    InPlaceEntry::forgetLeftEntry(name);
                }
                left.insert(record.target);
            }
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group& known) { return known.holds(record); });
            if (group == groups.end())
                group = groups.insert(groups.end(),
                                      Group{record.device, record.inode, record.target, {}, 0, std::nullopt});
            group->names.push_back(name);
            if (loaded.error && !group->error) {
                group->error = loaded.error;
                group->unreadable = std::move(loaded.entry);
            }
        } else if (loaded.error == ENOENT || loaded.error == EBADMSG) {
            if (auto outcome = withoutRecord(folder, name, !wanted)) outcomes.push_back(std::move(*outcome));
        } else if (!wanted) {
            // Whose write it was is not known: only the start that looks at every entry says it.
            outcomes.push_back(keptUnread(folder / name, loaded.error));
        }
    }
    for (const auto& group : groups) {
        // A write of the file that can't be read may be its newest: none of them is settled meanwhile.
        if (group.error) {
            outcomes.push_back(keptUnread(*group.unreadable, group.error));
            continue;
        }
        const FileOfEntries file(group.target);
        if (file.busy()) {
            outcomes.push_back(
                postponed(group.target, QCoreApplication::translate("texelforge::InPlaceCopies",
                                                                    "Another program is using the file.")));
            continue;
        }
        // Taken under the file's lock: what another start handled meanwhile is gone.
        std::vector<Entry> writes;
        for (const auto& name : group.names) {
            int claimError = 0;
            const auto claimed = InPlaceEntry::claim(name, &claimError);
            if (!claimed) {
                if (claimError == ENOENT) continue;
                outcomes.push_back(unclaimed(group.target, claimError));
                continue;
            }
            auto taken = InPlaceEntry::load(*claimed);
            if (taken.entry && !taken.error) {
                writes.push_back(std::move(*taken.entry));
            } else if (taken.error != ENOENT) {
                outcomes.push_back(taken.entry ? keptUnread(*taken.entry, taken.error)
                                               : keptUnread(*claimed, taken.error));
            } else if (auto outcome = withoutCopy(*claimed, {})) {
                outcomes.push_back(std::move(*outcome));
            }
        }
        std::sort(writes.begin(), writes.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.began.tv_sec, a.began.tv_nsec) > std::tie(b.began.tv_sec, b.began.tv_nsec);
        });
        for (std::size_t index = 0; index < writes.size(); ++index) {
            const bool noted = left.count(writes[index].record.target) != 0;
            auto outcome =
                index == 0 ? settle(writes[index], file, noted) : keepOlderWriteAside(writes[index], noted);
            if (outcome) outcomes.push_back(std::move(*outcome));
        }
    }
    // A write an earlier start finished and was cut short before it said so.
    const auto finishedNow = [&](const std::filesystem::path& target) {
        return std::any_of(outcomes.begin(), outcomes.end(), [&](const Outcome& outcome) {
            return outcome.kind == Outcome::Kind::completed && outcome.target == target;
        });
    };
    for (const auto& [target, done] : work.files)
        if (done && isWanted(target) && !finishedNow(target))
            outcomes.push_back(Outcome{Outcome::Kind::completed, target, {}, {}, {}});
    // What is left now is noted for the start that does it, by its file where that is known; the note of a
    // file whose work is done goes once that was told.
    std::set<std::filesystem::path> leftNow;
    for (const auto& outcome : outcomes)
        if (postponedNow(outcome) && !outcome.target.empty()) leftNow.insert(outcome.target);
    for (auto& outcome : outcomes) {
        if (!postponedNow(outcome)) {
            outcome.noted = (left.count(outcome.target) != 0 || work.files.count(outcome.target) != 0) &&
                            leftNow.count(outcome.target) == 0;
        } else if (!outcome.target.empty()) {
            const auto known = work.files.find(outcome.target);
            if (known == work.files.end() || known->second || finishedNow(outcome.target))
                InPlaceEntry::noteLeft(outcome.target);
        } else if (outcome.copy == folder) {
            InPlaceEntry::noteLeftUnknown();
        } else if (outcome.copy.parent_path() == folder) {
            if (work.entries.count(outcome.copy.filename().native()) == 0)
                InPlaceEntry::noteLeftEntry(outcome.copy.filename().native());
        }
    }
    // Notes whose work nobody is left to do (another start did it, or the person removed what was kept).
    if (!wanted && !error) {
        for (const auto& [target, done] : work.files)
            if (!done && seen.count(target) == 0 && leftNow.count(target) == 0)
                InPlaceEntry::forgetLeft(target);
        for (const auto& name : work.entries)
            if (std::find(names.begin(), names.end(), name) == names.end())
                InPlaceEntry::forgetLeftEntry(name);
        if (work.unknown) InPlaceEntry::forgetLeftUnknown();
    }
    return outcomes;
}

// Forgets the notes of copies in "Recovered" that are there no more: the person moved or removed them.
void forgetGoneCopies() {
    const auto folder = StateFolder::location();
    for (const auto& name : StateFolder::entries(InPlaceEntry::recoveredPrefix)) {
        const auto note = InPlaceEntry::readAside(folder / name);
        if (note.value && presence(note.value->copy) == ENOENT) ::unlink((folder / name).c_str());
    }
}

} // namespace

void fileWrittenAnew(const std::filesystem::path& target, const std::filesystem::path& keep) {
    const auto folder = StateFolder::location();
    const auto written = InPlaceEntry::resolved(target);
    for (const auto& name : StateFolder::entries(InPlaceEntry::prefix)) {
        const auto path = folder / name;
        if (path == keep) continue;
        const auto loaded = InPlaceEntry::load(path);
        if (!loaded.entry) {
            // A copy a start of a program that ended was moving to "Recovered" as its entry went.
            if (loaded.error != ENOENT || StateFolder::ownerHasEnded(name, InPlaceEntry::prefix) != true)
                continue;
            const auto note = InPlaceEntry::readAside(path / asideName);
            if (!note.value || note.value->target != written) continue;
            if (const auto claimed = InPlaceEntry::claim(name))
                if (const auto outcome = withoutCopy(*claimed, {})) report(*outcome);
            continue;
        }
        // What can't be read whole is left to the next start, which says so.
        if (loaded.error || loaded.entry->record.target != written) continue;
        {
            const std::lock_guard lock(ownLock);
            if (ownWrites().erase(path) != 0) {
                InPlaceEntry::erase(path);
                continue;
            }
        }
        if (StateFolder::ownerHasEnded(name, InPlaceEntry::prefix) != true) continue;
        const auto claimed = InPlaceEntry::claim(name);
        const auto taken = claimed ? InPlaceEntry::load(*claimed) : Loaded{};
        if (!taken.entry || taken.error) continue;
        if (const auto outcome = keepOlderWriteAside(*taken.entry)) report(*outcome);
    }
}

void setReport(std::function<void(const Outcome&)> report) {
    const std::lock_guard lock(reportLock);
    reportSlot() = std::move(report);
}

Kept::Kept(const std::filesystem::path& staged, const std::filesystem::path& target,
           const struct stat& current, const std::optional<std::string>& game) {
    std::filesystem::path folder;
    try {
        folder = StateFolder::ensure();
    } catch (const FileError& error) {
        fail(target, error.code() ? error.code().value() : EACCES);
    }
    const auto name = StateFolder::newEntryName(InPlaceEntry::prefix);
    const auto entry = folder / name;
    // Made under a name of its own, renamed to the entry's once all of it is on disk.
    const auto making =
        folder / (InPlaceEntry::keepingPrefix + name.substr(std::string_view(InPlaceEntry::prefix).size()));
    if (::mkdir(making.c_str(), 0700) != 0) fail(target, errno);
    const auto stamp = FileStamp::of(current);
    Record record{InPlaceEntry::resolved(target), stamp.device, stamp.inode, game, std::nullopt};
    // Until the write begins, a signal that ends the program takes the save back, as it would any other
    // save: the entry goes, while the file is still what it was (changed by another program meanwhile, it
    // is left for the next start to keep aside).
    pending_.emplace([making, entry, file = record.target, stamp] {
        InPlaceEntry::erase(making);
        if (FileStamp::of(file) == stamp) InPlaceEntry::withdraw(entry);
    });
    try {
        if (const int code = copyInto(staged, making / copyName)) fail(target, code);
        // What a later start knows the copy by before it writes a byte of it: the copy as it is on disk.
        InPlaceEntry::CopySum sum;
        if (const int code = InPlaceEntry::sumOf(making / copyName, sum)) fail(target, code);
        record.copy = std::move(sum);
        InPlaceEntry::writeWhole(making / stampName, InPlaceEntry::writtenStamp(stamp));
        // Written last: an entry with a record has a complete copy.
        InPlaceEntry::writeWhole(making / recordName, record.written());
        // The point from which the write may change the file: none before the entry is on disk.
        if (::rename(making.c_str(), entry.c_str()) != 0) fail(target, errno);
        if (const int code = StateFolder::flushFolder(folder)) fail(target, code);
    } catch (const FileError& error) {
        pending_.reset();
        InPlaceEntry::erase(making);
        InPlaceEntry::withdraw(entry);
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
    TestHooks::stopAt("discard");
    InPlaceEntry::erase(entry_);
    forget();
}

void Kept::withdraw() {
    if (entry_.empty()) return;
    pending_.reset();
    InPlaceEntry::withdraw(entry_);
    forget();
}

void Kept::forget() {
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
        if (damaged)
            //: First: the file's name; second: whether the file is whole; third: where the damaged copy is
            return QCoreApplication::translate(
                       "texelforge::InPlaceCopies",
                       "Saving “%1” was interrupted, and Texelforge couldn’t finish it: the copy it kept is "
                       "damaged. %2 The damaged copy is kept at “%3”.")
                .arg(name, reason, Text::fromPath(copy));
        if (target.empty())
            //: First: why the save was kept aside; second: where it is kept
            return QCoreApplication::translate(
                       "texelforge::InPlaceCopies",
                       "A save was interrupted, and Texelforge couldn’t finish it. %1 "
                       "The saved version is kept at “%2”.")
                .arg(reason, Text::fromPath(copy));
        return QCoreApplication::translate(
                   "texelforge::InPlaceCopies",
                   "Saving “%1” was interrupted, and Texelforge couldn’t finish it. %2 "
                   "The saved version is kept at “%3”.")
            .arg(name, reason, Text::fromPath(copy));
    case Kind::postponed:
        break;
    }
    if (target.empty() && !unread)
        //: First: why the save can't be finished now; second: the folder of saved versions
        return QCoreApplication::translate(
                   "texelforge::InPlaceCopies",
                   "A save was interrupted, and Texelforge couldn’t finish it now. %1 It will try again at "
                   "its next start; until then the saved version is kept in “%2”.")
            .arg(reason, Text::fromPath(copy));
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

void told(const Outcome& outcome) {
    if (!outcome.remains.empty()) InPlaceEntry::eraseTold(outcome.remains);
    if (outcome.noted) InPlaceEntry::forgetLeft(outcome.target);
}

std::vector<QString> said(const std::vector<Outcome>& outcomes) {
    std::vector<QString> messages;
    for (const auto& outcome : outcomes) {
        messages.push_back(outcome.message());
        told(outcome);
    }
    return messages;
}

} // namespace texelforge::InPlaceCopies
