// The indices that conversion writes, pinned: hashes of the mip levels (and own palette) that a set of
// pictures of our own becomes, recorded from the converter before its speed work. Any change of a result,
// however small, changes a hash here. With TEXELFORGE_PRINT_CONVERSION_HASHES set, the tests print the
// hashes instead of checking them (for a new case only: a recorded hash never changes).

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/HexenIIProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/GameConversion.h"
#include "RADIdu/Imaging/TextureConverter.h"

#include "ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace radidu;

namespace {

// FNV-1a, 64 bits: stable across runs and platforms, unlike the process-seeded Hasher.
struct Fnv {
    // The FNV-1a 64-bit offset basis; the multiplier below is the matching prime.
    std::uint64_t state = 0xcbf29ce484222325ull;
    // Xor before multiply is the 1a order; swapping the two steps gives plain FNV-1 and different
    // hashes.
    void add(std::uint8_t byte) {
        state ^= byte;
        state *= 0x100000001b3ull;
    }
    // Feeds the eight bytes lowest first whatever the host byte order, so a size or length hashes
    // the same on every platform.
    void add(std::int64_t value) {
        for (int shift = 0; shift < 64; shift += 8)
            add(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> shift));
    }
    // The length goes in first, so the boundary between consecutive arrays counts: [1, 2] then [3]
    // hashes differently from [1] then [2, 3].
    void add(const std::vector<std::uint8_t>& bytes) {
        add(static_cast<std::int64_t>(bytes.size()));
        for (const std::uint8_t byte : bytes)
            add(byte);
    }
};

// Hashes each mip level's width, height and indices in level order, then the texture's own palette
// when it has one; an empty optional gives the bare offset basis. A change to any dimension or to
// a single index changes the result.
std::uint64_t hashOf(const std::optional<MipTexture>& texture) {
    Fnv hash;
    if (!texture) return hash.state;
    for (const IndexedImage& level : texture->mips) {
        hash.add(level.width());
        hash.add(level.height());
        hash.add(level.pixelArray().value());
    }
    // The palette goes in after every level, with its length, so a texture without one never
    // hashes like a texture whose palette is empty.
    if (texture->palette) hash.add(texture->palette->data());
    return hash.state;
}

// The photo-like picture of the tests at a size of its own (cropped from a square), with optional
// see-through parts: a clear left quarter and a band of partly clear pixels.
RGBAImage picture(std::int64_t width, std::int64_t height, unsigned seed, bool withAlpha) {
    // Cuts the top-left width × height window out of a square of the longer side, so the window
    // always fits whichever side is longer.
    const std::int64_t side = std::max(width, height);
    const RGBAImage square = radidu::testing::photoLike(side, seed);
    RGBAImage::Bytes bytes(static_cast<std::size_t>(width * height * 4));
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            // The source row stride is side and the target's is width, with 4 bytes per RGBA
            // pixel.
            const auto from = static_cast<std::size_t>((y * side + x) * 4);
            const auto to = static_cast<std::size_t>((y * width + x) * 4);
            for (std::size_t k = 0; k < 4; ++k)
                bytes[to + k] = square.pixels[from + k];
            if (!withAlpha) continue;
            // The left quarter becomes fully clear; elsewhere rows with y % 7 below 3 get alpha
            // from 40 to 239 by position, e.g. x = 20, y = 1 gives 40 + 751 % 200 = 191. Other
            // pixels keep the square's alpha.
            if (x < width / 4) bytes[to + 3] = 0;
            else if (y % 7 < 3) bytes[to + 3] = static_cast<std::uint8_t>(40 + (x * 37 + y * 11) % 200);
        }
    return RGBAImage(width, height, std::move(bytes));
}

// One pinned conversion: the source picture's size and whether it has see-through parts, the
// texture name, the import options, and the recorded hash.
struct Case {
    std::string label;
    std::string game;
    std::int64_t width, height;
    bool alpha;
    // Handed to convert as the texture's name; in the table, names beginning with { go with the
    // see-through cases and * with the liquid one.
    std::string name;
    DitherMethod dither;
    double strength;
    SizeMode mode;
    // Empty leaves the size limit unset; only the 300 × 300 case sets it, to 128.
    std::optional<std::int64_t> maxDimension;
    bool avoidFullbrights;
    // The hashOf value of the converted texture; rerunning with printing on is the way to get one
    // for a new case.
    std::uint64_t expected;
};

// Any name other than quake and hexen2, a misspelt one included, gives the Half-Life profile.
std::shared_ptr<const GameProfile> profileNamed(const std::string& game) {
    if (game == "quake") return std::make_shared<QuakeProfile>();
    if (game == "hexen2") return std::make_shared<HexenIIProfile>();
    return std::make_shared<HalfLifeProfile>();
}

using enum DitherMethod;
using enum SizeMode;

