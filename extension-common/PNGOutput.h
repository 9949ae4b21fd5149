#pragma once
// The PNG a command draws of one input file: staged beside its destination in a temporary file named for
// the caller's purpose (StagedFile) and put in place whole. With a deadline, a watchdog gives the request
// up when it passes, unless the PNG is already in place: the temporary file goes, the line "INPUT: gave
// up after …" is written, then the deadline's `expired` runs on the watchdog's thread. Main thread but for
// the deadline; throws only what starting the watchdog's thread throws.

#include "CommandLine.h"
#include "StagedFile.h"
#include "Watchdog.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

class Messages;

class PNGOutput {
public:
    // The deadline starts now. `messages` must outlive the output.
    PNGOutput(const std::filesystem::path& input, std::filesystem::path destination,
              std::string purpose, Messages& messages,
              const std::optional<CommandLine::Deadline>& deadline);
    PNGOutput(const PNGOutput&) = delete;
    PNGOutput& operator=(const PNGOutput&) = delete;

    // Draws the picture and puts it in place as a PNG; the exit status. A failure writes one line:
    // "INPUT: cannot draw the <what>" when there is no picture (none drawn, or no memory to draw or encode
    // it), "OUTPUT: reason" when it cannot be put in place.
    int put(const std::function<std::optional<QImage>()>& draw, std::string_view what);

private:
    const std::string input_;
    Messages& messages_;
    StagedFile file_;
    // Last, so that it is stopped before what its call uses goes.
    std::unique_ptr<Watchdog> watchdog_;
};

} // namespace texelforge
