#pragma once
// What the file-manager programs' commands share: their exit statuses, the time limit a file manager puts on
// a request, whole numbers in arguments, and the answers to --help, --version and arguments a command does
// not take. Throws only
// what the streams throw.

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace texelforge {

class Messages;

namespace CommandLine {

// Exit statuses.
inline constexpr int succeeded = 0;
inline constexpr int failed = 1;
inline constexpr int misused = 2;

// A time limit on a request. When it passes, the temporary file goes, a message is written and `expired` is
// called on another thread; it must end the process (the main thread may be stuck reading or drawing).
struct Deadline {
    std::chrono::milliseconds limit;
    std::function<void()> expired;
};

// A decimal whole number and nothing else; none for other characters or a number beyond int.
std::optional<int> parseInteger(const std::string& text);

// The answer to arguments the command's parser did not take: an empty `problem` asks for help, which puts
// `usage` on `out` and succeeds; else the problem and the usage go to the error stream, and the command was
// misused. An answer `out` can't take fails, the system's reason on the error stream; when its reader went
// away, the program ends as SIGPIPE would.
int answerUsage(const std::string& problem, std::string_view usage, std::ostream& out, Messages& messages);
// The same with a `help` of its own on `out`, longer than the usage that goes with a problem.
int answerUsage(const std::string& problem, std::string_view usage, std::string_view help, std::ostream& out,
                Messages& messages);

// "PROGRAM VERSION" on `out`: the answer to --version, which fails as the help does.
int answerVersion(std::string_view programName, std::ostream& out, Messages& messages);

} // namespace CommandLine

} // namespace texelforge