// clang-format off
const std::vector<Case> cases = {
    {"quake 64 none",              "quake",  64,  64,  false, "wall",   none,           1.0, scaleToNearest,     {},  true,  0x45c21654281c65feull},
    {"quake 64 fs half",           "quake",  64,  64,  false, "wall",   floydSteinberg, 0.5, scaleToNearest,     {},  true,  0xb8eba0dec619c457ull},
    {"quake 64 fs full",           "quake",  64,  64,  false, "wall",   floydSteinberg, 1.0, scaleToNearest,     {},  false, 0x7ca5122fde5b5c19ull},
    {"quake 64 ordered half",      "quake",  64,  64,  false, "wall",   ordered,        0.5, scaleToNearest,     {},  true,  0x3f185379ddf903b4ull},
    {"quake 64 ordered full",      "quake",  64,  64,  false, "wall",   ordered,        1.0, scaleToNearest,     {},  false, 0xb83895d67c3069f6ull},
    {"quake 256 none",             "quake",  256, 256, false, "metal",  none,           1.0, scaleToNearest,     {},  true,  0xf4b98dd884e33881ull},
    {"quake 256 fs",               "quake",  256, 256, false, "metal",  floydSteinberg, 0.5, scaleToNearest,     {},  true,  0xe9e6a35d0f18709aull},
    {"quake 256 ordered",          "quake",  256, 256, false, "metal",  ordered,        0.8, scaleToNearest,     {},  true,  0xc2489cabfbde0904ull},
    {"quake 200x90 resized none",  "quake",  200, 90,  false, "floor",  none,           1.0, scaleToNearest,     {},  true,  0x3e32f216eb0d5a3cull},
    {"quake 200x90 resized fs",    "quake",  200, 90,  false, "floor",  floydSteinberg, 0.5, scaleToNearest,     {},  true,  0x75ce43b28e14b497ull},
    {"quake 200x90 resized ord",   "quake",  200, 90,  false, "floor",  ordered,        1.0, scaleToNearest,     {},  true,  0xde57fe11e05fae98ull},
    {"quake 300 at 128 fs",        "quake",  300, 300, false, "floor",  floydSteinberg, 0.5, scaleToNearest,     128, true,  0x8e5e2a984743a2a9ull},
    {"quake 100x70 crop ordered",  "quake",  100, 70,  false, "floor",  ordered,        0.5, cropToMultiple, {},  true,  0x1db27ecfe2502db6ull},
    {"quake alpha wall fs",        "quake",  64,  48,  true,  "wall",   floydSteinberg, 0.5, scaleToNearest,     {},  true,  0x05b4fcbddc714490ull},
    {"quake see-through none",     "quake",  64,  64,  true,  "{grate", none,           1.0, scaleToNearest,     {},  true,  0xa102dcbecc52bcf7ull},
    {"quake see-through fs",       "quake",  64,  64,  true,  "{grate", floydSteinberg, 0.5, scaleToNearest,     {},  true,  0x545651b8eacb8756ull},
    {"quake see-through ordered",  "quake",  64,  64,  true,  "{grate", ordered,        1.0, scaleToNearest,     {},  true,  0x174fd40cad423054ull},
    {"quake see-through 256 ord",  "quake",  256, 256, true,  "{grate", ordered,        0.5, scaleToNearest,     {},  true,  0xc1175b4518c21226ull},
    {"quake liquid fs",            "quake",  64,  64,  false, "*lava1", floydSteinberg, 0.5, scaleToNearest,     {},  true,  0x6af84344268e8e1eull},
    {"hexen2 64 ordered",          "hexen2", 64,  64,  false, "wall",   ordered,        0.5, scaleToNearest,     {},  true,  0xc741720af03d193eull},
    {"halflife 64 none",           "halflife", 64, 64, false, "wall",   none,           1.0, scaleToNearest,     {},  true,  0x3ae6304923d9540aull},
    {"halflife 64 fs",             "halflife", 64, 64, false, "wall",   floydSteinberg, 0.5, scaleToNearest,     {},  true,  0x8b1fc82a07082775ull},
    {"halflife 64 ordered",        "halflife", 64, 64, false, "wall",   ordered,        1.0, scaleToNearest,     {},  true,  0xa26650cc6a0f3b42ull},
    {"halflife 256 fs",            "halflife", 256, 256, false, "wall", floydSteinberg, 1.0, scaleToNearest,     {},  true,  0x4d87e758d423bc0bull},
    {"halflife 120x72 resized",    "halflife", 120, 72, false, "wall",  ordered,        0.5, scaleToNearest,     {},  true,  0xdc43a3af89fa774dull},
    {"halflife see-through fs",    "halflife", 64, 64, true,  "{fence", floydSteinberg, 0.5, scaleToNearest,     {},  true,  0x3a5efb87c220a324ull},
    {"halflife see-through ord",   "halflife", 64, 64, true,  "{fence", ordered,        0.5, scaleToNearest,     {},  true,  0x92fcf271be5a1a52ull},
    {"halflife alpha wall none",   "halflife", 64, 48, true,  "wall",   none,           1.0, scaleToNearest,     {},  true,  0x496180e075fc2770ull},
    // Large enough for level 0 to be quantised beside the other levels.
    {"quake 512 fs",               "quake",  512, 512, false, "wall",   floydSteinberg, 0.5, scaleToNearest,     {},  true,  0x3f49992888fb5217ull},
    {"quake 512 see-through ord",  "quake",  512, 512, true,  "{grate", ordered,        0.5, scaleToNearest,     {},  true,  0xeace750098fe30fcull},
    {"quake 512 none",             "quake",  512, 512, false, "wall",   none,           1.0, scaleToNearest,     {},  true,  0xf38aaecc8992b743ull},
};
// clang-format on

