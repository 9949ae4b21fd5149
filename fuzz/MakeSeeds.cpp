// Writes small valid files of each kind the fuzzers read, as their starting corpora:
//   make-seeds FOLDER  →  FOLDER/<FuzzTarget>/<seed>

#include "BSPBuilder.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RMFBuilder.h"
#include "TempFolder.h"
#include "Transfer/LumpTransfer.h"
#include "WADFixtures.h"

#include <libheif/heif.h>

#include <filesystem>
#include <iostream>
#include <string>

using namespace radidu;
using namespace radidu::testing;

// Built with the fuzzers' sanitizers: the HEVC encoder keeps a little memory to the end, which is not ours
// to find.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {


std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// A small TGA picture of 4 × 3 pixels: the header, an identifier, a colour map when it is one, the pixels
// (run-length packets of two pixels each when `runs`), and, when asked, the version 2 footer.
std::vector<std::uint8_t> tga(std::uint8_t imageType, std::uint8_t depth, bool runs, bool footer,
                              std::uint8_t descriptor = 0) {
    const bool mapped = imageType == 1 || imageType == 9;
    std::vector<std::uint8_t> out = {2, static_cast<std::uint8_t>(mapped ? 1 : 0), imageType};
    radidu::testing::putU16(out, 0);                                          // first colour-map entry
    radidu::testing::putU16(out, static_cast<std::uint16_t>(mapped ? 4 : 0)); // entries
    out.push_back(mapped ? 24 : 0);                                           // entry size
    radidu::testing::putU16(out, 0);                                          // x origin
    radidu::testing::putU16(out, 0);                                          // y origin
    radidu::testing::putU16(out, 4);
    radidu::testing::putU16(out, 3);
    out.push_back(depth);
    out.push_back(descriptor);
    out.insert(out.end(), {'i', 'd'});
    if (mapped)
        for (int i = 0; i < 12; ++i)
            out.push_back(static_cast<std::uint8_t>(i * 20));
    const std::size_t pixelBytes = (depth + 7u) / 8u;
    for (std::size_t pixel = 0; pixel < 12; pixel += runs ? 2 : 1) {
        if (runs) out.push_back(pixel % 4 == 0 ? 0x81 : 0x01); // a run of two, or two raw pixels
        for (std::size_t n = 0; n < (runs && pixel % 4 != 0 ? 2u : 1u); ++n)
            for (std::size_t b = 0; b < pixelBytes; ++b)
                out.push_back(static_cast<std::uint8_t>(mapped ? pixel % 4 : pixel * 17 + b * 40 + n));
    }
    if (footer) {
        for (int i = 0; i < 8; ++i)
            out.push_back(0); // no extension area, no developer area
        const std::string signature = "TRUEVISION-XFILE.";
        out.insert(out.end(), signature.begin(), signature.end());
        out.push_back(0);
    }
    return out;
}

// A small HEIC picture made with libheif's own encoder; empty where it has none.
std::vector<std::uint8_t> heic() {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    std::vector<std::uint8_t> out;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok) {
        heif_image* image = nullptr;
        heif_image_create(32, 16, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image);
        heif_image_add_plane(image, heif_channel_interleaved, 32, 16, 8);
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32 * 4; ++x)
                plane[y * stride + x] = static_cast<std::uint8_t>(x * 2 + y * 8);
        heif_encoder_set_lossy_quality(encoder, 50);
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
            heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* target) {
                                   auto* bytes = static_cast<std::vector<std::uint8_t>*>(target);
                                   const auto* from = static_cast<const std::uint8_t*>(data);
                                   bytes->insert(bytes->end(), from, from + size);
                                   return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                               }};
            heif_context_write(context, &writer, &out);
        }
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return out;
}

