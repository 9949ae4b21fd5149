#pragma once
// The copies that make a write in place recoverable. Before a save writes a user's file in place
// (FilePlacement), a complete copy of the new bytes goes to an entry of the state folder,
// "Texelforge-in-place-<owner>-<UUID>" (StateFolder, InPlaceEntry), with a record of the file it belongs to
// (its path with every link resolved, device and inode, and the game attribute) and of what the file was
// before the write (its FileStamp); the entry goes once the file is complete and flushed. The write marks
// the file unfinished before it changes anything else and writes the file's first bytes last
// (UnfinishedFile). A signal that ends a command-line program before the mark is on disk takes the save
// back with its entry (InterruptCleanup), while the file is still what the stamp says.
// An entry whose program ended is an interrupted write: the next start of texelforge or texelforge-actions,
// or texelforge before it opens the file, finishes it from the copy while the file is still what the write
// left (marked unfinished, or untouched), writing only while the file still carries the mark, and checks
// that the file then holds the copy's bytes. Only a file that really changed since (another program wrote
// it, replaced it or saved it again), or one this user may no longer write, has its copy moved to the state
// folder's "Recovered" folder, and the start says where. A later complete save of the file, by any program,
// moves the copies of earlier writes of it whose programs ended there too, and says so. What can't be done
// now (another program holds the file's lock, a call fails, what was kept can't be read, the copy can't be
// moved) leaves the entry, its copy and the file as they are for the next start, which tries again, and is
// said. A copy is never removed unseen, and where it went is forgotten only once that was told (told()).

#include "Platform/FileStamp.h"
#include "Platform/InPlaceEntry.h"
#include "Platform/InterruptCleanup.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace texelforge {

namespace InPlaceCopies {

inline constexpr const char* prefix = InPlaceEntry::prefix;

class Kept {
public:
    // Copies the staged file and records `target`, whose file is `current`, all flushed to disk. Throws
    // FileError (Kind::write, the target) when the copy can't be kept.
    Kept(const std::filesystem::path& staged, const std::filesystem::path& target, const struct stat& current,
         const std::optional<std::string>& game);
    // Without discard(), the entry stays for the next start.
    ~Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    // The write begins with `mark`, the first change of the file: from then on a signal leaves the entry for
    // the next start. What `mark` throws is passed on.
    void begin(const std::function<void()>& mark);
    // The write is complete and flushed: the entry goes, its copy first.
    void discard();
    // The write never began and is said to have failed: the entry goes so that no start finishes it.
    void withdraw();

    const std::filesystem::path& entry() const { return entry_; }

private:
    void forget();

    std::filesystem::path entry_;
    std::optional<InterruptCleanup::Pending> pending_;
};

// What became of an interrupted write.
struct Outcome {
    enum class Kind {
        // The file now holds what was saved.
        completed,
        // The file was left alone; the copy is at `copy`.
        keptAside,
        // Nothing was done now: the entry stays for the next start, in the folder `copy`. `target` is empty
        // when what was kept couldn't be read.
        postponed,
    };
    Kind kind;
    std::filesystem::path target;
    std::filesystem::path copy;
    // Why it was kept aside or left: the file changed or was saved again, or the write failed (the system's
    // reason), or another program holds the file, or what was kept can't be read.
    QString reason;
    // What is left of the entry until this was told; empty when nothing is.
    std::filesystem::path remains;
    // For `keptAside`: the copy was damaged since it was kept, and was never written over the file.
    bool damaged = false;
    // For `postponed` without a target: what was kept couldn't be read (`reason` is the system's).
    bool unread = false;
    // An earlier start said it left the file's work: its note goes once this was told.
    bool noted = false;

    // What the user is told.
    QString message() const;
};

// This process writes the file at `target` anew, whole or from the copy at the entry `keep`. Copies it
// kept for the file earlier (a write in place that failed half way) would put an older save back, and go;
// those of programs that ended go to "Recovered", and this program says so (setReport).
void fileWrittenAnew(const std::filesystem::path& target, const std::filesystem::path& keep = {});

// How this program says what fileWrittenAnew() did with another program's copy: `report` may run on any
// thread, and has told the person once it returns. Unset (or empty), a line on standard error after the
// program's name.
void setReport(std::function<void(const Outcome&)> report);

// At the start of texelforge and texelforge-actions: finishes or keeps aside every entry whose program has
// ended, the newest write of a file (however its path was written) first, the older ones kept aside.
// Entries still being made (the file was never touched) just go, and so do those without a copy (the write
// was complete, and the entry was going), but where a start was moving the copy to "Recovered": that is
// said. A copy whose record is gone or isn't whole is kept aside in "Recovered" and named (`target` is then
// the file the record still names, or empty): the file it belongs to may carry the mark. A copy that isn't
// the length and hash its record gives is never written over the file: it is kept aside and named as
// damaged, with whether the file is whole. A start that finishes a write an earlier start said it left
// says so, and says "finished" of no other file. Recoveries of one process run
// one after another, and those of a file take its lock (FileLock), as its writes in place do, waiting for
// this process's own writes but for another program only a short while: a file another program keeps
// locked is left for the next start. Runs for as long as that takes: never on a window's thread. The caller
// tells each outcome, then calls told().
std::vector<Outcome> recover();
// Before the file at `file` is opened: the same, for the entries that were writing it (that file, or its
// path).
std::vector<Outcome> recover(const std::filesystem::path& file);

// The person has been told the outcome (recover() returned it): what is left of its entry goes. Until then
// a program killed meanwhile leaves it for a later start, which tells it again.
void told(const Outcome& outcome);
// The messages of the outcomes, for a caller that shows them now: each is told() as it is taken.
std::vector<QString> said(const std::vector<Outcome>& outcomes);

} // namespace InPlaceCopies

} // namespace texelforge
