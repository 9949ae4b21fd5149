#include "RADIdu/Games/ColormapGenerator.h"
#include "SharedData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

using namespace radidu;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The resources copied beside the test binary, as the programs find theirs.
fs::path shippedGames() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "RADIdu_RADIdu" / "Games";
}

Palette paletteOf(std::initializer_list<RGB8> first) {
    Palette::Colors colors{};
    std::copy(first.begin(), first.end(), colors.begin());
    // Fill the rest with far away reds so they never win a match.
    for (std::size_t i = first.size(); i < colors.size(); ++i)
        colors[i] = RGB8{255, 0, 0};
    return Palette(colors);
}

} // namespace

TEST(ColormapGenerator, ShippedColormapsAreWhatTheGeneratorMakes) {
    struct Game {
        const char* folder;
        std::optional<std::uint8_t> fullbrightStart;
    };
    for (const Game& game : {Game{"Quake", std::uint8_t{224}}, Game{"HexenII", std::nullopt}}) {
        const fs::path folder = shippedGames() / game.folder;
        const Bytes shipped = readFile(folder / "colormap.lmp");
        ASSERT_EQ(shipped.size(), 16384u) << folder;
        const Colormap made =
            makeColormap(Palette::fromData(readFile(folder / "palette.lmp")), game.fullbrightStart);
        EXPECT_TRUE(std::equal(shipped.begin(), shipped.end(), made.table().begin())) << game.folder;
    }
}

TEST(ColormapGenerator, LevelsScaleAndMatchOnlyBelowTheFullbrightStart) {
    // Index 1 repeats index 0 (ties go to 0); index 3 is a bright grey that only a non-fullbright match
    // may use.
    const Palette palette = paletteOf({{0, 0, 0}, {0, 0, 0}, {100, 100, 100}, {197, 197, 197}, {60, 60, 60}});
    struct Case {
        std::optional<std::uint8_t> fullbrightStart;
        std::uint8_t colour;
        std::int64_t level;
        std::uint8_t expected;
    };
    for (const Case& c : {
             Case{std::nullopt, 1, 0, 0},     // ties to the lower index
             Case{std::nullopt, 2, 31, 2},    // (100 * 32 + 16) >> 5 = 100
             Case{std::nullopt, 2, 0, 3},     // (100 * 63 + 16) >> 5 = 197
             Case{std::uint8_t{3}, 2, 0, 2},  // 3 and above are fullbright: not matched
             Case{std::uint8_t{3}, 3, 63, 3}, // and map to themselves even in the dark
             Case{std::uint8_t{3}, 4, 40, 4 /* fullbright too */},
             Case{std::nullopt, 2, 63, 0},    // (100 * 0 + 16) >> 5 = 0
             Case{std::nullopt, 3, 0, 3},     // min(255, (197 * 63 + 16) >> 5) = 255: nearest is itself
             Case{std::uint8_t{0}, 2, 10, 2}, // everything fullbright
         }) {
        const Colormap colormap = makeColormap(palette, c.fullbrightStart);
        EXPECT_EQ(colormap.index(c.colour, c.level), c.expected)
            << "colour " << int(c.colour) << " level " << c.level << " start "
            << (c.fullbrightStart ? int(*c.fullbrightStart) : -1);
    }
}

TEST(ColormapGenerator, QuakeColormapMostlyAgreesWithLibreQuakes) {
    SKIP_WITHOUT_SHARED_DATA("palettes");
    const Bytes theirs = readFile(radidu::testing::sharedData("palettes/quake_colormap_librequake.lmp"));
    ASSERT_GE(theirs.size(), 16384u);
    const Colormap ours = makeColormap(Palette::fromData(readFile(shippedGames() / "Quake" / "palette.lmp")),
                                       std::uint8_t{224});
    std::size_t agreeing = 0;
    for (std::size_t i = 0; i < 16384; ++i)
        agreeing += ours.table()[i] == theirs[i];
    // Different tools round differently; most entries, and all fullbright ones, still match.
    EXPECT_GE(agreeing * 100, 16384u * 93) << agreeing << " of 16384 agree";
}
