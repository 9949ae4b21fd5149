#pragma once
// The command of the freedesktop thumbnailer, `texelforge-thumbnailer -s SIZE INPUT OUTPUT`: asks
// ThumbnailProvider for the thumbnail of INPUT at SIZE × SIZE and writes it to OUTPUT as a transparent
// square PNG with the badge. Needs no QGuiApplication, settings, home folder, display or network (file
// managers run it in a sandbox that shows it little more than /usr and the input). Writes nothing but OUTPUT,
// which appears whole or not at all. Throws nothing.

#include "CommandLine.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace texelforge::Thumbnailer {

inline constexpr const char* programName = "texelforge-thumbnailer";
inline constexpr int smallestSize = 16;
inline constexpr int largestSize = 4096;

// The exit statuses, and the time limit on the whole request.
using CommandLine::Deadline;
using CommandLine::failed;
using CommandLine::misused;
using CommandLine::succeeded;

// `arguments` without the program's name. Exit status: 0 with the PNG written; 1 with one line on `err`
// (the file's error, or that it has no texture to show) and no file; 2 for a usage error. `out` gets only
// the help text (--help) or the version (--version): one it can't take is 1 too, with the system's reason
// on `err`.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const std::optional<Deadline>& deadline = std::nullopt);

} // namespace texelforge::Thumbnailer
