/*
 * Reads test hooks from the environment on each call, then stops, pauses or fails at the named
 * points.
 */
#include "Platform/TestHooks.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace texelforge::TestHooks {

namespace {

// The value of "KIND:NAME" or "KIND:NAME=VALUE" in the variable; none as an empty optional.
bool find(std::string_view kind, std::string_view name, std::string* value) {
    const char* hooks = std::getenv(variable);
    if (!hooks) return false;
    const std::string_view all(hooks);
    std::size_t start = 0;
    // The <= also checks the piece after a trailing ';'.
    while (start <= all.size()) {
        auto end = all.find(';', start);
        if (end == std::string_view::npos) end = all.size();
        const auto hook = all.substr(start, end - start);
        start = end + 1;
        // A hook counts only as "KIND:" with something after the colon.
        if (hook.size() <= kind.size() || hook.substr(0, kind.size()) != kind || hook[kind.size()] != ':')
            continue;
        const auto rest = hook.substr(kind.size() + 1);
        const auto equals = rest.find('=');
        // The name is everything up to '=' or the end; for "fail:write=28" and name "write", value
        // becomes "28".
        if (rest.substr(0, equals) != name) continue;
        if (value)
            *value = equals == std::string_view::npos ? std::string() : std::string(rest.substr(equals + 1));
        return true;
    }
    return false;
}

} // namespace

void stopAt(std::string_view point) {
    const bool stop = find("stop", point, nullptr);
    if (!stop && !find("pause", point, nullptr)) return;
    const std::string line = "texelforge-test: stopped at " + std::string(point) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    if (!stop) {
        ::raise(SIGSTOP);
        return;
    }
    for (;;)
        ::pause();
}

int failure(std::string_view step) {
    std::string value;
    if (!find("fail", step, &value)) return 0;
    // Text that is no number gives 0, which means go on.
    return std::atoi(value.c_str());
}

} // namespace texelforge::TestHooks
