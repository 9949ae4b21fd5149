#include "CommandLine.h"

#include "Messages.h"
#include "Platform/FileError.h"
#include "Platform/StandardStreams.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#ifndef TEXELFORGE_VERSION
#define TEXELFORGE_VERSION "0"
#endif

namespace texelforge::CommandLine {

namespace {

// `text` on `out`: succeeded once it is written, else failed with the system's reason on the error stream. A
// reader that went away ends the program as SIGPIPE would, unsaid.
int answer(std::string_view text, std::ostream& out, Messages& messages) {
    // A stream keeps no reason: standard output's failed write or flush leaves it in errno.
    errno = 0;
    out << text;
    out.flush();
    if (out) return succeeded;
    const int code = errno != 0 ? errno : EIO;
    if (code == EPIPE) StandardStreams::endAsBrokenPipe();
    messages.line(FileError(FileError::Kind::standardOutput, {}, {code, std::generic_category()}).what());
    return failed;
}

} // namespace

std::optional<int> parseInteger(const std::string& text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

int answerUsage(const std::string& problem, std::string_view usage, std::ostream& out, Messages& messages) {
    return answerUsage(problem, usage, usage, out, messages);
}

int answerUsage(const std::string& problem, std::string_view usage, std::string_view help, std::ostream& out,
                Messages& messages) {
    if (problem.empty()) return answer(help, out, messages);
    messages.line(problem);
    messages.write(usage);
    return misused;
}

int answerVersion(std::string_view programName, std::ostream& out, Messages& messages) {
    return answer(std::string(programName) + ' ' + TEXELFORGE_VERSION + '\n', out, messages);
}

} // namespace texelforge::CommandLine
