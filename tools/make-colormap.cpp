// Writes the colormaps shipped with the core from the palettes shipped beside them:
//   make-colormap Packages/RADIdu/Resources/Games
// reads Quake/palette.lmp and HexenII/palette.lmp there and writes colormap.lmp beside each.

#include "RADIdu/Games/ColormapGenerator.h"
#include "RADIdu/Model/Palette.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One game's folder under the given games folder, and the colour index its full-bright range
// starts at, passed on to makeColormap.
struct Game {
    const char* folder;
    // Quake keeps its last 32 colours at full brightness; Hexen II has no such range.
    std::optional<std::uint8_t> fullbrightStart;
};

// The games are handled in this order, so a failure on Quake stops the run before Hexen II is
// touched.
constexpr Game games[] = {{"Quake", std::uint8_t{224}}, {"HexenII", std::nullopt}};

std::vector<std::uint8_t> readPalette(const fs::path& path) {
    // The size is checked before anything is read; a missing file makes file_size throw, and main
    // reports that like any other error.
    const auto size = fs::file_size(path);
    if (size != static_cast<std::uintmax_t>(radidu::Palette::byteCount))
        throw std::runtime_error(path.string() + " is not 768 bytes");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

// Any existing colormap is truncated. Closing flushes before the state is checked, so a failed
// flush also throws.
void writeColormap(const fs::path& path, const radidu::Colormap& colormap) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto& table = colormap.table();
    out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    // A usage mistake exits with 2, kept apart from the 1 returned on a failed read or write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s GAMES_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        for (const Game& game : games) {
            const fs::path gameFolder = folder / game.folder;
            const auto palette = radidu::Palette::fromData(readPalette(gameFolder / "palette.lmp"));
            writeColormap(gameFolder / "colormap.lmp", radidu::makeColormap(palette, game.fullbrightStart));
            std::printf("wrote %s\n", (gameFolder / "colormap.lmp").c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-colormap: %s\n", error.what());
        return 1;
    }
    return 0;
}
