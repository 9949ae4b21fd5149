#include "Document/SaveFiles.h"

#include "Platform/FileError.h"
#include "Platform/TreeRemoval.h"
#include "Platform/UserTemporaryFolder.h"

#include "RADIdu/Model/UUID.h"

#include <QCoreApplication>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace texelforge {

namespace {

std::int32_t thisProcess() {
    return static_cast<std::int32_t>(::getpid());
}

} // namespace

std::filesystem::path SaveFiles::defaultTemporaryFolder() {
    return UserTemporaryFolder::systemTemporaryFolder();
}

SaveFiles::SaveFiles(std::filesystem::path temporaryFolder)
    : temporaryFolder_(std::move(temporaryFolder)),
      folder_(UserTemporaryFolder::location(temporaryFolder_) /
              (folderPrefix + std::to_string(thisProcess()) + "-" + radidu::UUID().string())) {}

SaveFiles::~SaveFiles() {
    const int base = UserTemporaryFolder::open(temporaryFolder_);
    if (base < 0) return;
    TreeRemoval::removeEntry(base, folder_.filename().string());
    ::close(base);
}

std::filesystem::path SaveFiles::next() {
    UserTemporaryFolder::ensure(temporaryFolder_);
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileError(FileError::Kind::write, folder_, {errno, std::generic_category()});

    std::lock_guard lock(currentLock_);
    if (current_) ::unlink(current_->c_str());
    current_ = folder_ / (radidu::UUID().string() + ".wad");
    return *current_;
}

std::optional<std::int32_t> SaveFiles::processIdentifier(const std::string& name) {
    const std::string prefix = folderPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const auto start = name.data() + prefix.size();
    const auto dash = name.find('-', prefix.size());
    const auto end = dash == std::string::npos ? name.data() + name.size() : name.data() + dash;
    if (start == end) return std::nullopt;
    for (auto c = start; c != end; ++c)
        if (*c < '0' || *c > '9') return std::nullopt;
    std::int32_t pid = 0;
    const auto [parsed, error] = std::from_chars(start, end, pid);
    if (error != std::errc() || parsed != end) return std::nullopt;
    return pid;
}

void SaveFiles::removeFolders(const std::function<bool(std::int32_t)>& test,
                              const std::filesystem::path& temporaryFolder) {
    const int base = UserTemporaryFolder::open(temporaryFolder);
    if (base < 0) return;
    std::vector<std::string> names;
    if (DIR* listing = ::fdopendir(::dup(base))) {
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    for (const auto& name : names) {
        const auto pid = processIdentifier(name);
        if (pid && test(*pid)) TreeRemoval::removeEntry(base, name);
    }
    ::close(base);
}

void SaveFiles::removeFoldersOfThisProcess(const std::filesystem::path& temporaryFolder) {
    const std::int32_t self = thisProcess();
    removeFolders([self](std::int32_t pid) { return pid == self; }, temporaryFolder);
}

void SaveFiles::startCleaning(const std::filesystem::path& temporaryFolder) {
    const std::int32_t self = thisProcess();
    // A process of another user answers EPERM: it exists, so its folders stay.
    removeFolders([self](std::int32_t pid) { return pid != self && ::kill(pid, 0) != 0 && errno != EPERM; },
                  temporaryFolder);
    if (auto* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                         [temporaryFolder] { removeFoldersOfThisProcess(temporaryFolder); });
}

} // namespace texelforge
