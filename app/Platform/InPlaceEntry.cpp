/*
 * Reads and writes the small files of a write-in-place entry and the notes kept beside entries in
 * the state folder. Every file is written through writeWhole, so a reader finds it complete or not
 * at all. load() builds an Entry from its folder by reading the record first (readRecord, which
 * also resolves the target) and then the stamp; a missing stamp marks an older build. erase() and
 * withdraw() remove an entry's files in a fixed order, so an entry cut short at any step is still
 * one a later start can take. savedVersion() searches entries and "Recovered" notes for the newest
 * kept copy of a file, ordering writes by the modification times of the files that stand for them.
 */
#include "Platform/InPlaceEntry.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/StateFolder.h"
#include "Platform/TestHooks.h"
#include "Platform/TreeRemoval.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <tuple>
#include <unistd.h>
#include <vector>
#include <xxhash.h>

namespace texelforge::InPlaceEntry {

namespace {

// parsed() accepts both headers; written() uses the newer one only when the record carries a copy
// sum.
constexpr std::string_view olderHeader = "texelforge in-place 1\n";
constexpr std::string_view recordHeader = "texelforge in-place 2\n";

std::optional<std::filesystem::path> realPath(const std::filesystem::path& path) {
    // With a null buffer realpath allocates its result, which the unique_ptr frees with std::free;
    // every part of the path must exist for it to succeed.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::filesystem::path(real.get());
}

// When the file at `path` was written; none when it can't be looked at.
std::optional<struct timespec> writtenAt(const std::filesystem::path& path) {
    struct stat st {};
    // lstat: a link's own time, never that of what it leads to.
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim;
}

// The next line of `bytes` from `at` on, without its end, and `at` past it; none without an end.
std::optional<std::string_view> nextLine(std::string_view bytes, std::size_t& at) {
    // Example: in "a\nb" from 0 this gives "a" and sets `at` to 2; from 2 there is no end, so none
    // is returned and `at` stays, and a last line without '\n' is never returned.
    const auto end = bytes.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    const auto line = bytes.substr(at, end - at);
    at = end + 1;
    return line;
}

// A decimal number that is the whole of `text`.
std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    // from_chars skips no blanks and stops at the first non-digit, so "12x", " 12" and values
    // above 2^64-1 all give none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "WORD VALUE" with a number: its value.
std::optional<std::uint64_t> field(std::optional<std::string_view> line, std::string_view word) {
    // "device 42" gives 42; "device", "devices 4" and "device  4" give none.
    if (!line || !line->starts_with(word) || line->size() <= word.size() || (*line)[word.size()] != ' ')
        return std::nullopt;
    return number(line->substr(word.size() + 1));
}

std::string hex(const void* data, std::size_t size) {
    // Two lowercase digits per byte in memory order, high half first: 0xA3 gives "a3".
    // Record::parsed accepts only these digits in a copy's hash.
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<const unsigned char*>(data)[i];
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The note of the file's left work: its name holds a hash of the path, its bytes the path itself.
std::filesystem::path leftNote(const std::filesystem::path& target) {
    // The path's native bytes are hashed, and the 8 bytes of the hash give 16 digits. Two paths
    // with the same hash share a note name, which is why leftWork() checks the path inside against
    // the name.
    const auto hash = XXH3_64bits(target.native().data(), target.native().size());
    return StateFolder::location() / (std::string(leftPrefix) + "file-" + hex(&hash, sizeof hash));
}

// An entry's note is keyed by the entry's name alone and holds no bytes.
std::filesystem::path leftEntryNote(const std::string& name) {
    return StateFolder::location() / (std::string(leftPrefix) + "entry-" + name);
}

// The first line of a file's note; the path follows it with no end of line.
constexpr std::string_view leftWord = "left\n";
constexpr std::string_view finishedWord = "finished\n";

} // namespace

std::string Record::written() const {
    std::ostringstream out;
    // Example: game "doom2", copy of 5 bytes with hash H, target /a/b.wad gives "texelforge
    // in-place 2\ndevice 1\ninode 2\ngame doom2\ncopy 5 H\ntarget 8\n/a/b.wad"; without a game the
    // line is just "game". The length counts the path's bytes, and nothing follows the path.
    out << (copy ? recordHeader : olderHeader) << "device " << device << "\ninode " << inode << "\ngame"
        << (game ? " " + *game : std::string());
    if (copy)
        out << "\ncopy " << copy->size << ' ' << copy->hash << "\ntarget " << target.native().size() << '\n';
    else
        out << "\ntarget\n";
    out << target.native();
    return out.str();
}

std::optional<Record> Record::parsed(const std::string& bytes) {
    const std::string_view all = bytes;
    const bool older = all.starts_with(olderHeader);
    if (!older && !all.starts_with(recordHeader)) return std::nullopt;
    std::size_t at = (older ? olderHeader : recordHeader).size();
    Record record;
    const auto device = field(nextLine(all, at), "device");
    const auto inode = field(nextLine(all, at), "inode");
    const auto game = nextLine(all, at);
    // The game line must be exactly "game", or "game " with at least one byte after it: "game "
    // alone and "gamex" fail. The value can't hold '\n', since it ends at the line.
    if (!device || !inode || !game || !game->starts_with("game") ||
        (game->size() > 4 && (game->size() == 5 || (*game)[4] != ' ')))
        return std::nullopt;
    record.device = *device;
    record.inode = *inode;
    if (game->size() > 5) record.game = std::string(game->substr(5));
    const auto target = [&]() -> std::optional<std::filesystem::path> {
        const auto line = nextLine(all, at);
        if (older) {
            // Older format: the path is every byte after "target\n", and there must be at least
            // one.
            if (!line || *line != "target" || at >= all.size()) return std::nullopt;
            return std::filesystem::path(std::string(all.substr(at)));
        }
        // The copy's line, then the path's length: a record cut inside the path, or with bytes after it,
        // is no record.
        if (!line || !line->starts_with("copy ")) return std::nullopt;
        // The size runs from after "copy " to the next space, the hash from there to the line's
        // end.
        const auto space = line->find(' ', 5);
        if (space == std::string_view::npos) return std::nullopt;
        const auto size = number(line->substr(5, space - 5));
        const auto hash = line->substr(space + 1);
        // 32 lowercase hex digits: the 128-bit hash as sumOf() writes it.
        if (!size || hash.size() != 32 ||
            hash.find_first_not_of("0123456789abcdef") != std::string_view::npos)
            return std::nullopt;
        record.copy = CopySum{*size, std::string(hash)};
        const auto length = field(nextLine(all, at), "target");
        // The stated length must equal the bytes left exactly: "target 8" passes with 8 bytes
        // after it and fails with 7 or 9, so a cut or padded record is rejected.
        if (!length || *length == 0 || *length != all.size() - at) return std::nullopt;
        return std::filesystem::path(std::string(all.substr(at)));
    }();
    // A path holding NUL couldn't reach the system calls whole; relative paths are rejected too.
    if (!target || !target->is_absolute() || target->native().find('\0') != std::string::npos)
        return std::nullopt;
    record.target = *target;
    return record;
}

std::string Aside::written() const {
    // The reason must hold no '\n': parsed() ends the reason at the first one.
    std::string bytes = reason + "\n" + copy.native();
    if (!target.empty()) bytes += '\0' + target.native();
    return bytes;
}

std::optional<Aside> Aside::parsed(const std::string& bytes) {
    const auto end = bytes.find('\n');
    if (end == std::string::npos) return std::nullopt;
    // Without a NUL (an older note) the copy's path runs to the end; with one, a NUL followed by
    // nothing leaves the target empty.
    const auto nul = bytes.find('\0', end + 1);
    Aside aside{
        bytes.substr(0, end), bytes.substr(end + 1, nul == std::string::npos ? nul : nul - end - 1), {}};
    if (nul != std::string::npos) aside.target = bytes.substr(nul + 1);
    if (!aside.copy.is_absolute() || (!aside.target.empty() && !aside.target.is_absolute()))
        return std::nullopt;
    return aside;
}

std::string writtenStamp(const FileStamp& stamp) {
    std::ostringstream out;
    // Example: "size 10\nmodified 1 2\nchanged 3 4\n".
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
    // operator>> skips any whitespace, so line breaks and spaces are interchangeable, and bytes
    // after the last number are ignored.
    if (!(in >> size >> stamp.size >> modified >> stamp.modifiedSeconds >> stamp.modifiedNanoseconds >>
          changed >> stamp.changedSeconds >> stamp.changedNanoseconds) ||
        size != "size" || modified != "modified" || changed != "changed")
        return std::nullopt;
    return stamp;
}

Loaded load(const std::filesystem::path& path) {
    // Only a folder of ours: a link in its place is never followed.
    struct stat folder {};
    // lstat, so a link in the entry's place is reported as StateFolder::notAFile rather than
    // followed.
    if (::lstat(path.c_str(), &folder) != 0) return {std::nullopt, errno};
    if (!S_ISDIR(folder.st_mode)) return {std::nullopt, StateFolder::notAFile};
    // The record comes before the stamp: without a readable, whole record there is no entry at
    // all, and its error is passed on.
    auto record = readRecord(path);
    if (!record.value) return {std::nullopt, record.error};
    struct stat st {};
    // The record's own modification time stands for when the write began; savedVersion() orders an
    // entry's copy by it.
    if (::lstat((path / recordName).c_str(), &st) != 0) return {std::nullopt, errno};
    Entry entry{path, std::move(*record.value), std::nullopt, false, st.st_mtim};
    int error = 0;
    const auto stamp = StateFolder::readSmall(path / stampName, &error);
    // A stamp that is there but doesn't parse leaves `stamp` empty with error 0; any read error
    // other than ENOENT returns the entry together with that error.
    if (stamp)
        entry.stamp = parsedStamp(*stamp, entry.record);
    else if (error == ENOENT)
        entry.olderBuild = true;
    else
        return {std::move(entry), error};
    return {std::move(entry), 0};
}

Read<Record> readRecord(const std::filesystem::path& entry) {
    int error = 0;
    const auto bytes = StateFolder::readSmall(entry / recordName, &error);
    if (!bytes) return {std::nullopt, error};
    auto record = Record::parsed(*bytes);
    if (!record) return {std::nullopt, EBADMSG};
    // Resolving after parsing lets savedVersion() compare the target with resolved(file), also for
    // records that kept an unresolved path.
    record->target = resolved(record->target);
    return {std::move(record), 0};
}

Read<Aside> readAside(const std::filesystem::path& path) {
    int error = 0;
    const auto bytes = StateFolder::readSmall(path, &error);
    // Same contract as readRecord(), but the paths inside are taken as written.
    if (!bytes) return {std::nullopt, error};
    auto aside = Aside::parsed(*bytes);
    if (!aside) return {std::nullopt, EBADMSG};
    return {std::move(aside), 0};
}

int presence(const std::filesystem::path& path) {
    struct stat st {};
    // Only ENOENT says the path is empty; an error such as EACCES is returned instead, so a folder
    // that can't be looked into is never taken for one without the file.
    return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

int copyPresence(const std::filesystem::path& entry) {
    struct stat st {};
    // lstat: a link named copy.wad counts as notAFile even when it leads to a regular file.
    if (::lstat((entry / copyName).c_str(), &st) != 0) return errno;
    return S_ISREG(st.st_mode) ? 0 : StateFolder::notAFile;
}

std::optional<std::filesystem::path> salvagedTarget(const std::filesystem::path& entry) {
    const auto bytes = StateFolder::readSmall(entry / recordName);
    if (!bytes) return std::nullopt;
    // "target" or "target LENGTH" on a line of its own, then the path.
    const std::string heading = "\ntarget";
    // The first "\ntarget" matches the line of either format. A game value can't hold '\n', so in
    // a record that otherwise parses no earlier line matches. Example: "…\ntarget 8\n/a/b.wad"
    // gives "/a/b.wad".
    const auto at = bytes->find(heading);
    if (at == std::string::npos) return std::nullopt;
    const auto end = bytes->find('\n', at + heading.size());
    if (end == std::string::npos) return std::nullopt;
    const std::filesystem::path target = bytes->substr(end + 1);
    struct stat st {};
    // stat follows links here: the named file must be there as a regular file, reached however its
    // path leads.
    if (!target.is_absolute() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return resolved(target);
}

int sumOf(const std::filesystem::path& copy, CopySum& sum) {
    const int fd = StateFolder::openFile(copy, O_RDONLY);
    if (fd < 0) return errno;
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    int code = state && XXH3_128bits_reset(state.get()) == XXH_OK ? 0 : ENOMEM;
    std::vector<char> buffer(1 << 20);
    std::uint64_t size = 0;
    while (!code) {
        // Reads 1 MiB at a time at the running offset, retrying on EINTR, until a read returns 0
        // or fails. `size` counts the bytes actually read.
        const auto got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) code = errno;
        if (got <= 0) break;
        XXH3_128bits_update(state.get(), buffer.data(), static_cast<std::size_t>(got));
        size += static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    if (code) return code;
    XXH128_canonical_t canonical;
    // The digest is converted to its canonical byte order before hex(), so the 32 digits don't
    // depend on the machine's byte order.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state.get()));
    sum = {size, hex(canonical.digest, sizeof canonical.digest)};
    return 0;
}

int checkCopy(const Entry& entry) {
    // A record of an older build has no sum, so its copy passes unchecked.
    if (!entry.record.copy) return 0;
    CopySum found;
    if (const int code = sumOf(entry.path / copyName, found)) return code;
    // Both the length and the hash must match.
    return found == *entry.record.copy ? 0 : EBADMSG;
}

void writeWhole(const std::filesystem::path& path, const std::string& bytes,
                const std::filesystem::path& scratch) {
    const auto folder = scratch.empty() ? path.parent_path() : scratch;
    // Example: /s/record is written as /s/.record.new first; rename() needs it on the same file
    // system as the path.
    const auto fresh = folder / ("." + path.filename().native() + ".new");
    // The name is this program's own: what an earlier write left there goes, a pipe or a link too.
    ::unlink(fresh.c_str());
    int error = 0;
    // O_EXCL with O_NOFOLLOW: anything that appeared at the name after the unlink makes the open
    // fail rather than be written through.
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        error = FileCopy::writeAll(fd, bytes.data(), bytes.size());
        // The bytes are flushed before the rename, so the final name never holds bytes that aren't
        // on disk; a failing close counts too.
        if (!error && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        if (!error && ::rename(fresh.c_str(), path.c_str()) != 0) error = errno;
    }
    // Any failure after the scratch file was made removes it; when the open itself failed there is
    // nothing of ours to remove.
    if (error && fd >= 0) ::unlink(fresh.c_str());
    // Written whole is also on disk: an entry's record is the point a write in place goes on from.
    if (!error) error = StateFolder::flushFolder(path.parent_path());
    if (error) throw FileError(FileError::Kind::write, path, {error, std::generic_category()});
}

std::optional<std::filesystem::path> claim(const std::string& name, int* error) {
    const auto folder = StateFolder::location();
    const auto entry = folder / StateFolder::newEntryName(prefix);
    // rename() of one name succeeds for only one of two processes; the other gets ENOENT.
    const int code = ::rename((folder / name).c_str(), entry.c_str()) == 0 ? 0 : errno;
    if (error) *error = code;
    if (code) return std::nullopt;
    return entry;
}

bool erase(const std::filesystem::path& entry) {
    // Never through a link in the entry's place: what it leads to is the person's.
    const int folder = ::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return errno == ENOENT;
    // The copy first: an entry with a record but no copy is a write that is over, which goes unsaid; one
    // with a copy and no record would be kept aside. A file that can't be removed now stops it there, and
    // the entry is as a later start can take it.
    bool gone = true;
    for (const char* name : {copyName, recordName, stampName}) {
        // unlinkat works relative to the opened folder, so the files removed are the ones in the
        // folder that was checked.
        if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            gone = false;
            break;
        }
    }
    if (gone) {
        TestHooks::stopAt("entry-going");
        gone = ::unlinkat(folder, asideName, 0) == 0 || errno == ENOENT;
    }
    ::close(folder);
    // TreeRemoval then removes the folder itself, with anything else still in it.
    return gone && TreeRemoval::removePath(entry);
}

LeftWork leftWork() {
    LeftWork work;
    const auto folder = StateFolder::location();
    // Any presence of the unlisted-folder note sets `unknown`, whatever it holds.
    work.unknown = presence(folder / leftName) == 0;
    const std::string entryPrefix = std::string(leftPrefix) + "entry-";
    for (const auto& name : StateFolder::entries(leftPrefix)) {
        if (name.starts_with(entryPrefix)) {
            work.entries.insert(name.substr(entryPrefix.size()));
            continue;
        }
        const auto bytes = StateFolder::readSmall(folder / name);
        if (!bytes) continue;
        // The first word decides finished or left; unreadable notes and notes of other contents
        // are skipped.
        const bool finished = bytes->starts_with(finishedWord);
        if (!finished && !bytes->starts_with(leftWord)) continue;
        const std::filesystem::path target = bytes->substr((finished ? finishedWord : leftWord).size());
        // Only the note of its own name: a note is never taken for another file's.
        if (target.is_absolute() && leftNote(target) == folder / name) work.files[target] = finished;
    }
    return work;
}

void noteLeft(const std::filesystem::path& target, bool finished) {
    try {
        // writeWhole's default scratch folder is the note's own, the state folder; a failure is
        // dropped, leaving no note.
        writeWhole(leftNote(target), std::string(finished ? finishedWord : leftWord) + target.native());
    } catch (const FileError&) {
    }
}

void noteLeftEntry(const std::string& name) {
    try {
        writeWhole(leftEntryNote(name), {});
    } catch (const FileError&) {
    }
}

void noteLeftUnknown() {
    try {
        writeWhole(StateFolder::location() / leftName, {});
    } catch (const FileError&) {
    }
}

void forgetLeft(const std::filesystem::path& target) {
    ::unlink(leftNote(target).c_str());
}

void forgetLeftEntry(const std::string& name) {
    ::unlink(leftEntryNote(name).c_str());
}

void forgetLeftUnknown() {
    ::unlink((StateFolder::location() / leftName).c_str());
}

void withdraw(const std::filesystem::path& entry) {
    const auto name = entry.filename().native();
    const std::string_view own = prefix;
    if (name.compare(0, own.size(), own) == 0) {
        // Example: "Texelforge-in-place-X" becomes "Texelforge-keeping-X", an entry still being
        // made, which no start finishes, and is then erased.
        const auto making = entry.parent_path() / (keepingPrefix + name.substr(own.size()));
        if (::rename(entry.c_str(), making.c_str()) == 0) {
            erase(making);
            return;
        }
    }
    // Without its record first, no start finishes it.
    const int folder = ::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    const bool unrecorded = ::unlinkat(folder, recordName, 0) == 0 || errno == ENOENT;
    ::close(folder);
    // When the record can't be removed, the rest stays too.
    if (unrecorded) erase(entry);
}

void eraseTold(const std::filesystem::path& entry) {
    // Only a copy known to be gone lets the entry go; an error looking for it leaves the entry
    // whole.
    if (presence(entry / copyName) != ENOENT) return;
    erase(entry);
}

std::optional<std::filesystem::path> savedVersion(const std::filesystem::path& file) {
    struct stat st {};
    // stat follows links to the file as it is now; when it isn't there, entries match by resolved
    // path alone.
    const bool found = ::stat(file.c_str(), &st) == 0;
    const auto target = resolved(file);
    const auto folder = StateFolder::location();
    std::optional<std::filesystem::path> newest;
    struct timespec newestAt {};
    const auto consider = [&](const std::filesystem::path& copy, const struct timespec& at) {
        struct stat kept {};
        if (::lstat(copy.c_str(), &kept) != 0 || !S_ISREG(kept.st_mode)) return;
        // Only a strictly later time replaces the choice, compared by seconds then nanoseconds:
        // (6, 0) beats (5, 900); of equal times the first found is kept.
        if (newest && std::tie(at.tv_sec, at.tv_nsec) <= std::tie(newestAt.tv_sec, newestAt.tv_nsec)) return;
        newest = copy;
        newestAt = at;
    };
    for (const auto& name : StateFolder::entries(prefix)) {
        const auto path = folder / name;
        const auto loaded = load(path);
        // Nothing is read through a link in an entry's place.
        if (loaded.error == StateFolder::notAFile && !loaded.entry) continue;
        const auto& record = loaded.entry ? std::optional(loaded.entry->record) : std::nullopt;
        if (record && ((found && record->device == static_cast<std::uint64_t>(st.st_dev) &&
                        record->inode == static_cast<std::uint64_t>(st.st_ino)) ||
                       record->target == target))
            consider(path / copyName, loaded.entry->began);
        // A copy that was moved to "Recovered" as its entry went.
        const auto aside = readAside(path / asideName);
        // The aside note's own modification time stands for when the copy was moved, and it counts
        // only once the entry's copy is gone.
        const auto noted = writtenAt(path / asideName);
        if (aside.value && noted && presence(path / copyName) == ENOENT &&
            (aside.value->target == target || (record && record->target == target)))
            consider(aside.value->copy, *noted);
    }
    for (const auto& note : StateFolder::entries(recoveredPrefix)) {
        const auto aside = readAside(folder / note);
        const auto at = writtenAt(folder / note);
        // An older note has an empty target and so never matches a file here.
        if (aside.value && at && aside.value->target == target) consider(aside.value->copy, *at);
    }
    return newest;
}

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    // If the path can't be made absolute it is used as given.
    if (error) absolute = path;
    if (auto whole = realPath(absolute)) return *whole;
    // Example: with /home/u/link leading to /data and no new.wad there, /home/u/link/new.wad gives
    // /data/new.wad; when the folder is missing too, /a/./b/../c gives just /a/c.
    const auto normal = absolute.lexically_normal();
    // A path ending in a slash has no file name and is returned only normalized.
    if (!normal.has_filename()) return normal;
    if (auto folder = realPath(normal.parent_path())) return *folder / normal.filename();
    return normal;
}

} // namespace texelforge::InPlaceEntry
