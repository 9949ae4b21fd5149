#pragma once
// The command `texelforge-preview`:
//   texelforge-preview [--dark] FILE
//     shows the preview of FILE in a window of 860 × 640 points titled with the file's name, which Escape,
//     Ctrl+W and Ctrl+Q close; a file that cannot be previewed is named with the reason in a message box and
//     on stderr (a person started it, most often from a file manager), and the exit status is 1.
//   texelforge-preview --png OUT [--width W] [--height H] [--scale S] [--dark] FILE
//     draws the same preview, W × H points (860 × 640) at S pixels per point (1), into the PNG file OUT
//     without a display: the offscreen platform unless another is set. OUT appears whole or not at all.
// Makes the QApplication when there is none. Keeps nothing, reads no settings and writes nothing but OUT.
// Throws nothing.

#include "CommandLine.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace texelforge {
class PreviewViewController;
}

namespace texelforge::Previewer {

inline constexpr const char* programName = "texelforge-preview";
inline constexpr int defaultWidth = 860;
inline constexpr int defaultHeight = 640;
// The largest width or height in points, and the largest side of the PNG in pixels.
inline constexpr int largestSide = 16384;
// The most pixels a PNG may have (256 MiB of colour while it is drawn).
inline constexpr std::int64_t largestArea = std::int64_t(1) << 26;
inline constexpr double smallestScale = 0.25;
inline constexpr double largestScale = 8;

// The exit statuses, and the time limit on drawing a PNG.
using CommandLine::Deadline;
using CommandLine::failed;
using CommandLine::misused;
using CommandLine::succeeded;

// `arguments` without the program's name. Exit status: 0 when the window was closed or the PNG written;
// 1 with one line on `err` (the file's error) and no file; 2 for a usage error. `out` gets only the help
// or the version: one it can't take is 1 too, with the system's reason on `err`.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const std::optional<Deadline>& deadline = std::nullopt);

// The preview drawn into an image of its size at `scale` pixels per point, once the images of the tiles in
// view are rendered; none when the image cannot be made. Runs the event loop while it waits.
std::optional<QImage> snapshot(PreviewViewController& preview, qreal scale);

} // namespace texelforge::Previewer
