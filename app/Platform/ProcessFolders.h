#pragma once
// Private folders named after the process that made them, "<prefix><pid>-<UUID>", in the user's own
// temporary folder (UserTemporaryFolder): a process removes its own when the application quits, and a
// later launch removes those of processes that have ended (ProcessOwner). Save staging and drag files use them.
// Failures are ignored; throws nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace texelforge {

namespace ProcessFolders {

// A new name for a folder of this process: the prefix, the process identifier, "-" and a new UUID. Takes
// this process's owner lock first.
std::string newName(const std::string& prefix);

// The names in the folder open as `folder` (its own entries "." and ".." too); none when it can't be listed.
std::vector<std::string> namesIn(int folder);

// The process identifier in a folder name of that prefix; none for any other name.
std::optional<std::int32_t> processIdentifier(const std::string& folderName, const std::string& prefix);

// Removes every folder of the prefix in the user's own folder of `temporaryFolder` whose process identifier
// passes the test, never following a link; other entries are left alone.
void removeFolders(const std::string& prefix, const std::function<bool(std::int32_t)>& test,
                   const std::filesystem::path& temporaryFolder);
void removeFoldersOfThisProcess(const std::string& prefix, const std::filesystem::path& temporaryFolder);

// Once at launch: removes the prefix's folders of processes that have ended, and arranges for this
// process's to be removed when the application quits.
void startCleaning(const std::string& prefix, const std::filesystem::path& temporaryFolder);

} // namespace ProcessFolders

} // namespace texelforge
