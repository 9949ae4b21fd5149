#pragma once
// The entry a write in place keeps in the state folder (StateFolder, InPlaceCopies), in formats that every
// build reads: "copy.wad", the saved bytes; "stamp", what the file was before the write (its FileStamp);
// "record", the file they belong to (its path with every link resolved, its device and inode, and its game
// attribute) and the copy's length and hash, taken once the copy was flushed, written once the copy and the
// stamp are; and "aside", where a start moves the copy when it can't finish the write, written before the
// move and removed only once the person has been told. Each of these small files is written whole (a new
// name in the entry, flushed, then renamed, the entry flushed), so it is there whole or not at all. A start
// that leaves work for a later one notes which in the state folder ("Texelforge-left-…": the file, or the
// entry that couldn't be read; "Texelforge-left" where not even the folder could be listed), so that the
// start that finishes the work says so, and no other. The entry is made under another prefix
// ("Texelforge-keeping-…") and renamed to its own once its record is on disk: an entry of its own prefix with
// a copy always had a record. A copy moved to "Recovered" leaves a note of the aside's format in the state
// folder ("Texelforge-recovered-…"), so that a program that finds the file unfinished can name it. Only a
// real folder is an entry, only a regular file one of its files: a link, a pipe or a device in their place is
// never followed, waited for or removed. This is the one place that knows the entry's files, their formats
// and the order they go in. Throws only where said.

#include "Platform/FileStamp.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>

namespace texelforge {

namespace InPlaceEntry {

inline constexpr const char* prefix = "Texelforge-in-place-";
// An entry being made: no file was changed for it yet.
inline constexpr const char* keepingPrefix = "Texelforge-keeping-";
inline constexpr const char* recoveredPrefix = "Texelforge-recovered-";
inline constexpr const char* copyName = "copy.wad";
inline constexpr const char* recordName = "record";
inline constexpr const char* stampName = "stamp";
inline constexpr const char* asideName = "aside";
// In the state folder: a start said it left work for a later one, without knowing whose (the folder
// couldn't be listed); and the notes of the files and entries it left, by this prefix.
inline constexpr const char* leftName = "Texelforge-left";
inline constexpr const char* leftPrefix = "Texelforge-left-";

// What was read of one of these files: its value; else `error` is ENOENT when there is no such file, or the
// errno of why it couldn't be read (EBADMSG for bytes of no known format).
template <typename T> struct Read {
    std::optional<T> value;
    int error = 0;

    bool absent() const { return !value && error == ENOENT; }
};

// The copy's length and a hash of its bytes (XXH3, 128 bits), by which a start knows it whole.
struct CopySum {
    std::uint64_t size = 0;
    std::string hash;

    bool operator==(const CopySum&) const = default;
};

// The header, "device N", "inode N", "game ID" or "game", "copy SIZE HASH", "target LENGTH", then the
// path's bytes to the end (a path may hold any byte but NUL). Records of older builds have neither the
// copy's line nor the path's length.
struct Record {
    std::filesystem::path target;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::string> game;
    // None in a record of an older build.
    std::optional<CopySum> copy;

    std::string written() const;
    // None for bytes that are no record (a path longer or shorter than it says among them), or name no
    // absolute path.
    static std::optional<Record> parsed(const std::string& bytes);
};

// The reason, a line, then the copy's path; then, after a NUL (which no path holds), the target's path.
// Notes of older builds end with the copy's path.
struct Aside {
    std::string reason;
    std::filesystem::path copy;
    // Empty in a note of an older build.
    std::filesystem::path target;

