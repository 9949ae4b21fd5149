/*
 * Builds inputs for the sheet tests: mip textures whose pixels come from a callback, a
 * three-colour palette, whole-file and contact-sheet contents for a game, a screen style, and
 * contents read from WAD files under a shared data folder. The game name picks the container:
 * halflife uses wad3, any other name wad2, and both content builders report a file size of 12,345.
 * realWAD returns nothing when the file can't be opened, so a test can skip; everyTexture reuses a
 * whole-file content's directory, name, size, profile and format to build a contact sheet of all
 * its entries.
 */
#pragma once
// Textures with patterns, contents and real WADs for the sheet and contact-sheet tests.

#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Text/SystemFont.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include "TileFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

namespace sheetfixtures {

using namespace tilefixtures;

// Every level made by index(x, y, width, height) of that level.
inline radidu::MipTexture
patterned(std::int64_t width, std::int64_t height,
          const std::function<std::uint8_t(std::int64_t, std::int64_t, std::int64_t, std::int64_t)>& index,
          std::optional<radidu::Palette> palette = std::nullopt) {
    // Always four levels, each halving by integer shift and never below 1: 24×8 gives 24×8, 12×4,
    // 6×2, 3×1.
    std::vector<radidu::IndexedImage> mips;
    for (int level = 0; level < 4; ++level) {
        const std::int64_t w = std::max<std::int64_t>(width >> level, 1);
        const std::int64_t h = std::max<std::int64_t>(height >> level, 1);
        std::vector<std::uint8_t> pixels;
        for (std::int64_t y = 0; y < h; ++y)
            for (std::int64_t x = 0; x < w; ++x)
                pixels.push_back(index(x, y, w, h));
        mips.emplace_back(w, h, std::move(pixels));
    }
    return radidu::MipTexture(std::move(mips), std::move(palette));
}

// Colour 0 red, 1 blue, 2 green, the rest black.
inline radidu::Palette primaries() {
    // Value-initialised, so every colour not set below is black.
    radidu::Palette::Colors colors{};
    colors[0] = radidu::RGB8{255, 0, 0};
    colors[1] = radidu::RGB8{0, 0, 255};
    colors[2] = radidu::RGB8{0, 255, 0};
    return radidu::Palette(colors);
}

inline texelforgekit::SheetContent::FormatPointer format(const std::string& id) {
    return radidu::FormatRegistry::standard().format(id);
}

inline texelforgekit::SheetContent wholeFile(const std::vector<radidu::Lump>& lumps,
                                             const std::string& game = "quake",
                                             const std::string& fileName = "start.wad") {
    const std::string formatID = game == "halflife" ? "wad3" : "wad2";
    return texelforgekit::SheetContent(directory(lumps, formatID, game), fileName, 12'345, profile(game),
                                       format(formatID));
}

inline texelforgekit::SheetContent contactSheet(const std::vector<radidu::Lump>& lumps,
                                                const std::string& game = "quake",
                                                const std::string& fileName = "start.wad") {
    const std::string formatID = game == "halflife" ? "wad3" : "wad2";
    // Chooses every lump, in the given order.
    std::vector<radidu::UUID> ids;
    for (const auto& lump : lumps)
        ids.push_back(lump.id());
    return texelforgekit::SheetContent::contactSheet(directory(lumps, formatID, game), ids, fileName, 12'345,
                                                     profile(game), format(formatID));
}

inline texelforgekit::TileStyle screenStyle(bool dark = false) {
    using texelforgekit::SystemFont;
    return texelforgekit::TileStyle(dark, SystemFont::monospaced(11), SystemFont::regular(10),
                                    SystemFont::emphasized(13));
}

// Beside the project, or where the environment's TEXELFORGE_SHARED_DATA says (a worktree elsewhere).
inline std::filesystem::path sharedData(const std::string& sub) {
    // An unset or empty variable falls back to the path fixed at build time.
    const char* elsewhere = std::getenv("TEXELFORGE_SHARED_DATA");
    return std::filesystem::path(elsewhere && *elsewhere ? elsewhere : TEXELFORGE_SHARED_DATA) / sub;
}

// The whole-file content of a real WAD, or none when the shared data is absent.
inline std::optional<texelforgekit::SheetContent> realWAD(const std::string& relativePath) {
    const auto path = sharedData(relativePath);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The size is the number of bytes read, not a fixed value.
    const auto size = static_cast<std::int64_t>(bytes.size());
    const auto& registry = radidu::FormatRegistry::standard();
    radidu::TextureDirectory dir = registry.readDirectory(std::move(bytes));
    // The profile is resolved from the game id the read directory reports.
    const auto game = radidu::GameProfileRegistry::standard().resolve(dir.gameProfileID);
    auto containerFormat = registry.format(dir.formatID);
    // The name is only the path's last component.
    return texelforgekit::SheetContent(std::move(dir), path.filename().string(), size, game, containerFormat);
}

// The contact sheet of every texture of a whole-file content, in the file's order.
inline texelforgekit::SheetContent everyTexture(const texelforgekit::SheetContent& file) {
    std::vector<radidu::UUID> ids;
    for (const auto& entry : file.directory().entries)
        ids.push_back(entry.id());
    return texelforgekit::SheetContent::contactSheet(file.directory(), ids, file.fileName(), file.fileSize(),
                                                     file.profilePointer(), file.formatPointer());
}

} // namespace sheetfixtures
