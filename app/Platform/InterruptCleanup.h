#pragma once
// For a command-line program: on SIGINT, SIGTERM or SIGHUP, takes back what this process had under way and
// may still take back (Pending), removes this process's staging places (StagingCleanup::removeOwn) and then
// ends by that signal, as it would have without this. The signals are taken by a thread of their own, where
// removing files is safe; install() must come before any other thread starts, so that every thread leaves
// those signals to it. Throws nothing.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace texelforge {

namespace InterruptCleanup {

void install(std::filesystem::path temporaryFolder);

// Work of this process that a signal still takes back: while it lives, a signal that ends the program runs
// `undo` on the signal thread first. Without install(), undo never runs. Any thread.
class Pending {
public:
    explicit Pending(std::function<void()> undo);
    // Withdraws the undo.
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // Withdraws the undo and takes `step`, which it can no longer take back, never at once with the undos of
    // a signal: once a signal came, the program ends and `step` never runs. What `step` throws is passed on.
    void commit(const std::function<void()>& step);

private:
    std::uint64_t key_ = 0;
};

} // namespace InterruptCleanup

} // namespace texelforge
