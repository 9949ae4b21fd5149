#include "Platform/InPlaceCopies.h"

#include "Platform/FileCopy.h"
#include "Platform/FileError.h"
#include "Platform/FilePlacement.h"
#include "Platform/StateFolder.h"
#include "Platform/TestHooks.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace texelforge::InPlaceCopies {

namespace {

constexpr const char* copyName = "copy.wad";
constexpr const char* recordName = "record";
constexpr const char* recordHeader = "texelforge in-place 1\n";

struct Record {
    std::filesystem::path target;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::string> game;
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

// The record goes first: an entry without one is a write that never began or is over, which the next start
// drops unseen.
void removeEntry(const std::filesystem::path& entry) {
    ::unlink((entry / recordName).c_str());
    TreeRemoval::removePath(entry);
}

// Recoveries of this process, one at a time: a file is read only once no recovery is writing it.
std::mutex& recovering() {
    static std::mutex lock;
    return lock;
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
    for (int number = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate)); ++number)
        candidate = folder / (name.stem().native() + " " + std::to_string(number) + name.extension().native());
    return candidate;
}

// Moves the copy out of the entry into "Recovered", under the file's name; the entry goes. Where it can't
// be moved, the entry stays, and the copy is where it is.
Outcome keepAside(const std::filesystem::path& entry, const Record& record, QString reason) {
    Outcome outcome{Outcome::Kind::keptAside, record.target, entry / copyName, std::move(reason)};
    const auto folder = StateFolder::location() / "Recovered";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return outcome;
    const auto aside = freeName(folder, record.target.filename());
    if (::rename((entry / copyName).c_str(), aside.c_str()) != 0) return outcome;
    outcome.copy = aside;
    removeEntry(entry);
    return outcome;
}

std::optional<Outcome> recoverEntry(const std::string& name) {
    const auto folder = StateFolder::location();
    // Claimed by renaming it as this process's: of two programs starting at once, one gets it.
    const auto entry = folder / StateFolder::newEntryName(prefix);
    if (::rename((folder / name).c_str(), entry.c_str()) != 0) return std::nullopt;
    const auto bytes = StateFolder::readSmall(entry / recordName);
    const auto record = bytes ? parsed(*bytes) : std::nullopt;
    struct stat copy {};
    if (!record || (::lstat((entry / copyName).c_str(), &copy) != 0 && errno == ENOENT)) {
        // No record: the copy was never complete, and the file never touched. No copy: the write was
        // complete, and its entry was going when the program ended.
        TreeRemoval::removePath(entry);
        return std::nullopt;
    }
    struct stat st {};
    const bool same = ::stat(record->target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      static_cast<std::uint64_t>(st.st_dev) == record->device &&
                      static_cast<std::uint64_t>(st.st_ino) == record->inode;
    if (!same)
        return keepAside(entry, *record,
                         QCoreApplication::translate("texelforge::InPlaceCopies",
                                                     "The file was replaced, moved or deleted since."));
    try {
        FilePlacement::overwrite(entry / copyName, record->target, record->game);
    } catch (const FileError& error) {
        return keepAside(entry, *record, error.errorDescription());
    }
    removeEntry(entry);
    return Outcome{Outcome::Kind::completed, record->target, {}, {}};
}

// The entries whose program has ended and whose record passes the test (every one without a test).
std::vector<Outcome> recoverWhere(const std::function<bool(const Record&)>& wanted) {
    const std::lock_guard lock(recovering());
    std::vector<Outcome> outcomes;
    for (const auto& name : StateFolder::entries(prefix)) {
        if (StateFolder::ownerHasEnded(name, prefix) != true) continue;
        if (wanted) {
            const auto bytes = StateFolder::readSmall(StateFolder::location() / name / recordName);
            const auto record = bytes ? parsed(*bytes) : std::nullopt;
            if (!record || !wanted(*record)) continue;
        }
        if (auto outcome = recoverEntry(name)) outcomes.push_back(std::move(*outcome));
    }
    return outcomes;
}

} // namespace

void superseded(const std::filesystem::path& target, const std::filesystem::path& keep) {
    const auto folder = StateFolder::location();
    for (const auto& name : StateFolder::entries(prefix)) {
        const auto entry = folder / name;
        if (entry == keep || !StateFolder::isOwn(name, prefix)) continue;
        const auto bytes = StateFolder::readSmall(entry / recordName);
        const auto record = bytes ? parsed(*bytes) : std::nullopt;
        if (record && record->target == target) removeEntry(entry);
    }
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
        Record record{target, static_cast<std::uint64_t>(current.st_dev),
                      static_cast<std::uint64_t>(current.st_ino), game};
        // Written last: an entry with a record has a complete copy.
        StateFolder::writeNew(entry / recordName, written(record));
    } catch (const FileError& error) {
        removeEntry(entry);
        fail(target, error.code() ? error.code().value() : EIO);
    }
    entry_ = std::move(entry);
}

void Kept::discard() {
    if (entry_.empty()) return;
    ::unlink((entry_ / recordName).c_str());
    TestHooks::stopAt("discard");
    TreeRemoval::removePath(entry_);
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
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    const auto target = FilePlacement::resolvingLinks(error ? file : absolute).lexically_normal();
    return recoverWhere([&](const Record& record) {
        return (found && static_cast<std::uint64_t>(st.st_dev) == record.device &&
                static_cast<std::uint64_t>(st.st_ino) == record.inode) ||
               record.target == target;
    });
}

} // namespace texelforge::InPlaceCopies
