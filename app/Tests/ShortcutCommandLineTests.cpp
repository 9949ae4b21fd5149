// texelforge-actions run in this process: the exact text "list" writes, so that a faster writer cannot
// change a byte of what scripts read.

#include "ShortcutFixtures.h"
#include "Shortcuts/ShortcutCommandLine.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace texelforge;
using texelforge::test::mipmapped;
using texelforge::test::opaque;

namespace {

// Derives from test::ShortcutTest, which supplies the temp directory and quakeWAD used by the
// tests below; run() is the only path by which these tests call ShortcutCommandLine.
struct ShortcutCommandLineTests : test::ShortcutTest {
    // Holds what one invocation produced: the exit code and the raw bytes sent to each stream. The
    // code starts at -1 only until run() stores the returned value.
    struct Result {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    // Takes the arguments by value so it can prepend the program name without touching the
    // caller's list. The result copies both buffers' contents after ShortcutCommandLine::run
    // returns.
    Result run(QStringList arguments) {
        // The program name goes first, as argv[0] would, so the subcommand ("list") sits at index
        // 1 and its options follow it.
        arguments.prepend(QStringLiteral("texelforge-actions"));
        QBuffer out;
        QBuffer err;
        // Both buffers must be open for writing before the call, because Qt refuses writes to an
        // unopened QIODevice and the captured output would come back empty.
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        Result result;
        result.code = ShortcutCommandLine::run(arguments, out, err);
        result.out = out.data();
        result.err = err.data();
        return result;
    }
};

// Names of every shape a listing must write as it is or escape: kinds, glowing pixels, see-through holes,
// names twice in other letter cases, sizes no multiple of 16, quotes, backslashes, control characters and
// Latin-1 letters; a lump that is no texture is left out.
std::vector<radidu::Lump> lumpsOf(const std::string& game) {
    // Holds one entry per byte value, 0 through 255, in order, so the brick texture uses every
    // palette index. The quake expectation turns this into a warning about 32 fullbright pixels,
    // while the halflife one reports none.
    std::vector<std::uint8_t> everyIndex(256);
    for (std::size_t i = 0; i < everyIndex.size(); ++i)
        everyIndex[i] = static_cast<std::uint8_t>(i);
    // Only the halflife lumps carry a palette, taken from the standard registry's profile for that
    // game; the quake lumps get std::nullopt.
    std::optional<radidu::Palette> palette;
    if (game == "halflife") palette = radidu::GameProfileRegistry::standard().profile(game)->palette();
    // The order of the lumps here is the order in which the listing writes its rows. The opaque
    // 768-byte "palette" lump appears in neither expected text, so lumps that are not textures are
    // skipped. The dup and DUP rows each quote their own spelling in the duplicate-name warning.
    return {
        mipmapped("brick", 16, everyIndex, palette),
        mipmapped("{fence", 16, {255, 255, 240, 1}, palette),
        mipmapped("*lava", 32, {250}, palette),
        mipmapped("!water", 16, {3}, palette),
        mipmapped("sky1", 32, {230}, palette),
        mipmapped("+0slip", 16, {3}, palette),
        mipmapped("+aslip", 16, {4}, palette),
        opaque("palette", 768),
        mipmapped("dup", 20, {1}, palette),
        mipmapped("DUP", 20, {224, 1}, palette),
        mipmapped(std::string("q\"b\\s\x01"
                              "c\x1f"),
                  16, {5}, palette),
        mipmapped("+0\xc3\xa9t\xc3\xa9", 16, {6}, palette),
        mipmapped("scroll", 16, {7}, palette),
        mipmapped("~light", 64, {8}, palette),
    };
}

// One expected result per WAD format. format names the container format and the output file, game
// picks the palette in lumpsOf, and json and plain are the exact bytes that list must write with
// and without --json.
struct Listing {
    const char* format;
    const char* game;
    const char* json;
    const char* plain;
};

const Listing listings[] = {
    {"wad2", "quake",
     "[{\"name\":\"brick\",\"width\":16,\"height\":16,\"kind\":\"Solid\",\"problems\":[\"32 fullbright pix"
     "els will glow in the dark.\"]},"
     "{\"name\":\"{fence\",\"width\":16,\"height\":16,\"kind\":\"Transparent\",\"problems\":[\"64 fullbrig"
     "ht pixels will glow in the dark.\"]},"
     "{\"name\":\"*lava\",\"width\":32,\"height\":32,\"kind\":\"Liquid\",\"problems\":[]},"
     "{\"name\":\"!water\",\"width\":16,\"height\":16,\"kind\":\"Liquid\",\"problems\":[]},"
     "{\"name\":\"sky1\",\"width\":32,\"height\":32,\"kind\":\"Sky\",\"problems\":[\"Sky textures should b"
     "e 256 \xc3\x97 128; this one is 32 \xc3\x97 32.\"]},"
     "{\"name\":\"+0slip\",\"width\":16,\"height\":16,\"kind\":\"Animated (frame 0)\",\"problems\":[]},"
     "{\"name\":\"+aslip\",\"width\":16,\"height\":16,\"kind\":\"Alternate animation (frame 0)\",\"problem"
     "s\":[]},"
     "{\"name\":\"dup\",\"width\":20,\"height\":20,\"kind\":\"Solid\",\"problems\":[\"Size 20 \xc3\x97 20 "
     "is not a multiple of 16.\",\"Another lump is also named \xe2\x80\x9c""dup\xe2\x80\x9d (names are not"
     " case-sensitive).\"]},"
     "{\"name\":\"DUP\",\"width\":20,\"height\":20,\"kind\":\"Solid\",\"problems\":[\"Size 20 \xc3\x97 20 "
     "is not a multiple of 16.\",\"Another lump is also named \xe2\x80\x9c""DUP\xe2\x80\x9d (names are not"
     " case-sensitive).\",\"200 fullbright pixels will glow in the dark.\"]},"
     "{\"name\":\"q\\\"b\\\\s\\u0001c\\u001f\",\"width\":16,\"height\":16,\"kind\":\"Solid\",\"problems\":"
     "[\"The name may only contain ASCII letters, digits and symbols, without spaces.\"]},"
     "{\"name\":\"+0\xc3\xa9t\xc3\xa9\",\"width\":16,\"height\":16,\"kind\":\"Animated (frame 0)\",\"probl"
     "ems\":[\"The name may only contain ASCII letters, digits and symbols, without spaces.\"]},"
     "{\"name\":\"scroll\",\"width\":16,\"height\":16,\"kind\":\"Solid\",\"problems\":[]},"
     "{\"name\":\"~light\",\"width\":64,\"height\":64,\"kind\":\"Solid\",\"problems\":[]}]\n",
     "brick  16 \xc3\x97 16 \xc2\xb7 Solid\n"
     "    32 fullbright pixels will glow in the dark.\n"
     "{fence  16 \xc3\x97 16 \xc2\xb7 Transparent\n"
     "    64 fullbright pixels will glow in the dark.\n"
     "*lava  32 \xc3\x97 32 \xc2\xb7 Liquid\n"
     "!water  16 \xc3\x97 16 \xc2\xb7 Liquid\n"
     "sky1  32 \xc3\x97 32 \xc2\xb7 Sky\n"
     "    Sky textures should be 256 \xc3\x97 128; this one is 32 \xc3\x97 32.\n"
     "+0slip  16 \xc3\x97 16 \xc2\xb7 Animated (frame 0)\n"
     "+aslip  16 \xc3\x97 16 \xc2\xb7 Alternate animation (frame 0)\n"
     "dup  20 \xc3\x97 20 \xc2\xb7 Solid\n"
     "    Size 20 \xc3\x97 20 is not a multiple of 16.\n"
     "    Another lump is also named \xe2\x80\x9c""dup\xe2\x80\x9d (names are not case-sensitive).\n"
     "DUP  20 \xc3\x97 20 \xc2\xb7 Solid\n"
     "    Size 20 \xc3\x97 20 is not a multiple of 16.\n"
     "    Another lump is also named \xe2\x80\x9c""DUP\xe2\x80\x9d (names are not case-sensitive).\n"
     "    200 fullbright pixels will glow in the dark.\n"
     "q\"b\\s\x01""c\x1f  16 \xc3\x97 16 \xc2\xb7 Solid\n"
     "    The name may only contain ASCII letters, digits and symbols, without spaces.\n"
     "+0\xc3\xa9t\xc3\xa9  16 \xc3\x97 16 \xc2\xb7 Animated (frame 0)\n"
     "    The name may only contain ASCII letters, digits and symbols, without spaces.\n"
     "scroll  16 \xc3\x97 16 \xc2\xb7 Solid\n"
     "~light  64 \xc3\x97 64 \xc2\xb7 Solid\n"},
    {"wad3", "halflife",
     "[{\"name\":\"brick\",\"width\":16,\"height\":16,\"kind\":\"Solid\",\"problems\":[]},"
     "{\"name\":\"{fence\",\"width\":16,\"height\":16,\"kind\":\"Transparent\",\"problems\":[]},"
     "{\"name\":\"*lava\",\"width\":32,\"height\":32,\"kind\":\"Liquid\",\"problems\":[]},"
     "{\"name\":\"!water\",\"width\":16,\"height\":16,\"kind\":\"Liquid\",\"problems\":[]},"
     "{\"name\":\"sky1\",\"width\":32,\"height\":32,\"kind\":\"Sky\",\"problems\":[]},"
     "{\"name\":\"+0slip\",\"width\":16,\"height\":16,\"kind\":\"Animated (frame 0)\",\"problems\":[]},"
     "{\"name\":\"+aslip\",\"width\":16,\"height\":16,\"kind\":\"Alternate animation (frame 0)\",\"problem"
     "s\":[]},"
     "{\"name\":\"dup\",\"width\":20,\"height\":20,\"kind\":\"Solid\",\"problems\":[\"Size 20 \xc3\x97 20 "
     "is not a multiple of 16.\",\"Another lump is also named \xe2\x80\x9c""dup\xe2\x80\x9d (names are not"
     " case-sensitive).\"]},"
     "{\"name\":\"DUP\",\"width\":20,\"height\":20,\"kind\":\"Solid\",\"problems\":[\"Size 20 \xc3\x97 20 "
     "is not a multiple of 16.\",\"Another lump is also named \xe2\x80\x9c""DUP\xe2\x80\x9d (names are not"
     " case-sensitive).\"]},"
     "{\"name\":\"q\\\"b\\\\s\\u0001c\\u001f\",\"width\":16,\"height\":16,\"kind\":\"Solid\",\"problems\":"
     "[\"The name may only contain ASCII letters, digits and symbols, without spaces.\"]},"
     "{\"name\":\"+0\xc3\xa9t\xc3\xa9\",\"width\":16,\"height\":16,\"kind\":\"Animated (frame 0)\",\"probl"
     "ems\":[\"The name may only contain ASCII letters, digits and symbols, without spaces.\"]},"
     "{\"name\":\"scroll\",\"width\":16,\"height\":16,\"kind\":\"Solid\",\"problems\":[]},"
     "{\"name\":\"~light\",\"width\":64,\"height\":64,\"kind\":\"Solid\",\"problems\":[]}]\n",
     "brick  16 \xc3\x97 16 \xc2\xb7 Solid\n"
     "{fence  16 \xc3\x97 16 \xc2\xb7 Transparent\n"
     "*lava  32 \xc3\x97 32 \xc2\xb7 Liquid\n"
     "!water  16 \xc3\x97 16 \xc2\xb7 Liquid\n"
     "sky1  32 \xc3\x97 32 \xc2\xb7 Sky\n"
     "+0slip  16 \xc3\x97 16 \xc2\xb7 Animated (frame 0)\n"
     "+aslip  16 \xc3\x97 16 \xc2\xb7 Alternate animation (frame 0)\n"
     "dup  20 \xc3\x97 20 \xc2\xb7 Solid\n"
     "    Size 20 \xc3\x97 20 is not a multiple of 16.\n"
     "    Another lump is also named \xe2\x80\x9c""dup\xe2\x80\x9d (names are not case-sensitive).\n"
     "DUP  20 \xc3\x97 20 \xc2\xb7 Solid\n"
     "    Size 20 \xc3\x97 20 is not a multiple of 16.\n"
     "    Another lump is also named \xe2\x80\x9c""DUP\xe2\x80\x9d (names are not case-sensitive).\n"
     "q\"b\\s\x01""c\x1f  16 \xc3\x97 16 \xc2\xb7 Solid\n"
     "    The name may only contain ASCII letters, digits and symbols, without spaces.\n"
     "+0\xc3\xa9t\xc3\xa9  16 \xc3\x97 16 \xc2\xb7 Animated (frame 0)\n"
     "    The name may only contain ASCII letters, digits and symbols, without spaces.\n"
     "scroll  16 \xc3\x97 16 \xc2\xb7 Solid\n"
     "~light  64 \xc3\x97 64 \xc2\xb7 Solid\n"},
};

} // namespace

// Builds one WAD per entry and runs list on it twice, with and without --json. Each run must
// return done, leave the error stream empty and match the expectation byte for byte. Each failure
// message carries the format so the two rows can be told apart.
TEST_F(ShortcutCommandLineTests, ListWritesTheSameTextForEveryShapeOfTexture) {
    for (const auto& listing : listings) {
        // Each format gets its own file, wad2.wad or wad3.wad, so the second iteration never reads
        // what the first one wrote.
        const auto file = temp / (std::string(listing.format) + ".wad");
        // The container gets the entry's format and game strings, so the listing applies the
        // palette and rules of that game.
        test::writeWAD(file, radidu::TextureContainer(lumpsOf(listing.game), listing.format, listing.game));
        const QString path = QString::fromStdString(file.string());

        const auto json = run({QStringLiteral("list"), path, QStringLiteral("--json")});
        EXPECT_EQ(json.code, ShortcutCommandLine::done) << listing.format;
        // The error buffer is streamed into the failure message, so an unexpected complaint shows
        // what it said.
        EXPECT_TRUE(json.err.isEmpty()) << json.err.toStdString();
        EXPECT_EQ(json.out.toStdString(), listing.json) << listing.format;

        // Lists the same file as plain text; both expectations give the rows in the same order as
        // the JSON array.
        const auto plain = run({QStringLiteral("list"), path});
        EXPECT_EQ(plain.code, ShortcutCommandLine::done) << listing.format;
        EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
        EXPECT_EQ(plain.out.toStdString(), listing.plain) << listing.format;
    }
}

// A WAD whose only lump is not a texture still lists successfully. JSON mode writes an empty array
// and a newline, and plain mode writes nothing, not even a newline.
TEST_F(ShortcutCommandLineTests, ListingAWADWithoutTexturesWritesAnEmptyArray) {
    const auto file = quakeWAD("palette.wad", {opaque("palette", 768)});
    const QString path = QString::fromStdString(file.string());
    const auto json = run({QStringLiteral("list"), path, QStringLiteral("--json")});
    EXPECT_EQ(json.code, ShortcutCommandLine::done);
    // Ends with the same trailing newline as the non-empty JSON listings.
    EXPECT_EQ(json.out.toStdString(), "[]\n");
    const auto plain = run({QStringLiteral("list"), path});
    EXPECT_EQ(plain.code, ShortcutCommandLine::done);
    EXPECT_EQ(plain.out.toStdString(), "");
}
