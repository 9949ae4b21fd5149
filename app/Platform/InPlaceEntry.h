#pragma once
// What an entry of a write in place keeps in the state folder (StateFolder, InPlaceCopies), in formats that
// every build reads: "copy.wad", the saved bytes; "record", the file they belong to (its path with every
// link resolved, its device and inode, and its game attribute), written once the copy is complete; "stamp",
// what the file was before the write; and "aside", where a start moves the copy when it can't finish the
// write, written before the move and removed last. A copy moved to "Recovered" leaves a note of the same
// format in the state folder ("Texelforge-recovered-…"), so that a program that finds the file unfinished
// can name it. Throws nothing.

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace texelforge {

namespace InPlaceEntry {

inline constexpr const char* prefix = "Texelforge-in-place-";
inline constexpr const char* recoveredPrefix = "Texelforge-recovered-";
inline constexpr const char* copyName = "copy.wad";
inline constexpr const char* recordName = "record";
inline constexpr const char* stampName = "stamp";
inline constexpr const char* asideName = "aside";

// What was read of one of these files: its value; else `error` is ENOENT when there is no such file, or the
// errno of why it couldn't be read (EBADMSG for bytes of no known format).
template <typename T> struct Read {
    std::optional<T> value;
    int error = 0;

    bool absent() const { return !value && error == ENOENT; }
};

// The header, "device N", "inode N", "game ID" or "game", "target", then the path's bytes to the end (a
// path may hold any byte but NUL).
struct Record {
    std::filesystem::path target;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::string> game;

    std::string written() const;
    // None for bytes that are no record, or name no absolute path.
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

// The record of the entry at `entry`, its target resolved as records of older builds may not be.
Read<Record> readRecord(const std::filesystem::path& entry);
// The note at `path`: an entry's "aside", or a note of a copy in "Recovered".
Read<Aside> readAside(const std::filesystem::path& path);

// The absolute path with every link in it resolved: one name for a file, however it was reached. Where the
// file isn't there, its folder's path resolved and its name.
std::filesystem::path resolved(const std::filesystem::path& path);

} // namespace InPlaceEntry

} // namespace texelforge
