#pragma once
// Puts a saved file in place of a user's file without ever leaving a half-written WAD behind: the staged
// file is copied into a new temporary file beside the destination, given the old file's owner, group (where
// this user may set them) and permissions and the game attribute, flushed to disk, and renamed over the
// destination (a link is followed to the file it names). A failure at any step leaves the old file untouched
// and removes the temporary file. Only where the folder refuses the new file or the rename but the file
// itself is writable are the staged bytes written into the file in place, with the risks that brings, a
// copy of them kept in the state folder until the file is complete (InPlaceCopies); meanwhile the file
// starts with a mark that no WAD has, and it is locked (flock). The temporary file
// beside the destination is recorded for the cleaning of a later start (StagingCleanup). A
// staged folder is put in place whole, by exchanging it with what is there. Throws FileError (Kind::write,
// the destination).

#include "Platform/FileLock.h"
#include "Platform/FileStamp.h"
#include "Platform/UnfinishedFile.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

namespace FilePlacement {

// The first bytes of a file being written in place, until its own first bytes are written last: no reader
// takes the file for a whole one meanwhile, and a recovery knows it for the one the write left.
inline constexpr std::string_view unfinishedMark = UnfinishedFile::mark;

// The steps a test can fail; reserve, overwrite and mark are those of writing in place, which ends with sync
// (mark fails the flush of the mark once it is written); look is replace()'s first look at the destination.
enum class Step { create, copy, permissions, sync, rename, exchange, reserve, overwrite, mark, link, look };

// What a writer makes sure of right before its file goes in place, under the lock it holds.
struct Condition {
    // The file at the destination is still the one this describes (none: whatever is there); else
    // ChangedMeanwhile is thrown, and nothing is placed.
    std::optional<FileStamp> unchangedSince;
    // Runs first; what it throws is passed on, and nothing is placed.
    std::function<void()> check;
    // How a write in place waits for the file's lock where this thread doesn't hold it already (its writer
    // took none, or another file was put at the name since): given up, LockWaitGivenUp is thrown, and
    // nothing is placed.
    FileLock::Wait lockWait;
};

// A write in place gave up waiting for the file's lock (Condition::lockWait).
struct LockWaitGivenUp : std::exception {
    const char* what() const noexcept override { return "the wait for the file's lock was given up"; }
};

// The file at the destination is no longer the one that was read: another program wrote it, or put another
// file at its name, paying no heed to its lock.
struct ChangedMeanwhile : std::exception {
    const char* what() const noexcept override { return "the file changed on disk"; }
};

// Returns the path written: the destination with its links resolved. The game attribute is `game` when
// given, else the old file's; a file system that keeps no attributes just goes without.
// `placed`, when given, gets the stamp of the file written, taken before anyone else could change it.
// `condition` is made sure of right before the file at the destination changes (the rename, or the
// reservation and the first byte written in place), and a write in place checks once its copy is made that
// the file didn't change meanwhile (ChangedMeanwhile). One that finds the file written by another program
// once it began stops and throws FileError::Kind::writtenMeanwhile.
std::filesystem::path replace(const std::filesystem::path& staged, const std::filesystem::path& destination,
                              const std::optional<std::string>& game,
                              std::optional<FileStamp>* placed = nullptr, const Condition& condition = {});

// Puts a staged entry (a folder, or a file) at the destination in one step, a link there replaced itself:
// exchanged with what is there, else renamed into place. Where the file system can't exchange, the old
// entry is first renamed aside beside the staged one (the staged folder must be on the destination's file
// system). Returns where the old entry now is (the staged path or the aside), for the caller to remove;
// none when there was nothing. On failure the old entry is back where it was.
std::optional<std::filesystem::path> exchange(const std::filesystem::path& staged,
                                              const std::filesystem::path& destination);

// Puts the staged file in as a new file, never replacing anything: copied into a temporary file in the
// folder of `name(1)`, given a new file's permissions and the game attribute (when given), flushed, then
// linked in under `name(1)` without replacing (renameat2 with RENAME_NOREPLACE, else a hard link); while
// the name is taken, even by a file made a moment ago, under `name(2)`, `name(3)` … Every name must be in
// that folder. Returns the path written; on failure nothing of it is left behind.
std::filesystem::path create(const std::filesystem::path& staged,
                             const std::function<std::filesystem::path(std::int64_t)>& name,
                             const std::optional<std::string>& game);

// Writes the copy's bytes into the file open (for reading and writing, and locked) as `target`, whose path
// is `targetPath`, in place, flushed before this returns: how a write in place that was interrupted is
// finished (InPlaceCopies). The game attribute is `game` when given, else the file's. Throws FileError:
// Kind::read with the copy's path where the copy can't be read, Kind::writtenMeanwhile where the file lost
// the mark to another program's write, else Kind::write with the file's.
void overwrite(const std::filesystem::path& copy, int target, const std::filesystem::path& targetPath,
               const std::optional<std::string>& game);

// Puts the mark back on the file open as `fd`, written whole from a copy that is kept but not known to be on
// disk: after a flush that failed, the pages may be on disk or not, and a second flush would find nothing to
// write. Marked, a later start writes the file again from the copy. Best effort: throws nothing.
void markAgain(int fd);

// The destination after following links (at most 40), relative targets read from the link's folder.
std::filesystem::path resolvingLinks(const std::filesystem::path& destination);

// For tests: before each step, an errno to fail it with, or 0 to go on. Empty to remove.
void setFaultForTesting(std::function<int(Step)> fault);

} // namespace FilePlacement

} // namespace texelforge
