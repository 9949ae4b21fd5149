#include "Platform/StagingCleanup.h"

#include "Platform/InPlaceEntry.h"
#include "Platform/ProcessFolders.h"
#include "Platform/ProcessOwner.h"
#include "Platform/StateFolder.h"
#include "Platform/TreeRemoval.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace texelforge::StagingCleanup {

namespace {

constexpr std::string_view mark = ".texelforge-";

// Whether `name` is the name of a temporary file or folder of the process `pid`: hidden, and after the last
// mark "<pid>-…" (beside a user's file) or "<what>-<pid>-…".
bool isTemporaryName(const std::string& name, std::int32_t pid) {
    const auto at = name.rfind(mark);
    if (name.size() < 2 || name.front() != '.' || at == std::string::npos) return false;
    const std::string_view rest = std::string_view(name).substr(at + mark.size());
    const std::string owner = std::to_string(pid) + "-";
    if (rest.starts_with(owner)) return true;
    const auto dash = rest.find('-');
    return dash != std::string_view::npos && rest.substr(dash + 1).starts_with(owner);
}

// Removes the file a placing record names, when its name is that of a temporary file of the record's
// owner, then the record.
void removePlacing(const std::string& recordName) {
    const auto record = StateFolder::location() / recordName;
    const auto pid = ProcessFolders::processIdentifier(recordName, placingPrefix);
    int error = 0;
    const auto named = StateFolder::readSmall(record, &error);
    // A record that can't be read now stays for a later start, which may read it.
    if (!named && error != ENOENT) return;
    if (named && pid) {
        const std::filesystem::path file(*named);
        if (file.is_absolute() && isTemporaryName(file.filename().string(), *pid))
            TreeRemoval::removePath(file);
    }
    ::unlink(record.c_str());
}

void removePlacings(const std::function<bool(const std::string&)>& test) {
    for (const auto& name : StateFolder::entries(placingPrefix)) {
        if (test(name)) removePlacing(name);
    }
}

} // namespace

const std::vector<std::string>& folderPrefixes() {
    static const std::vector<std::string> prefixes{"Texelforge-save-", "Texelforge-drag-",
                                                   "TexelforgeShortcuts-", "TexelforgeShortcuts-write-"};
    return prefixes;
}

Beside::Beside(const std::filesystem::path& temporary, bool flushed) {
    try {
        const auto folder = StateFolder::ensure();
        auto record = folder / StateFolder::newEntryName(placingPrefix);
        StateFolder::writeNew(record, std::filesystem::absolute(temporary).string(), flushed);
        record_ = std::move(record);
    } catch (...) {
        // Unrecorded: only a crash would then leave the file behind.
    }
}

Beside::~Beside() {
    if (!record_.empty()) ::unlink(record_.c_str());
}

Beside::Beside(Beside&& other) noexcept : record_(std::exchange(other.record_, {})) {}

Beside& Beside::operator=(Beside&& other) noexcept {
    if (this != &other) {
        if (!record_.empty()) ::unlink(record_.c_str());
        record_ = std::exchange(other.record_, {});
    }
    return *this;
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

std::string temporaryNameBeside(const std::string& filename, const std::string& random) {
    return "." + filename + std::string(mark) + std::to_string(::getpid()) + "-" + random;
}

std::string temporaryName(const std::string& what, const std::string& random) {
    return std::string(mark) + what + "-" + std::to_string(::getpid()) + "-" + random;
}

void atStart(const std::filesystem::path& temporaryFolder) {
    for (const auto& prefix : folderPrefixes())
        ProcessFolders::removeFolders(prefix, ProcessOwner::hasEnded, temporaryFolder);
    removePlacings([](const std::string& name) {
        return StateFolder::ownerHasEnded(name, placingPrefix).value_or(false);
    });
    // An older build's interrupted write in place waits for a start of texelforge or texelforge-actions,
    // which knows its owner ended by this lock.
    std::set<std::int32_t> writing;
    int error = 0;
    for (const auto& name : StateFolder::entries(InPlaceEntry::prefix, &error))
        if (const auto pid = ProcessFolders::processIdentifier(name, InPlaceEntry::prefix))
            writing.insert(*pid);
    // Entries that can't be listed may need every lock.
    if (error) return;
    ProcessOwner::sweep([&writing](std::int32_t pid) { return writing.contains(pid); });
}

void removeOwn(const std::filesystem::path& temporaryFolder) {
    for (const auto& prefix : folderPrefixes())
        ProcessFolders::removeFoldersOfThisProcess(prefix, temporaryFolder);
    removePlacings([](const std::string& name) { return StateFolder::isOwn(name, placingPrefix); });
}

} // namespace texelforge::StagingCleanup
