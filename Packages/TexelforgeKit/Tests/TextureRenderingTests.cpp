/*
 * Tests how TextureRendering turns indexed mip levels into colours for a game profile. Palettes
 * are passed through, lit, then corrected by display gamma, with a further texture gamma only for
 * lit own palettes that are not Quake's. One index becomes see-through for transparent kinds, and
 * decal WADs paint every pixel in one colour with the index as opacity. Other tests cover choosing
 * a mip level, half offsets for scrolling skies and the JSON form of Lighting. The helpers build
 * one-row or multi-level textures and a palette in which every index has its own colour, so each
 * expected value can be traced back to one index.
 */
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace texelforgekit;
using radidu::IndexedImage;
using radidu::MipTexture;
using radidu::Palette;
using radidu::RGB8;
using radidu::RGBAImage;
using radidu::SurfaceKind;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixel = std::array<std::uint8_t, 4>;

// Looks the id up in the standard registry. The tests use "quake", which has a colormap and
// glowing indices, and "halflife", which has neither.
TextureRendering::ProfilePointer profile(const std::string& id) {
    return radidu::GameProfileRegistry::standard().profile(id);
}

Pixel pixelAt(const RGBAImage& image, std::int64_t x, std::int64_t y) {
    // Pixels are row-major with four bytes each, so (1, 0) in a 2 × 1 image starts at byte 4.
    // Nothing checks the coordinates, so callers must stay inside the image.
    const auto at = static_cast<std::size_t>(4 * (y * image.width + x));
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// A one-row level holding the given indices.
MipTexture row(const Bytes& indices, std::optional<Palette> palette = std::nullopt) {
    // The width is the index count and the height is 1. Leaving the palette out gives a texture
    // that relies on the game's palette, as Quake textures do.
    return MipTexture({IndexedImage(static_cast<std::int64_t>(indices.size()), 1, indices)},
                      std::move(palette));
}

// Levels of side, side / 2, … (count of them), each filled with its level number.
MipTexture levels(std::int64_t side, int count) {
    std::vector<IndexedImage> mips;
    for (int level = 0; level < count; ++level) {
        // For levels(64, 4) this gives sides 64, 32, 16 and 8. Filling level n with index n lets a
        // test tell which level was rendered, by its width or by its content.
        const std::int64_t s = side >> level;
        mips.emplace_back(s, s, Bytes(static_cast<std::size_t>(s * s), static_cast<std::uint8_t>(level)));
    }
    return MipTexture(std::move(mips));
}

Palette::Colors distinctColors() {
    Palette::Colors colors;
    // Index i gets red i, green 255 − i and blue 7i mod 256, so index 3 is {3, 252, 21} and index
    // 200 is {200, 55, 120}. These are the inputs behind the worked numbers in the lighting tests.
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>((i * 7) % 256)};
    return colors;
}

RGB8 scaled(RGB8 c, double factor) {
    // Builds expected colours with the library's own per-channel rounding, which the smooth-light
    // expectations below rely on.
    return {scaledChannel(factor, c.r), scaledChannel(factor, c.g), scaledChannel(factor, c.b)};
}

} // namespace

