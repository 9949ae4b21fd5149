#include "Platform/InPlaceEntry.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/StateFolder.h"
#include "Platform/TestHooks.h"
#include "Platform/TreeRemoval.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace texelforge::InPlaceEntry {

namespace {

constexpr const char* recordHeader = "texelforge in-place 1\n";

std::optional<std::filesystem::path> realPath(const std::filesystem::path& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::filesystem::path(real.get());
}

// When the file at `path` was written; none when it can't be looked at.
std::optional<struct timespec> writtenAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim;
}

} // namespace

std::string Record::written() const {
    std::ostringstream out;
    out << recordHeader << "device " << device << "\ninode " << inode << "\ngame"
        << (game ? " " + *game : std::string()) << "\ntarget\n"
        << target.native();
    return out.str();
}

std::optional<Record> Record::parsed(const std::string& bytes) {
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

std::string Aside::written() const {
    std::string bytes = reason + "\n" + copy.native();
    if (!target.empty()) bytes += '\0' + target.native();
    return bytes;
}

std::optional<Aside> Aside::parsed(const std::string& bytes) {
    const auto end = bytes.find('\n');
    if (end == std::string::npos) return std::nullopt;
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

Loaded load(const std::filesystem::path& path) {
    // Only a folder of ours: a link in its place is never followed.
    struct stat folder {};
    if (::lstat(path.c_str(), &folder) != 0) return {std::nullopt, errno};
    if (!S_ISDIR(folder.st_mode)) return {std::nullopt, StateFolder::notAFile};
    auto record = readRecord(path);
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

Read<Record> readRecord(const std::filesystem::path& entry) {
    int error = 0;
    const auto bytes = StateFolder::readSmall(entry / recordName, &error);
    if (!bytes) return {std::nullopt, error};
    auto record = Record::parsed(*bytes);
    if (!record) return {std::nullopt, EBADMSG};
    record->target = resolved(record->target);
    return {std::move(record), 0};
}

Read<Aside> readAside(const std::filesystem::path& path) {
    int error = 0;
    const auto bytes = StateFolder::readSmall(path, &error);
    if (!bytes) return {std::nullopt, error};
    auto aside = Aside::parsed(*bytes);
    if (!aside) return {std::nullopt, EBADMSG};
    return {std::move(aside), 0};
}

int presence(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

int copyPresence(const std::filesystem::path& entry) {
    struct stat st {};
    if (::lstat((entry / copyName).c_str(), &st) != 0) return errno;
    return S_ISREG(st.st_mode) ? 0 : StateFolder::notAFile;
}

std::optional<std::filesystem::path> salvagedTarget(const std::filesystem::path& entry) {
    const auto bytes = StateFolder::readSmall(entry / recordName);
    if (!bytes) return std::nullopt;
    const std::string heading = "\ntarget\n";
    const auto at = bytes->find(heading);
    if (at == std::string::npos) return std::nullopt;
    const std::filesystem::path target = bytes->substr(at + heading.size());
    struct stat st {};
    if (!target.is_absolute() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return resolved(target);
}

void writeWhole(const std::filesystem::path& path, const std::string& bytes,
                const std::filesystem::path& scratch) {
    const auto folder = scratch.empty() ? path.parent_path() : scratch;
    const auto fresh = folder / ("." + path.filename().native() + ".new");
    // The name is this program's own: what an earlier write left there goes, a pipe or a link too.
    ::unlink(fresh.c_str());
    int error = 0;
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        error = FileCopy::writeAll(fd, bytes.data(), bytes.size());
        if (!error && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        if (!error && ::rename(fresh.c_str(), path.c_str()) != 0) error = errno;
    }
    if (error && fd >= 0) ::unlink(fresh.c_str());
    // Written whole is also on disk: an entry's record is the point a write in place goes on from.
    if (!error) error = StateFolder::flushFolder(path.parent_path());
    if (error) throw FileError(FileError::Kind::write, path, {error, std::generic_category()});
}

std::optional<std::filesystem::path> claim(const std::string& name, int* error) {
    const auto folder = StateFolder::location();
    const auto entry = folder / StateFolder::newEntryName(prefix);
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
    return gone && TreeRemoval::removePath(entry);
}

void noteLeft() {
    try {
        writeWhole(StateFolder::location() / leftName, {});
    } catch (const FileError&) {
        // Unnoted, the start that finishes the work may do so unsaid.
    }
}

bool workWasLeft() {
    return presence(StateFolder::location() / leftName) == 0;
}

void forgetLeft() {
    ::unlink((StateFolder::location() / leftName).c_str());
}

void withdraw(const std::filesystem::path& entry) {
    const auto name = entry.filename().native();
    const std::string_view own = prefix;
    if (name.compare(0, own.size(), own) == 0) {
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
    if (unrecorded) erase(entry);
}

void eraseTold(const std::filesystem::path& entry) {
    if (presence(entry / copyName) != ENOENT) return;
    erase(entry);
}

std::optional<std::filesystem::path> savedVersion(const std::filesystem::path& file) {
    struct stat st {};
    const bool found = ::stat(file.c_str(), &st) == 0;
    const auto target = resolved(file);
    const auto folder = StateFolder::location();
    std::optional<std::filesystem::path> newest;
    struct timespec newestAt {};
    const auto consider = [&](const std::filesystem::path& copy, const struct timespec& at) {
        struct stat kept {};
        if (::lstat(copy.c_str(), &kept) != 0 || !S_ISREG(kept.st_mode)) return;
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
        const auto noted = writtenAt(path / asideName);
        if (aside.value && noted && presence(path / copyName) == ENOENT &&
            (aside.value->target == target || (record && record->target == target)))
            consider(aside.value->copy, *noted);
    }
    for (const auto& note : StateFolder::entries(recoveredPrefix)) {
        const auto aside = readAside(folder / note);
        const auto at = writtenAt(folder / note);
        if (aside.value && at && aside.value->target == target) consider(aside.value->copy, *at);
    }
    return newest;
}

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    if (auto whole = realPath(absolute)) return *whole;
    const auto normal = absolute.lexically_normal();
    if (!normal.has_filename()) return normal;
    if (auto folder = realPath(normal.parent_path())) return *folder / normal.filename();
    return normal;
}

} // namespace texelforge::InPlaceEntry
