#pragma once
// The palettes and colormaps that ship with the core, in the folder RADIdu_RADIdu found beside the
// running program. They are part of the program, not user input: a missing bundle or a missing or
// malformed file stops the process with a message (through the fatal handler, which tests may replace
// with one that throws).

#include "RADIdu/Model/Colormap.h"
#include "RADIdu/Model/Palette.h"

#include <filesystem>
#include <optional>
#include <string>

namespace radidu::GameResources {

inline constexpr const char* bundleName = "RADIdu_RADIdu";

// Called with the message when a resource is missing; by default it prints the message and aborts. A
// handler that returns still ends in abort.
using FatalHandler = void (*)(const std::string& message);
// Installs a handler (null restores the default) and gives back the previous one.
FatalHandler setFatalHandler(FatalHandler handler);
[[noreturn]] void fatal(const std::string& message);

// The bundle folder for a program at `executable`: first in the program's resource folder
// (../share/texelforge), then beside the program. Nothing when neither holds it.
std::optional<std::filesystem::path> findBundle(const std::filesystem::path& executable);
// The bundle of the running program (found through /proc/self/exe); fatal when it has none.
std::filesystem::path bundleFolder();

// Games/<gameFolder>/palette.lmp of the bundle: exactly 768 bytes, else fatal with
// "<gameFolder> palette missing from RADIdu resources".
Palette loadPalette(const std::filesystem::path& bundle, const std::string& gameFolder);
// Games/<gameFolder>/colormap.lmp: 16384 or 16385 bytes (the last one ignored), else fatal with
// "<gameFolder> colormap missing from RADIdu resources".
Colormap loadColormap(const std::filesystem::path& bundle, const std::string& gameFolder);

} // namespace radidu::GameResources
