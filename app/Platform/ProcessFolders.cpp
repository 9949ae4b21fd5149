/*
 * Builds and parses folder names that carry the creating process's identifier and start mark, and
 * removes such folders from the user's temporary folder. startCleaning() removes those whose owner
 * has ended at launch, and removes this process's own at aboutToQuit.
 */
#include "Platform/ProcessFolders.h"

#include "Platform/ProcessOwner.h"
#include "Platform/TreeRemoval.h"
#include "Platform/UserTemporaryFolder.h"

#include "RADIdu/Model/UUID.h"

#include <QCoreApplication>

#include <charconv>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace texelforge::ProcessFolders {

namespace {

std::int32_t thisProcess() {
    return static_cast<std::int32_t>(::getpid());
}

} // namespace

std::string newName(const std::string& prefix) {
    return prefix + std::to_string(thisProcess()) + "-" + ProcessOwner::startMark() + radidu::UUID().string();
}

std::optional<std::int32_t> processIdentifier(const std::string& name, const std::string& prefix) {
    // A name that does not begin with the prefix, including one shorter than it, is not a folder
    // of that prefix.
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const auto start = name.data() + prefix.size();
    const auto dash = name.find('-', prefix.size());
    // The identifier runs from the prefix to the first "-" after it, or to the end: with prefix
    // "p-", "p-123-s456-x" gives "123".
    const auto end = dash == std::string::npos ? name.data() + name.size() : name.data() + dash;
    if (start == end) return std::nullopt;
    for (auto c = start; c != end; ++c)
        if (*c < '0' || *c > '9') return std::nullopt;
    std::int32_t pid = 0;
    const auto [parsed, error] = std::from_chars(start, end, pid);
    // The digit check rejects signs and spaces, and from_chars rejects a value too large for
    // int32, such as "99999999999".
    if (error != std::errc() || parsed != end) return std::nullopt;
    return pid;
}

std::optional<ProcessOwner::Owner> owner(const std::string& name, const std::string& prefix) {
    const auto pid = processIdentifier(name, prefix);
    if (!pid) return std::nullopt;
    const auto dash = name.find('-', prefix.size());
    // The text after the identifier's "-" goes to startIn(): "s456-x" gives start 456, while a
    // name without that mark gives no start.
    return ProcessOwner::Owner{*pid, dash == std::string::npos
                                         ? std::nullopt
                                         : ProcessOwner::startIn(std::string_view(name).substr(dash + 1))};
}

std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> names;
    // Lists a duplicate descriptor, because closedir closes the one it was given and the caller's
    // folder must stay open.
    if (DIR* listing = ::fdopendir(::dup(folder))) {
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

void removeFolders(const std::string& prefix, const std::function<bool(const ProcessOwner::Owner&)>& test,
                   const std::filesystem::path& temporaryFolder) {
    const int base = UserTemporaryFolder::open(temporaryFolder);
    if (base < 0) return;
    for (const auto& name : namesIn(base)) {
        const auto named = owner(name, prefix);
        if (named && test(*named)) TreeRemoval::removeEntry(base, name);
    }
    ::close(base);
}

void removeFoldersOfThisProcess(const std::string& prefix, const std::filesystem::path& temporaryFolder) {
    removeFolders(
        prefix, [](const ProcessOwner::Owner& named) { return named == ProcessOwner::self(); },
        temporaryFolder);
}

void startCleaning(const std::string& prefix, const std::filesystem::path& temporaryFolder) {
    removeFolders(prefix, ProcessOwner::hasEnded, temporaryFolder);
    // Registered only when a QCoreApplication exists; the lambda keeps its own copies of the
    // prefix and the path.
    if (auto* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                         [prefix, temporaryFolder] { removeFoldersOfThisProcess(prefix, temporaryFolder); });
}

} // namespace texelforge::ProcessFolders
