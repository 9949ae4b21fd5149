#pragma once
// Points where a test stops a program it runs as a child, to kill it there, and steps it makes fail: set by
// the environment variable TEXELFORGE_TEST_HOOKS, "stop:NAME", "pause:NAME" and "fail:NAME=ERRNO"
// separated by ";". A program that reaches the stop point writes "texelforge-test: stopped at NAME" on its
// error stream and waits until it is killed; at a pause point it writes the same and stops (SIGSTOP) until
// the test lets it go on (SIGCONT). Unset, nothing happens. Throws nothing.

#include <string_view>

namespace texelforge {

namespace TestHooks {

inline constexpr const char* variable = "TEXELFORGE_TEST_HOOKS";

// Stops or pauses here when the environment names this point.
void stopAt(std::string_view point);
// The errno a step is to fail with; 0 to go on.
int failure(std::string_view step);

} // namespace TestHooks

} // namespace texelforge
