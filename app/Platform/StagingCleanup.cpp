#include "Platform/StagingCleanup.h"

#include "Platform/ProcessFolders.h"
#include "Platform/ProcessOwner.h"
#include "Platform/StateFolder.h"

#include <functional>
#include <optional>
#include <unistd.h>
#include <utility>

namespace texelforge::StagingCleanup {

namespace {

constexpr const char* besideMark = ".texelforge-";

// Removes the file a placing record names, when its name is that of a temporary file of the record's
// owner, then the record.
void removePlacing(const std::string& recordName) {
    const auto record = StateFolder::location() / recordName;
    const auto pid = ProcessFolders::processIdentifier(recordName, placingPrefix);
    if (const auto named = StateFolder::readSmall(record); named && pid) {
        const std::filesystem::path file(*named);
        const std::string expected = besideMark + std::to_string(*pid) + "-";
        const auto name = file.filename().string();
        if (file.is_absolute() && name.size() > 1 && name.front() == '.' && name.find(expected) != std::string::npos)
            ::unlink(file.c_str());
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

Beside::Beside(const std::filesystem::path& temporary) {
    try {
        const auto folder = StateFolder::ensure();
        auto record = folder / StateFolder::newEntryName(placingPrefix);
        StateFolder::writeDurably(record, std::filesystem::absolute(temporary).string());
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

std::string temporaryNameBeside(const std::string& filename, const std::string& random) {
    return "." + filename + besideMark + std::to_string(::getpid()) + "-" + random;
}

void atStart(const std::filesystem::path& temporaryFolder) {
    for (const auto& prefix : folderPrefixes())
        ProcessFolders::removeFolders(prefix, ProcessOwner::hasEnded, temporaryFolder);
    removePlacings([](const std::string& name) {
        return StateFolder::ownerHasEnded(name, placingPrefix).value_or(false);
    });
    ProcessOwner::sweep();
}

void removeOwn(const std::filesystem::path& temporaryFolder) {
    for (const auto& prefix : folderPrefixes())
        ProcessFolders::removeFoldersOfThisProcess(prefix, temporaryFolder);
    removePlacings([](const std::string& name) { return StateFolder::isOwn(name, placingPrefix); });
}

} // namespace texelforge::StagingCleanup
