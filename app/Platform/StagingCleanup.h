#pragma once
// The staging places of the four programs, and their removal. A place in the user's temporary folder is a
// folder named "<prefix><pid>-<UUID>" (ProcessFolders); a temporary file beside a user's file, which a
// save renames over it, is named ".<name>.texelforge-<pid>-<random>" (".texelforge-<what>-<pid>-<random>"
// beside a file-manager program's output, and for a contact sheet's staging folder) and recorded in the
// state folder (StateFolder, "Texelforge-placing-…", holding its path) from before it is made until it is
// gone. Each program's start removes the places of processes that have ended (ProcessOwner); a
// command-line program removes its own when it is stopped by a signal. The copies kept for an interrupted
// write in place are not staging places (InPlaceCopies). Throws nothing.

#include <filesystem>
#include <string>
#include <vector>

namespace texelforge {

namespace StagingCleanup {

// The prefixes of the staging folders in the user's temporary folder: saves, drags, the actions' writes
// and their inputs.
const std::vector<std::string>& folderPrefixes();
inline constexpr const char* placingPrefix = "Texelforge-placing-";

// The record of a temporary file (or folder) beside a user's file, for as long as this lives; `flushed`, on disk before
// the file is made (a file that is itself flushed needs it: a crash keeps it). Best effort: where the state
// folder can't be written, the file just goes unrecorded.
class Beside {
public:
    Beside() = default;
    explicit Beside(const std::filesystem::path& temporary, bool flushed = true);
    ~Beside();
    Beside(Beside&& other) noexcept;
    Beside& operator=(Beside&& other) noexcept;
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

private:
    std::filesystem::path record_;
};

// Twelve random hexadecimal digits, to make a temporary file's name unlikely to be taken.
std::string randomSuffix();
// The name of a new temporary file of this process beside the file `filename`.
std::string temporaryNameBeside(const std::string& filename, const std::string& random);
// The name of a new temporary file of this process that says what it is for (a word without "-").
std::string temporaryName(const std::string& what, const std::string& random);

// At a program's start: removes the places of processes that have ended.
void atStart(const std::filesystem::path& temporaryFolder);
// Removes this process's places, for a program stopped by a signal.
void removeOwn(const std::filesystem::path& temporaryFolder);

} // namespace StagingCleanup

} // namespace texelforge