TEST(TextureRendering, GammaTableWorkedValues) {
    // Power 1 must give the identity table. The other cases pin points of the curve, including
    // that power 0.5 lifts index 0 to 11 while 255 stays 255 for both powers.
    const auto identity = TextureRendering::gammaTable(1.0);
    for (std::size_t i = 0; i < identity.size(); ++i)
        EXPECT_EQ(identity[i], i);

    struct Case {
        double power;
        std::size_t index;
        int value;
    };
    const Case cases[] = {{2.0, 0, 0},  {2.0, 128, 65},  {2.0, 255, 255}, {0.5, 0, 11},
                          {0.5, 1, 20}, {0.5, 128, 181}, {0.5, 255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureRendering::gammaTable(c.power)[c.index], c.value) << c.power << " " << c.index;
}

TEST(TextureRendering, WithoutGammaOrLightThePaletteIsPassedThrough) {
    // A Quake renderer built from only a profile hands back the profile's palette unchanged.
    const TextureRendering quake(profile("quake"));
    EXPECT_EQ(quake.palette(row({1}), SurfaceKind::solid), quake.profile().palette());

    // A palette still in the file stays there, unread.
    Bytes bytes(768);
    // 768 bytes are 256 RGB triples. i * 5 wraps in a byte, which only needs to give non-uniform
    // content.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 5);
    // stored wraps a slice of file bytes. The assertions check that the result still refers to
    // that same slice rather than to copied colours.
    const Palette stored = Palette::stored(radidu::FileSlice(bytes));
    const TextureRendering halfLife(profile("halflife"));
    const Palette shown = halfLife.palette(row({1}, stored), SurfaceKind::solid);
    // Stops the test before a null slice would be dereferenced on the next line.
    ASSERT_NE(shown.storedSlice(), nullptr);
    EXPECT_TRUE(shown.storedSlice()->provablyEqual(*stored.storedSlice()));
}

TEST(TextureRendering, DisplayGammaComesAfterLight) {
    const auto game = profile("quake");
    const auto base = game->palette().colors();
    const auto table = TextureRendering::gammaTable(2.0);

    const auto gammaOnly = TextureRendering(game, 2.0).palette(row({0}), SurfaceKind::solid).colors();
    const auto litThenGamma = TextureRendering(game, 2.0, Lighting{Lighting::Look::modern, 0.5})
                                  .palette(row({0}), SurfaceKind::solid)
                                  .colors();
    // Expected values apply light first and then the gamma table to the lit channels. Indices 0,
    // 17, 200 and 240 cover both darkened indices and the glowing range from 224 that light leaves
    // alone.
    const std::size_t indices[] = {0, 17, 200, 240};
    for (const std::size_t i : indices) {
        EXPECT_EQ(gammaOnly[i], (RGB8{table[base[i].r], table[base[i].g], table[base[i].b]})) << i;
        const RGB8 lit = i >= 224 ? base[i] : scaled(base[i], 0.5);
        EXPECT_EQ(litThenGamma[i], (RGB8{table[lit.r], table[lit.g], table[lit.b]})) << i;
    }
}

TEST(TextureRendering, TextureGammaOnlyForLitOwnPalettesThatAreNotQuakes) {
    const auto halfLife = profile("halflife");
    const auto ownColors = distinctColors();
    const auto texture = row({0}, Palette(ownColors));
    const auto table = TextureRendering::gammaTable(0.8);
    const RGB8 expected{table[ownColors[9].r], table[ownColors[9].g], table[ownColors[9].b]};

    // A lit view of a solid Half-Life texture gives its own palette a texture gamma of 0.8,
    // applied through gammaTable(0.8) to each channel. Index 9 is checked because distinctColors
    // makes it unique.
    const TextureRendering lit(halfLife, 1.0, Lighting::standard);
    EXPECT_EQ(lit.textureGamma(texture, SurfaceKind::solid), 0.8);
    EXPECT_EQ(lit.palette(texture, SurfaceKind::solid).colors()[9], expected);
    // See-through textures, unlit views and textures converted from Quake go without it.
    EXPECT_EQ(lit.textureGamma(texture, SurfaceKind::transparent), std::nullopt);
    EXPECT_EQ(lit.palette(texture, SurfaceKind::transparent).colors()[9], ownColors[9]);
    EXPECT_EQ(TextureRendering(halfLife).palette(texture, SurfaceKind::solid).colors()[9], ownColors[9]);
    const auto quakeColors = profile("quake")->palette().colors();
    // An own palette equal to Quake's counts as a texture converted from Quake. It keeps its
    // colours even though it is stored with the texture.
    EXPECT_EQ(lit.palette(row({0}, Palette(quakeColors)), SurfaceKind::solid).colors()[9], quakeColors[9]);
    // Quake textures have no own palette.
    EXPECT_EQ(TextureRendering(profile("quake"), 1.0, Lighting::standard)
                  .textureGamma(row({0}), SurfaceKind::solid),
              std::nullopt);
}

TEST(Lighting, LitColoursInBothLooks) {
    const auto quake = profile("quake");
    const auto halfLife = profile("halflife");
    const auto colors = distinctColors();
    // The Quake profile has a colormap. The software expectations read it directly rather than
    // going through Lighting.
    const auto colormap = *quake->colormap();
    using Look = Lighting::Look;

    // Liquids, skies and normal light keep their colours, in either look.
    for (const Look look : Lighting::allLooks) {
        // The last argument of lit is true where the texture carries its own palette. With it set,
        // software light falls back to smooth light, as checked further down.
        EXPECT_EQ((Lighting{look, 0.3}.lit(colors, *quake, SurfaceKind::liquid, false)), colors);
        EXPECT_EQ((Lighting{look, 0.3}.lit(colors, *quake, SurfaceKind::sky, false)), colors);
        EXPECT_EQ((Lighting{look, 1.0}.lit(colors, *quake, SurfaceKind::solid, false)), colors);
    }

    // Software: each index through the colormap's level for the light (0.5 is level 48).
    const auto software = Lighting{Look::software, 0.5}.lit(colors, *quake, SurfaceKind::solid, false);
    // Each index maps through the colormap and back into the same palette, so the expected colour
    // is colors[colormap.index(i, 48)].
    for (std::size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(software[i], colors[colormap.index(static_cast<std::uint8_t>(i), 48)]) << i;

    // Smooth: channels times the light, halves away from zero, at most 255; glowing indices stay.
    const auto modern = Lighting{Look::modern, 0.5}.lit(colors, *quake, SurfaceKind::solid, false);
    EXPECT_EQ(modern[3], (RGB8{2, 126, 11})); // 1.5, 126, 10.5
    EXPECT_EQ(modern[224], colors[224]);
    // Light 0 blacks out indices 0 to 223, sampled at 100 and 223, and leaves 224 to 255
    // untouched.
    const auto dark = Lighting{Look::modern, 0.0}.lit(colors, *quake, SurfaceKind::solid, false);
    EXPECT_EQ(dark[100], (RGB8{0, 0, 0}));
    EXPECT_EQ(dark[223], (RGB8{0, 0, 0}));
    for (std::size_t i = 224; i < 256; ++i)
        EXPECT_EQ(dark[i], colors[i]) << i;
    const auto bright = Lighting{Look::modern, 2.0}.lit(colors, *quake, SurfaceKind::solid, false);
    // Doubling index 200 overflows only in red, which clamps to 255.
    EXPECT_EQ(bright[200], (RGB8{255, 110, 240})); // 400, 110, 240
    // The see-through index does not glow, so it darkens like any other.
    EXPECT_EQ((Lighting{Look::modern, 0.0}.lit(colors, *quake, SurfaceKind::transparent, false)[255]),
              (RGB8{0, 0, 0}));
    // A stored light below 0 darkens to black rather than wrapping.
    EXPECT_EQ((Lighting{Look::modern, -1.0}.lit(colors, *quake, SurfaceKind::solid, false)[200]),
              (RGB8{0, 0, 0}));

    // Software light on a texture with its own palette, or in a game without a colormap, is smooth light.
    EXPECT_EQ((Lighting{Look::software, 0.5}.lit(colors, *quake, SurfaceKind::solid, true)), modern);
    const auto halfLifeSoftware =
        Lighting{Look::software, 0.5}.lit(colors, *halfLife, SurfaceKind::solid, true);
    // Half-Life has no colormap, so its software look must match its modern look exactly.
    EXPECT_EQ(halfLifeSoftware,
              (Lighting{Look::modern, 0.5}.lit(colors, *halfLife, SurfaceKind::solid, true)));
    EXPECT_EQ(halfLifeSoftware[240], scaled(colors[240], 0.5)); // Half-Life has no glowing indices
}

TEST(TextureRendering, SoftwareLightFollowsTheColormap) {
    const auto quake = profile("quake");
    const TextureRendering rendering(quake, 1.0, Lighting{Lighting::Look::software, 0.5});
    // Under software light both index 5 and index 230 go through colormap level 48, although 230
    // lies in the range that smooth light leaves alone. Solid pixels keep alpha 255.
    const auto pixels = rendering.rgba(row({5, 230}), SurfaceKind::solid, 0);
    const auto base = quake->palette().colors();
    const auto colormap = *quake->colormap();
    for (std::int64_t x = 0; x < 2; ++x) {
        const std::uint8_t index = x == 0 ? 5 : 230;
        const RGB8 c = base[colormap.index(index, 48)];
        EXPECT_EQ(pixelAt(pixels, x, 0), (Pixel{c.r, c.g, c.b, 255})) << x;
    }
}

TEST(TextureRendering, DarkenedPaletteKeepsGlowingColours) {
    const auto quake = profile("quake");
    const TextureRendering rendering(quake);
    const auto base = quake->palette().colors();
    // darkenedPalette scales by 0.25 like smooth light and keeps glowing index 250. image with the
    // same factor draws pixel (0, 0), which is index 40, in the darkened colour.
    const auto darkened = rendering.darkenedPalette(row({0}), SurfaceKind::solid, 0.25).colors();
    EXPECT_EQ(darkened[40], scaled(base[40], 0.25));
    EXPECT_EQ(darkened[250], base[250]);
    const auto image = rendering.image(row({40, 250}), SurfaceKind::solid, 0, 0.25);
    ASSERT_TRUE(image);
    const QColor dim = image->pixelColor(0, 0);
    EXPECT_EQ((RGB8{static_cast<std::uint8_t>(dim.red()), static_cast<std::uint8_t>(dim.green()),
                    static_cast<std::uint8_t>(dim.blue())}),
              darkened[40]);
}

TEST(TextureRendering, SeeThroughIndexOnlyForTransparentKinds) {
    const TextureRendering quake(profile("quake"));
    const auto texture = row({255, 7});
    // Index 255 is see-through only for the transparent kind. There pixel 0 (index 255) gets alpha
    // 0, while pixel 1 (index 7) and every solid pixel keep 255.
    EXPECT_EQ(quake.transparentIndices(SurfaceKind::transparent), (std::set<std::uint8_t>{255}));
    EXPECT_TRUE(quake.transparentIndices(SurfaceKind::solid).empty());
    EXPECT_EQ(pixelAt(quake.rgba(texture, SurfaceKind::transparent, 0), 0, 0)[3], 0);
    EXPECT_EQ(pixelAt(quake.rgba(texture, SurfaceKind::transparent, 0), 1, 0)[3], 255);
    EXPECT_EQ(pixelAt(quake.rgba(texture, SurfaceKind::solid, 0), 0, 0)[3], 255);
}

TEST(TextureRendering, DecalsInTheDecalWADShowTheirColourWithIndexOpacity) {
    Palette::Colors colors = distinctColors();
    // Index 255 gets a distinct colour because the decal colour is read from that index.
    colors[255] = {200, 30, 40};
    const auto texture = row({0, 128, 255}, Palette(colors));

    // The WAD name passed in marks the renderer as the decal WAD's. Every pixel then takes index
    // 255's colour, and the index itself (0, 128 or 255) becomes its alpha.
    const TextureRendering decals(profile("halflife"), 1.0, std::nullopt, std::string("Decals.WAD"));
    ASSERT_TRUE(decals.isDecalWAD());
    EXPECT_EQ(decals.decalColor(texture, SurfaceKind::transparent), (RGB8{200, 30, 40}));
    ASSERT_TRUE(decals.alpha(texture, SurfaceKind::transparent));
    const auto pixels = decals.rgba(texture, SurfaceKind::transparent, 0);
    EXPECT_EQ(pixelAt(pixels, 0, 0), (Pixel{200, 30, 40, 0}));
    EXPECT_EQ(pixelAt(pixels, 1, 0), (Pixel{200, 30, 40, 128}));
    EXPECT_EQ(pixelAt(pixels, 2, 0), (Pixel{200, 30, 40, 255}));
    // The image carries the opacity premultiplied.
    const auto image = decals.image(texture, SurfaceKind::transparent, 0);
    ASSERT_TRUE(image);
    // Premultiplying scales the colour channels, not the alpha, so the stored alpha stays at the
    // index value 128.
    EXPECT_EQ(qAlpha(image->pixel(1, 0)), 128);

    // Elsewhere the same texture is an ordinary see-through texture in its own colours.
    const TextureRendering elsewhere(profile("halflife"), 1.0, std::nullopt, std::string("liquids.wad"));
    EXPECT_FALSE(elsewhere.isDecalWAD());
    EXPECT_EQ(elsewhere.alpha(texture, SurfaceKind::transparent), std::nullopt);
    const auto plain = elsewhere.rgba(texture, SurfaceKind::transparent, 0);
    EXPECT_EQ(pixelAt(plain, 1, 0), (Pixel{colors[128].r, colors[128].g, colors[128].b, 255}));
    EXPECT_EQ(pixelAt(plain, 2, 0)[3], 0);
    // A copy with other gamma and light is still the decal WAD's.
    EXPECT_TRUE(decals.with(1.5, Lighting::standard).isDecalWAD());
}

TEST(TextureRendering, LevelsAreClampedAndChosenBySize) {
    const TextureRendering quake(profile("quake"));
    const auto texture = levels(64, 4);
    // Out-of-range requests clamp: 7 gives the last level, 8 wide, and −1 gives level 0.
    EXPECT_EQ(quake.rgba(texture, SurfaceKind::solid, 7).width, 8);
    EXPECT_EQ(quake.rgba(texture, SurfaceKind::solid, -1).width, 64);

    struct Case {
        std::int64_t minimumPixels;
        double tolerance;
        std::int64_t level;
    };
    // The cases fit the deepest level whose side reaches minimumPixels × tolerance, else level 0.
    // 35 × 0.9 = 31.5 fits level 1's 32, 36 × 0.9 = 32.4 does not, and 100 exceeds every side.
    const Case cases[] = {{32, 1.0, 1}, {16, 1.0, 2}, {100, 1.0, 0}, {1, 1.0, 3}, {35, 0.9, 1}, {36, 0.9, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureRendering::level(texture, c.minimumPixels, c.tolerance), c.level) << c.minimumPixels;
    // A single-level texture yields level 0 even for a minimum of 1.
    EXPECT_EQ(TextureRendering::level(levels(64, 1), 1, 1.0), 0);
    // Levels of a see-through texture would blur its clear index: always level 0.
    EXPECT_EQ(quake.previewLevel(texture, SurfaceKind::solid, 16, 1.0), 2);
    EXPECT_EQ(quake.previewLevel(texture, SurfaceKind::transparent, 16, 1.0), 0);
}

TEST(TextureRendering, EmptyLevelsGiveNoImage) {
    const TextureRendering quake(profile("quake"));
    // A 0 × 0 level gives no QImage from either image path and a default RGBAImage from rgba.
    const MipTexture empty({IndexedImage(0, 0, Bytes{})});
    EXPECT_FALSE(quake.image(empty, SurfaceKind::solid, 0));
    EXPECT_FALSE(quake.offsetImage(empty, SurfaceKind::solid, 0));
    EXPECT_EQ(quake.rgba(empty, SurfaceKind::solid, 0), RGBAImage());
}

TEST(TextureRendering, ScrollingSkiesShiftEachLayerOnItsOwn) {
    // Front columns 0-3 hold 10 + x, back columns hold 20 + x; two rows, the second 100 higher.
    Bytes pixels;
    // The front half holds 10 to 13 and the back half 20 to 23, since 16 + x runs from 20 for x =
    // 4. Row 1 adds 100, so the rows can be told apart after the shift.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back(static_cast<std::uint8_t>(y * 100 + (x < 4 ? 10 + x : 16 + x)));
    const IndexedImage sky(8, 2, pixels);

    const TextureRendering quake(profile("quake"));
    const auto shifted = quake.offsetByHalf(sky, SurfaceKind::sky);
    // Row 0 of the result is the old row 1 with each half rotated by two columns, for example 110
    // 111 112 113 becoming 112 113 110 111. Each layer moves half its own width and the image
    // moves half its height.
    EXPECT_EQ(shifted.pixelArray(),
              (Bytes{112, 113, 110, 111, 122, 123, 120, 121, 12, 13, 10, 11, 22, 23, 20, 21}));
    // Anything else, and skies of a game without sky scroll, shift as a whole.
    EXPECT_EQ(quake.offsetByHalf(sky, SurfaceKind::solid), sky.offsetByHalf());
    EXPECT_EQ(TextureRendering(profile("halflife")).offsetByHalf(sky, SurfaceKind::sky), sky.offsetByHalf());
    // A sky of odd width has no two equal layers: shifting it whole keeps its size.
    const IndexedImage odd(5, 1, Bytes{1, 2, 3, 4, 5});
    EXPECT_EQ(quake.offsetByHalf(odd, SurfaceKind::sky), odd.offsetByHalf());

    // offsetImage applies the layered sky shift and keeps the 8 × 2 size.
    const auto image = quake.offsetImage(MipTexture({sky}), SurfaceKind::sky, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(8, 2));
}

TEST(Lighting, JSON) {
    using Look = Lighting::Look;
    // jsonData writes look and light as a compact object, writing a whole light as 1. An infinite
    // light has no JSON number, so the result is empty.
    EXPECT_EQ((Lighting{Look::software, 0.5}.jsonData()), QByteArray(R"({"look":"software","light":0.5})"));
    EXPECT_EQ(Lighting::standard.jsonData(), QByteArray(R"({"look":"modern","light":1})"));
    EXPECT_EQ((Lighting{Look::modern, std::numeric_limits<double>::infinity()}.jsonData()), std::nullopt);

    struct Case {
        const char* json;
        std::optional<Lighting> lighting;
    };
    // Parsing falls back key by key: a missing, unknown or wrongly typed look becomes modern, and
    // a missing or non-numeric light becomes 1.0. Light 7 is kept unclamped. Anything that is not
    // a JSON object gives nothing.
    const Case cases[] = {
        {"{}", Lighting{Look::modern, 1.0}},
        {R"({"look":"software"})", Lighting{Look::software, 1.0}},
        {R"({"look":"glossy","light":0.5})", Lighting{Look::modern, 0.5}},
        {R"({"look":3,"light":"dim"})", Lighting{Look::modern, 1.0}},
        {R"({"light":7})", Lighting{Look::modern, 7.0}},
        {"[]", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lighting::fromJSON(QByteArray(c.json)), c.lighting) << c.json;

    const Lighting dim{Look::software, 0.3};
    // A round trip through jsonData and fromJSON keeps a non-default look and light.
    EXPECT_EQ(Lighting::fromJSON(*dim.jsonData()), dim);
}
