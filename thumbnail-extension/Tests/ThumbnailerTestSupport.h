#pragma once
// Helpers of the thumbnailer's tests: running the command in the process and as a program, and saving
// produced thumbnails where people can look at them; the file-manager programs' shared helpers besides.

#include "Thumbnailer.h"

#include "ExtensionTestSupport.h"
#include "SharedData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace thumbnailertest {

using extensiontest::lineCount;
using extensiontest::loadPNG;
using extensiontest::namesIn;
using extensiontest::Outcome;
using extensiontest::texturesWAD;
using radidu::testing::readFile;
using radidu::testing::TempFolder;
using radidu::testing::writeFile;

inline Outcome runInProcess(const std::vector<std::string>& arguments,
                            const std::optional<texelforge::Thumbnailer::Deadline>& deadline = std::nullopt) {
    return extensiontest::inProcess(texelforge::Thumbnailer::run, arguments, deadline);
}

// The program itself with the given environment, as extensiontest::startProgram starts it; stdout and stderr
// go to files in `scratch`.
inline Outcome runProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::filesystem::path& scratch) {
    return extensiontest::asProgram(TEXELFORGE_THUMBNAILER, arguments, environment, scratch);
}

// A copy of a produced thumbnail in the build folder's screenshots/.
inline void keepScreenshot(const std::filesystem::path& png, const std::string& name) {
    std::error_code ignored;
    std::filesystem::copy_file(png, extensiontest::screenshotsFolder() / name,
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

} // namespace thumbnailertest