std::vector<std::uint8_t> bytesOf(const QByteArray& data) {
    return {data.begin(), data.end()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    auto put = [&](const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(root / target);
        writeFile(root / target / name, bytes);
    };

    std::vector<std::uint8_t> picture;
    putU32(picture, 4);
    putU32(picture, 2);
    picture.resize(16, 7);
    const auto wad2 = wadFile("WAD2", {rawEntry("WALL1", mipLump("WALL1", 16, 16), 0x44),
                                       rawEntry("+0LAVA", mipLump("+0LAVA", 32, 8, 3), 0x43),
                                       rawEntry("PIC", picture, 0x42), rawEntry("PALETTE", patternBytes(768), 0x40)});
    const auto wad3 = wadFile("WAD3", {rawEntry("{GRATE", wad3Lump("{GRATE", 16, 16), 0x43),
                                       rawEntry("FONT", patternBytes(40), 0x46), rawEntry("PIC", picture, 0x42)});
    for (const auto* target : {"FuzzWAD", "FuzzWADDirectory", "FuzzFileDirectory"}) {
        put(target, "quake.wad", wad2);
        put(target, "halflife.wad", wad3);
    }
    put("FuzzMipTexture", "wad2-lump", mipLump("BRICK", 16, 8));
    put("FuzzMipTexture", "wad3-lump", wad3Lump("BRICK", 8, 8));

    put("FuzzMAP", "standard.map",
        text("// Game: Quake\n{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad;textures.wad\"\n{\n"
             "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) WALL1 0 0 0 1 1\n}\n}\n"));
    put("FuzzMAP", "valve220.map",
        text("{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n{\n"
             "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) +0water [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1\n}\n}\n"
             "{\n\"classname\" \"func_door\"\n}\n"));
    // A compiled map of each kind: a world that lists WADs, an embedded texture, one left to a WAD, an
    // empty slot, two faces and a model.
    for (const auto format : {MapTextures::Format::bsp29, MapTextures::Format::bsp2,
                              MapTextures::Format::bsp2Precursor, MapTextures::Format::bsp30}) {
        const bool halfLife = format == MapTextures::Format::bsp30;
        const auto embedded = halfLife ? wad3Lump("{fence", 16, 16) : mipLump("+0lava", 16, 16);
        const auto map = BSP::bspFile(
            format,
            {{MapTextures::entitiesLump,
              BSP::entities("{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad;textures.wad\"\n}\n"
                            "{\n\"classname\" \"light\"\n}\n")},
             {MapTextures::texturesLump, BSP::textureLump({BSP::to(0), BSP::to(1), BSP::raw(-1)},
                                                          {embedded, BSP::referencedTexture("wall")})},
             {MapTextures::facesLump,
              std::vector<std::uint8_t>(static_cast<std::size_t>(2 * MapTextures::faceRecordSize(format)),
                                        0)},
             {MapTextures::modelsLump, patternBytes(64)}});
        std::string name(MapTextures::rawValue(format));
        std::erase(name, ' ');
        put("FuzzBSP", name + ".bsp", map);
    }

    put("FuzzTGA", "truecolor.tga", tga(2, 24, false, false));
    put("FuzzTGA", "truecolor-alpha-runs-footer.tga", tga(10, 32, true, true, 0x28));
    put("FuzzTGA", "mapped.tga", tga(1, 8, false, false, 0x20));
    put("FuzzTGA", "grey-runs.tga", tga(11, 8, true, true));
    put("FuzzTGA", "rgb16.tga", tga(2, 16, false, true, 0x10));
    if (const auto picture = heic(); !picture.empty()) put("FuzzHEIF", "gradient.heic", picture);

    // The clipboard's records: a Quake texture, a Half-Life texture with its palette, and an opaque lump.
    const auto& formats = FormatRegistry::standard();
    const auto quakeLumps = formats.read(wad2).lumps;
    const auto halfLifeLumps = formats.read(wad3).lumps;
    std::vector<texelforge::LumpTransfer> records = {
        texelforge::LumpTransfer(quakeLumps.at(0), "quake", *formats.format("wad2")),
        texelforge::LumpTransfer(halfLifeLumps.at(0), "halflife", *formats.format("wad3")),
        texelforge::LumpTransfer(quakeLumps.at(2), "quake", *formats.format("wad2")),
    };
    put("FuzzClipboard", "records.cbor", bytesOf(texelforge::LumpTransfer::encode(records)));
    put("FuzzClipboard", "one-record.cbor",
        bytesOf(texelforge::LumpTransfer::encode(std::span(records).first(1))));

    put("FuzzRMF", "solids.rmf",
        RMF::file({RMF::solidObject({RMF::face("CRATE01")}),
                   RMF::entityObject({RMF::solidObject({RMF::face("{GRATE")})}),
                   RMF::groupObject({RMF::solidObject({RMF::face("FLOOR")})})},
                  {{"classname", "worldspawn"}, {"skyname", "desert"}}));
    return 0;
}
