/*
 * Each SaveFiles names its staging folder at construction, creates it only when next() is called,
 * and removes it with its contents in the destructor. The static functions hand the shared prefix
 * to ProcessFolders, so that folders of this process and of dead processes can be found by name.
 * The current staging file is guarded by a mutex because next() may run on any thread.
 */
#include "Document/SaveFiles.h"

#include "Platform/FileError.h"
#include "Platform/ProcessFolders.h"
#include "Platform/TreeRemoval.h"
#include "Platform/UserTemporaryFolder.h"

#include "RADIdu/Model/UUID.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge {

std::filesystem::path SaveFiles::defaultTemporaryFolder() {
    return UserTemporaryFolder::systemTemporaryFolder();
}

SaveFiles::SaveFiles(std::filesystem::path temporaryFolder)
    : temporaryFolder_(std::move(temporaryFolder)),
      folder_(UserTemporaryFolder::location(temporaryFolder_) / ProcessFolders::newName(folderPrefix)) {}

SaveFiles::~SaveFiles() {
    const int base = UserTemporaryFolder::open(temporaryFolder_);
    // When the base folder cannot be opened, nothing is removed.
    if (base < 0) return;
    TreeRemoval::removeEntry(base, folder_.filename().string());
    ::close(base);
}

std::filesystem::path SaveFiles::next() {
    UserTemporaryFolder::ensure(temporaryFolder_);
    // An existing folder is accepted, so the second and later saves pass this step.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileError(FileError::Kind::write, folder_, {errno, std::generic_category()});

    std::lock_guard lock(currentLock_);
    if (current_) ::unlink(current_->c_str());
    current_ = folder_ / (radidu::UUID().string() + ".wad");
    return *current_;
}

std::optional<std::int32_t> SaveFiles::processIdentifier(const std::string& name) {
    return ProcessFolders::processIdentifier(name, folderPrefix);
}

void SaveFiles::removeFolders(const std::function<bool(std::int32_t)>& test,
                              const std::filesystem::path& temporaryFolder) {
    ProcessFolders::removeFolders(
        folderPrefix, [&test](const ProcessOwner::Owner& owner) { return test(owner.pid); }, temporaryFolder);
}

void SaveFiles::removeFoldersOfThisProcess(const std::filesystem::path& temporaryFolder) {
    ProcessFolders::removeFoldersOfThisProcess(folderPrefix, temporaryFolder);
}

void SaveFiles::startCleaning(const std::filesystem::path& temporaryFolder) {
    ProcessFolders::startCleaning(folderPrefix, temporaryFolder);
}

} // namespace texelforge
