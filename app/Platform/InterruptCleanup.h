#pragma once
// For a command-line program: on SIGINT, SIGTERM or SIGHUP, removes this process's staging places
// (StagingCleanup::removeOwn) and then ends by that signal, as it would have without this. The signals are
// taken by a thread of their own, where removing files is safe; install() must come before any other
// thread starts, so that every thread leaves those signals to it. Throws nothing.

#include <filesystem>

namespace texelforge {

namespace InterruptCleanup {

void install(std::filesystem::path temporaryFolder);

} // namespace InterruptCleanup

} // namespace texelforge