    std::string written() const;
    // None for bytes that name no absolute path for the copy.
    static std::optional<Aside> parsed(const std::string& bytes);
};

// "size N", "modified S N", "changed S N"; the device and inode are the record's.
std::string writtenStamp(const FileStamp& stamp);
std::optional<FileStamp> parsedStamp(const std::string& bytes, const Record& record);

// An entry as a start finds it.
struct Entry {
    std::filesystem::path path;
    Record record;
    // What the file was before the write; none where an older build wrote no stamp (`olderBuild`: its file
    // is told by its device and inode alone), or the stamp is damaged (its file is finished only while it
    // carries the mark).
    std::optional<FileStamp> stamp;
    bool olderBuild = false;
    // When the write began, for the order of writes of one file.
    struct timespec began {};
};

// The entry at `path`: `entry` with `error` 0; none with ENOENT, an entry without a record (or no entry);
// none with EBADMSG, a record that isn't whole; none with StateFolder::notAFile, no folder of ours; or the
// errno of what couldn't be read, with the entry when only its stamp couldn't.
struct Loaded {
    std::optional<Entry> entry;
    int error = 0;
};
Loaded load(const std::filesystem::path& path);

// The record of the entry at `entry`, its target resolved as records of older builds may not be.
Read<Record> readRecord(const std::filesystem::path& entry);
// The note at `path`: an entry's "aside", or a note of a copy in "Recovered".
Read<Aside> readAside(const std::filesystem::path& path);

// 0 when something is at the path, ENOENT when nothing is, else the errno of why that can't be told: only
// ENOENT says that it isn't there.
int presence(const std::filesystem::path& path);
// The same for the entry's copy, which must be a regular file (else StateFolder::notAFile).
int copyPresence(const std::filesystem::path& entry);

// The file a record that isn't whole still names, where it names one that is there; none otherwise.
std::optional<std::filesystem::path> salvagedTarget(const std::filesystem::path& entry);

// The length and hash of the copy at `copy` (a file of the state folder): 0, else the errno of why it
// couldn't be read.
int sumOf(const std::filesystem::path& copy, CopySum& sum);
// Whether the entry's copy is the one its record describes: 0 when it is (or the record, an older build's,
// doesn't say), EBADMSG when it was damaged since, else the errno of why it couldn't be read.
int checkCopy(const Entry& entry);

// Writes the bytes whole at `path`, replacing what is there: under a new name in `scratch` (a folder on the
// same file system, the path's own by default), flushed, then renamed, and the folder flushed. Throws
// FileError (Kind::write, the path), also where a flush failed.
void writeWhole(const std::filesystem::path& path, const std::string& bytes,
                const std::filesystem::path& scratch = {});

// Renames the entry `name` of the state folder as this process's, so that of two programs only one takes
// it: its new path, or none, `error` getting ENOENT where another took it first, else the rename's errno.
std::optional<std::filesystem::path> claim(const std::string& name, int* error = nullptr);

// Removes the entry: the copy first (an entry with a record and no copy is a write that is over, which the
// next start drops unseen), the note of where its copy went last, once what it says was told. A file that
// can't be removed stops it there, for a later start; an entry that is no folder of ours is left as it is.
// Whether it is gone.
bool erase(const std::filesystem::path& entry);
// What earlier starts said they left for a later one.
struct LeftWork {
    // The files whose work was left: true where a start has finished it since, and it is yet to be said.
    std::map<std::filesystem::path, bool> files;
    // The entries that couldn't be read, by name.
    std::set<std::string> entries;
    // The folder couldn't be listed: every entry there was left.
    bool unknown = false;
};
LeftWork leftWork();
// The notes, each written whole where it can be (unnoted, a finished write may go unsaid) and removed.
void noteLeft(const std::filesystem::path& target, bool finished = false);
void noteLeftEntry(const std::string& name);
void noteLeftUnknown();
void forgetLeft(const std::filesystem::path& target);
void forgetLeftEntry(const std::string& name);
void forgetLeftUnknown();

// Removes the entry of a write that never began and is said to have failed, so that no start finishes it:
// renamed under keepingPrefix first, else its record removed first.
void withdraw(const std::filesystem::path& entry);
// Removes what is left of an entry whose copy was moved to "Recovered", once that was told; an entry that
// still holds its copy stays.
void eraseTold(const std::filesystem::path& entry);

// Where the saved version of an interrupted write of the file is now: the copy of the newest entry whose
// record names the file (by its device and inode, or its resolved path), else the newest copy in
// "Recovered" noted for it; none when there is none, or none could be read.
std::optional<std::filesystem::path> savedVersion(const std::filesystem::path& file);

// The absolute path with every link in it resolved: one name for a file, however it was reached. Where the
// file isn't there, its folder's path resolved and its name.
std::filesystem::path resolved(const std::filesystem::path& path);

} // namespace InPlaceEntry

} // namespace texelforge
