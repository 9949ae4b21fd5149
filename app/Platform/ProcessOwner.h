#pragma once
// Tells a process that left staging places behind from one that still uses them. Places are named with
// the process identifier of their owner, and an owner holds a lock (flock) on a file of its own,
// "Texelforge-owner-<pid>" in the user's temporary folder, from before its first place until it ends: the
// kernel lets the lock go however the process ends. So a place's owner has ended when no process has its
// identifier, or when the lock of that identifier is free (the identifier went to a new process). A
// process without a lock file is taken as alive. Throws nothing.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace texelforge {

namespace ProcessOwner {

inline constexpr const char* lockPrefix = "Texelforge-owner-";

// Takes this process's lock, once; it is kept until the process ends. Later calls do nothing.
void hold();

// Whether the process that named a place with `pid` has ended. Never this process.
bool hasEnded(std::int32_t pid);

// Removes the lock files of processes that have ended, but those whose identifier `named` says something
// still carries: once the identifier goes to another process, only the free lock tells that one from the
// owner.
void sweep(const std::function<bool(std::int32_t)>& named = {});

// Where the lock files are: the user's own temporary folder.
std::filesystem::path folder();

} // namespace ProcessOwner

} // namespace texelforge
