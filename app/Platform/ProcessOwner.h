#pragma once
// Tells a process that left places behind from one that still uses them. A place's name carries its owner:
// the process identifier, and "s<start>", the process's start time in clock ticks after the boot (field 22
// of /proc/<pid>/stat), since the kernel gives an identifier to a new process once its owner ended. So a
// place's owner has ended when no process runs with its identifier (one that ended and waits for its parent
// to take its status runs no more), or when the one that has it started at another time. Names of older
// builds carry the identifier alone: their owners held a lock (flock) on "Texelforge-owner-<pid>" in the
// user's temporary folder until they ended, so such an owner has ended when no process has its identifier or
// when that lock is free; one without a lock file is taken as alive. So is a process that can't read its own
// start: its names carry none. Throws nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

namespace ProcessOwner {

inline constexpr const char* lockPrefix = "Texelforge-owner-";

struct Owner {
    std::int32_t pid = 0;
    // None in the names of older builds.
    std::optional<std::uint64_t> start;

    bool operator==(const Owner&) const = default;
};

// This process; its start is none when /proc can't tell it now.
Owner self();
// What a name carries after the identifier and its "-" to say which process had it: "s<start>-"; empty
// when this process's start can't be read now, and the name is then one without a start, as an older
// build's: no lock file names the process, so it is taken as alive for as long as it has its identifier.
std::string startMark();
// The start in a name's text after the identifier's "-", when it begins with a start mark ("s<digits>",
// then "-" or the end); none for any other text.
std::optional<std::uint64_t> startIn(std::string_view text);

// Whether the process that named a place so has ended. Never this process.
bool hasEnded(const Owner& owner);

// Removes the lock files of processes that have ended, but those whose identifier `named` says something
// of an older build still carries: once the identifier goes to another process, only the free lock tells
// that one from the owner.
void sweep(const std::function<bool(std::int32_t)>& named = {});

// Where the lock files are: the user's own temporary folder.
std::filesystem::path folder();

} // namespace ProcessOwner

} // namespace texelforge
