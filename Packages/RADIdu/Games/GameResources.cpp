#include "RADIdu/Games/GameResources.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace radidu::GameResources {

namespace fs = std::filesystem;

namespace {

void printAndAbort(const std::string& message) {
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());
    std::abort();
}

std::atomic<FatalHandler> fatalHandler{&printAndAbort};

// The file's bytes when its size is one of the accepted ones; the size is checked before reading so a
// wrong file is never read whole.
std::optional<std::vector<std::uint8_t>> readResource(const fs::path& path, std::uintmax_t size,
                                                      std::uintmax_t alternativeSize) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t actual = fs::file_size(path, error);
    if (error || (actual != size && actual != alternativeSize)) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(actual));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    // The file may have grown since its size was taken; then it is not the resource we expect.
    if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;
    return bytes;
}

fs::path resourcePath(const fs::path& bundle, const std::string& gameFolder, const char* name) {
    return bundle / "Games" / gameFolder / (std::string(name) + ".lmp");
}

} // namespace

FatalHandler setFatalHandler(FatalHandler handler) {
    return fatalHandler.exchange(handler ? handler : &printAndAbort);
}

void fatal(const std::string& message) {
    fatalHandler.load()(message);
    std::abort();
}

std::optional<fs::path> findBundle(const fs::path& executable) {
    const fs::path folder = executable.parent_path();
    // The core is linked into each program, so the folder of the code's own binary is the program's.
    for (const fs::path& candidate :
         {folder / ".." / "share" / "texelforge" / bundleName, folder / bundleName}) {
        std::error_code error;
        if (fs::is_directory(candidate, error)) return candidate.lexically_normal();
    }
    return std::nullopt;
}

fs::path bundleFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const auto bundle = error ? std::nullopt : findBundle(executable);
    if (!bundle) fatal(std::string("unable to find bundle named ") + bundleName);
    return *bundle;
}

Palette loadPalette(const fs::path& bundle, const std::string& gameFolder) {
    const auto size = static_cast<std::uintmax_t>(Palette::byteCount);
    const auto bytes = readResource(resourcePath(bundle, gameFolder, "palette"), size, size);
    if (!bytes) fatal(gameFolder + " palette missing from RADIdu resources");
    return Palette::fromData(*bytes);
}

Colormap loadColormap(const fs::path& bundle, const std::string& gameFolder) {
    const auto size = static_cast<std::uintmax_t>(Colormap::tableSize);
    const auto bytes = readResource(resourcePath(bundle, gameFolder, "colormap"), size, size + 1);
    const auto colormap = bytes ? Colormap::fromData(*bytes) : std::nullopt;
    if (!colormap) fatal(gameFolder + " colormap missing from RADIdu resources");
    return *colormap;
}

} // namespace radidu::GameResources