bool printing() {
    // Only presence is tested; any value, even an empty one, switches to printing.
    return std::getenv("TEXELFORGE_PRINT_CONVERSION_HASHES") != nullptr;
}

} // namespace

TEST(ConversionFixture, IndicesEqualTheRecordedOnes) {
    // On one processor, every loop inline, and on four, with the large pictures' levels beside each other
    // and their rows in segments, whatever the machine's load.
    for (const std::size_t width : {std::size_t{4}, std::size_t{1}}) {
        const FixedParallelWidth fixed(width);
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const Case& c = cases[n];
            SCOPED_TRACE(c.label + " on " + std::to_string(width));
            ImportOptions options;
            options.sizeMode = c.mode;
            options.maxDimension = c.maxDimension;
            options.dither = c.dither;
            options.ditherStrength = c.strength;
            options.avoidFullbrights = c.avoidFullbrights;
            // A converter per case, from that case's game profile only.
            const TextureConverter converter(profileNamed(c.game));
            const auto texture = converter.convert(
                picture(c.width, c.height, static_cast<unsigned>(11 + n), c.alpha), c.name, options);
            ASSERT_TRUE(texture.has_value());
            const std::uint64_t hash = hashOf(texture);
            // While printing, nothing is checked, so a run with the variable set passes whatever
            // the results.
            if (printing())
                std::printf("%-28s 0x%016llxull\n", c.label.c_str(), static_cast<unsigned long long>(hash));
            else
                EXPECT_EQ(hash, c.expected);
        }
    }
}

// Game conversion matches whole palettes through the quantizer: pinned the same way, both directions.
TEST(ConversionFixture, GameConversionIndicesEqualTheRecordedOnes) {
    const auto quake = profileNamed("quake");
    const auto hexen = profileNamed("hexen2");
    const auto halfLife = profileNamed("halflife");
    ImportOptions options;
    options.dither = DitherMethod::floydSteinberg;
    std::vector<Lump> quakeLumps, halfLifeLumps;
    // Only {grate is given see-through parts; the other names are hashed from fully opaque
    // pictures.
    const std::vector<std::string> names = {"wall", "*water", "sky1", "{grate", "+0button"};
    for (std::size_t n = 0; n < names.size(); ++n) {
        // Seeds from 90 keep these pictures apart from the first test's, which run from 11 to 41.
        const auto image = picture(64, 64, static_cast<unsigned>(90 + n), names[n] == "{grate");
        // Each picture is converted once for Quake and once for Half-Life, so each run starts from
        // indices of its own source game.
        quakeLumps.emplace_back(names[n], *TextureConverter(quake).convert(image, names[n], options));
        halfLifeLumps.emplace_back(names[n], *TextureConverter(halfLife).convert(image, names[n], options));
    }
    struct Run {
        std::string label;
        std::shared_ptr<const GameProfile> from, to;
        const std::vector<Lump>* lumps;
        std::uint64_t expected;
    };
    // Quake and Half-Life each serve as source and target, so both directions of conversion are
    // pinned.
    const std::vector<Run> runs = {
        {"quake to hexen2", quake, hexen, &quakeLumps, 0x4f7559e186e223acull},
        {"quake to halflife", quake, halfLife, &quakeLumps, 0x42eaaf011eeb5164ull},
        {"halflife to quake", halfLife, quake, &halfLifeLumps, 0x9a96e7d9ecb2223full},
        {"halflife to hexen2", halfLife, hexen, &halfLifeLumps, 0x4ae343a71f039ed3ull},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.label);
        const auto converted = GameConversion(run.from, run.to).convert(*run.lumps);
        // Every lump must convert; an unconverted one would also be missing from the hash below.
        EXPECT_TRUE(converted.unconverted.empty());
        Fnv hash;
        // Each lump's hash goes in as eight bytes in output order, so both the content and the
        // order of the converted lumps count.
        for (const Lump& lump : converted.lumps)
            hash.add(static_cast<std::int64_t>(hashOf(*lump.mipTexture())));
        if (printing()) std::printf("%-28s 0x%016llxull\n", run.label.c_str(), static_cast<unsigned long long>(hash.state));
        else EXPECT_EQ(hash.state, run.expected);
    }
}
