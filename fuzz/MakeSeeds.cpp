// Writes small valid files of each kind the fuzzers read, as their starting corpora:
//   make-seeds FOLDER  →  FOLDER/<FuzzTarget>/<seed>

#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RMFBuilder.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <filesystem>
#include <iostream>
#include <string>

using namespace radidu;
using namespace radidu::testing;

namespace {


// Turns text into its bytes unchanged, with no terminator.
std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

// Takes exactly one argument, the root folder; anything else prints the usage and returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Each seed goes to root/target/name, creating the target folder first, so each fuzzer's
    // corpus sits in its own folder.
    auto put = [&](const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(root / target);
        writeFile(root / target / name, bytes);
    };

    // A small picture lump: two 32-bit numbers, 4 and 2, then bytes of value 7 up to 16 bytes in
    // all, which is 8 bytes, one for each of 4 × 2 pixels.
    std::vector<std::uint8_t> picture;
    putU32(picture, 4);
    putU32(picture, 2);
    picture.resize(16, 7);
    // One WAD2 and one WAD3 file, each mixing mip textures with other lump types, so both flavours
    // start from varied entries.
    const auto wad2 = wadFile("WAD2", {rawEntry("WALL1", mipLump("WALL1", 16, 16), 0x44),
                                       rawEntry("+0LAVA", mipLump("+0LAVA", 32, 8, 3), 0x43),
                                       rawEntry("PIC", picture, 0x42), rawEntry("PALETTE", patternBytes(768), 0x40)});
    const auto wad3 = wadFile("WAD3", {rawEntry("{GRATE", wad3Lump("{GRATE", 16, 16), 0x43),
                                       rawEntry("FONT", patternBytes(40), 0x46), rawEntry("PIC", picture, 0x42)});
    // The three WAD fuzzers share the same two seed files.
    for (const auto* target : {"FuzzWAD", "FuzzWADDirectory", "FuzzFileDirectory"}) {
        put(target, "quake.wad", wad2);
        put(target, "halflife.wad", wad3);
    }
    // Bare lumps, without a container, for the mip texture fuzzer, one in each flavour.
    put("FuzzMipTexture", "wad2-lump", mipLump("BRICK", 16, 8));
    put("FuzzMipTexture", "wad3-lump", wad3Lump("BRICK", 8, 8));

    // Two MAP texts: one with a game comment and a wad key, the other with mapversion 220,
    // bracketed texture axes and a second entity.
    put("FuzzMAP", "standard.map",
        text("// Game: Quake\n{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad;textures.wad\"\n{\n"
             "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) WALL1 0 0 0 1 1\n}\n}\n"));
    put("FuzzMAP", "valve220.map",
        text("{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n{\n"
             "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) +0water [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1\n}\n}\n"
             "{\n\"classname\" \"func_door\"\n}\n"));
    // An RMF with solids at the top level, inside an entity and inside a group, plus worldspawn
    // keys.
    put("FuzzRMF", "solids.rmf",
        RMF::file({RMF::solidObject({RMF::face("CRATE01")}),
                   RMF::entityObject({RMF::solidObject({RMF::face("{GRATE")})}),
                   RMF::groupObject({RMF::solidObject({RMF::face("FLOOR")})})},
                  {{"classname", "worldspawn"}, {"skyname", "desert"}}));
    return 0;
}
