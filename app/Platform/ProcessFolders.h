#pragma once
// Private folders named after the process that made them, "<prefix><pid>-s<start>-<UUID>" (ProcessOwner;
// "<prefix><pid>-<UUID>" of older builds), in the user's own temporary folder (UserTemporaryFolder): a
// process removes its own when the application quits, and a later launch removes those of processes that
// have ended. Save staging and drag files use them.
// Failures are ignored; throws nothing.

#include "Platform/ProcessOwner.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace texelforge {

namespace ProcessFolders {

// A new name for a folder of this process: the prefix, the process identifier and start, "-" and a new
// UUID.
std::string newName(const std::string& prefix);

// The names in the folder open as `folder` (its own entries "." and ".." too); none when it can't be listed.
std::vector<std::string> namesIn(int folder);

// The process identifier in a folder name of that prefix; none for any other name.
std::optional<std::int32_t> processIdentifier(const std::string& folderName, const std::string& prefix);
// The owner a folder name of that prefix carries; none for any other name.
std::optional<ProcessOwner::Owner> owner(const std::string& folderName, const std::string& prefix);

// Removes every folder of the prefix in the user's own folder of `temporaryFolder` whose owner passes the
// test, never following a link; other entries are left alone.
void removeFolders(const std::string& prefix, const std::function<bool(const ProcessOwner::Owner&)>& test,
                   const std::filesystem::path& temporaryFolder);
void removeFoldersOfThisProcess(const std::string& prefix, const std::filesystem::path& temporaryFolder);

// Once at launch: removes the prefix's folders of processes that have ended, and arranges for this
// process's to be removed when the application quits.
void startCleaning(const std::string& prefix, const std::filesystem::path& temporaryFolder);

} // namespace ProcessFolders

} // namespace texelforge
