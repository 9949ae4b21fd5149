#include "CommandLine.h"

#include "Messages.h"

#include <charconv>

#ifndef TEXELFORGE_VERSION
#define TEXELFORGE_VERSION "0"
#endif

namespace texelforge::CommandLine {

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
    if (problem.empty()) {
        out << help;
        return succeeded;
    }
    messages.line(problem);
    messages.write(usage);
    return misused;
}

int answerVersion(std::string_view programName, std::ostream& out) {
    out << programName << ' ' << TEXELFORGE_VERSION << '\n';
    return succeeded;
}

} // namespace texelforge::CommandLine
