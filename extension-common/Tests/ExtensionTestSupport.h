#pragma once
// Helpers of the file-manager programs' tests: generated WADs, running a command in the process and as a
// program, the files a folder holds, and the build folder's screenshots/ where people can look at what the
// programs drew.

#include "CommandLine.h"

#include "ProgramTemporaryFolder.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace extensiontest {

using radidu::testing::mipLump;
using radidu::testing::rawEntry;
using radidu::testing::readFile;
using radidu::testing::TempFolder;
using radidu::testing::wad3Lump;
using radidu::testing::wadFile;
using radidu::testing::writeFile;

// A WAD of `count` textures "wall0", "wall1", … of side × side, each of its own colours; `magic` "WAD2" or
// "WAD3".
inline std::vector<std::uint8_t> texturesWAD(int count, std::uint32_t side = 16, const char* magic = "WAD2") {
    const bool wad3 = std::string_view(magic) == "WAD3";
    std::vector<radidu::testing::RawEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = "wall" + std::to_string(i);
        const auto seed = static_cast<std::uint8_t>(i);
        entries.push_back(wad3 ? rawEntry(name, wad3Lump(name, side, side, seed), 0x43)
                               : rawEntry(name, mipLump(name, side, side, seed)));
    }
    return wadFile(magic, entries);
}

// The records of staged files go to a state folder of the tests' own, never the user's: set before any test
// runs, removed with the tests.
inline const bool privateStateFolder = [] {
    static const TempFolder folder;
    ::setenv("XDG_STATE_HOME", folder.path().c_str(), 1);
    return true;
}();

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A program's `run(arguments, out, err, deadline)`.
using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&,
                        const std::optional<texelforge::CommandLine::Deadline>&);

inline Outcome inProcess(Command command, const std::vector<std::string>& arguments,
                         const std::optional<texelforge::CommandLine::Deadline>& deadline) {
    std::ostringstream out, err;
    const int status = command(arguments, out, err, deadline);
    return {status, out.str(), err.str()};
}

// Starts the program at `program` with the given environment and no other, but for the temporary folder:
// where the environment names none, the test program's own, as a file manager's sandbox gives a /tmp of its
// own, so that what the program keeps there never outlives the test run. stdout and stderr go to
// "stdout.txt" and "stderr.txt" in `scratch`. Its process identifier, or -1.
inline pid_t startProgram(const char* program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::filesystem::path& scratch) {
    const auto outPath = scratch / "stdout.txt", errPath = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    const bool namesTemporary = std::any_of(variables.begin(), variables.end(),
                                            [](const std::string& v) { return v.starts_with("TMPDIR="); });
    if (const char* own = std::getenv("TMPDIR"); own && !namesTemporary)
        variables.push_back(std::string("TMPDIR=") + own);
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

inline std::string textOf(const std::filesystem::path& path) {
    const auto bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The program at `program` with the given environment, as startProgram starts it; stdout and stderr go to
// files in `scratch`.
inline Outcome asProgram(const char* program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::filesystem::path& scratch) {
    const pid_t pid = startProgram(program, arguments, environment, scratch);
    if (pid < 0) return {-1, "", "cannot start the program"};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(scratch / "stdout.txt"),
            textOf(scratch / "stderr.txt")};
}

// Waits until a program started with the test hook "stop:POINT" (TEXELFORGE_TEST_HOOKS) says that it stopped
// there; false when it ended first, or never got there within a minute.
inline bool waitForStop(pid_t pid, const std::filesystem::path& scratch) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        if (textOf(scratch / "stderr.txt").find("texelforge-test: stopped at ") != std::string::npos)
            return true;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sends the signal to the program and waits for it to end; its wait status.
inline int endProgram(pid_t pid, int signal) {
    ::kill(pid, signal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The names in a folder.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

inline QImage loadPNG(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()), "png");
}

// The build folder's screenshots/, made when missing.
inline std::filesystem::path screenshotsFolder() {
    const std::filesystem::path folder(TEXELFORGE_SCREENSHOTS);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

} // namespace extensiontest
