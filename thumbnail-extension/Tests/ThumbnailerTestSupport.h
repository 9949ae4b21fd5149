#pragma once
// Helpers of the thumbnailer's tests: running the command in the process and as a program, the files a
// folder holds, and saving produced thumbnails where people can look at them.

#include "Thumbnailer.h"

#include "SharedData.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace thumbnailertest {

using radidu::testing::readFile;
using radidu::testing::TempFolder;
using radidu::testing::writeFile;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome runInProcess(const std::vector<std::string>& arguments,
                            const std::optional<texelforge::Thumbnailer::Deadline>& deadline = std::nullopt) {
    std::ostringstream out, err;
    const int status = texelforge::Thumbnailer::run(arguments, out, err, deadline);
    return {status, out.str(), err.str()};
}

// The program itself with exactly the given environment; stdout and stderr go to files in `scratch`.
inline Outcome runProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::filesystem::path& scratch) {
    const auto outPath = scratch / "stdout.txt", errPath = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words = {TEXELFORGE_THUMBNAILER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, TEXELFORGE_THUMBNAILER, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "", "cannot start the program"};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const auto text = [](const std::filesystem::path& path) {
        const auto bytes = readFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(outPath), text(errPath)};
}

// The names in a folder.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline QImage loadPNG(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()), "png");
}

// A copy of a produced thumbnail in the build folder's screenshots/.
inline void keepScreenshot(const std::filesystem::path& png, const std::string& name) {
    const std::filesystem::path folder(TEXELFORGE_SCREENSHOTS);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file(png, folder / name, std::filesystem::copy_options::overwrite_existing, error);
}

inline std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace thumbnailertest
