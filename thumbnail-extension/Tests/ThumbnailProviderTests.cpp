/*
 * Drives the thumbnail provider directly on small WADs built in the test. Each request goes
 * through ask, which records what the completion handler receives, and drawn paints a reply into
 * an image so its pixels can be checked. The tests cover failures and their error types, and the
 * reply's square size and badge. They also cover decal colours chosen by file name, palettes
 * chosen by the game attribute, and how many bytes of the file get read.
 */
#include "ThumbnailProvider.h"

#include "TexelforgeKit/Games/GameTag.h"

#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "ThumbnailerTestSupport.h"

#include <QImage>
#include <QPainter>

#include <sys/xattr.h>

using namespace thumbnailertest;
using namespace texelforge;
using radidu::testing::mipLump;
using radidu::testing::rawEntry;
using radidu::testing::wad3Lump;
using radidu::testing::wadFile;

namespace {

struct Answer {
    int calls = 0;
    std::optional<ThumbnailProvider::Reply> reply;
    std::exception_ptr error;
};

Answer ask(const std::filesystem::path& path, QSize maximum = QSize(256, 256),
           const std::shared_ptr<radidu::FileSource>& source = nullptr) {
    Answer answer;
    // The handler writes into the local answer by reference, so the checks rely on it having been
    // called, once, before provideThumbnail returns.
    const auto handler = [&](std::optional<ThumbnailProvider::Reply> reply, std::exception_ptr error) {
        ++answer.calls;
        answer.reply = std::move(reply);
        answer.error = error;
    };
    // With a source given, the overload that takes it is used, so a test can count what is read
    // through it.
    if (source)
        ThumbnailProvider().provideThumbnail({path, maximum}, source, handler);
    else
        ThumbnailProvider().provideThumbnail({path, maximum}, handler);
    return answer;
}

QImage drawn(const ThumbnailProvider::Reply& reply) {
    QImage image(reply.contextSize, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent, any pixel the drawing block leaves alone reads back with alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_TRUE(reply.drawingBlock(painter));
    return image;
}

QRgb colourOf(const radidu::RGB8& c) {
    return qRgb(c.r, c.g, c.b);
}

bool keepsUserAttributes(const std::filesystem::path& file) {
    // Where the file system refuses user.* attributes, the game-attribute test skips instead of
    // failing; the probe attribute is removed again straight away.
    if (::setxattr(file.c_str(), "user.org.texelforge.probe", "1", 1, 0) != 0) return false;
    ::removexattr(file.c_str(), "user.org.texelforge.probe");
    return true;
}

// A WAD3 texture of one index throughout, with colour 255 of its palette as given.
std::vector<std::uint8_t> oneIndexWAD3Lump(const std::string& name, std::uint8_t index, radidu::RGB8 last) {
    auto bytes = wad3Lump(name, 64, 64);
    // From byte 40 on, the four levels of a 64 × 64 texture take 4096 + 1024 + 256 + 64 = 5440
    // bytes, all set to the one index.
    std::fill(bytes.begin() + 40, bytes.begin() + 40 + 4096 + 1024 + 256 + 64, index);
    // Past the levels, two bytes come before the colours, and colour 255 starts 255 × 3 = 765
    // bytes into them.
    const std::size_t colours = 40 + 4096 + 1024 + 256 + 64 + 2;
    bytes[colours + 765] = last.r;
    bytes[colours + 766] = last.g;
    bytes[colours + 767] = last.b;
    return bytes;
}

} // namespace

TEST(ThumbnailProvider, PicturesPalettesAndSkiesOnlyFailWithNothingToShow) {
    TempFolder folder;
    const auto path = folder / "gfx.wad";
    // A picture, a palette and a sky: no entry here is a texture the provider draws.
    writeFile(path, wadFile("WAD2", {rawEntry("conback", {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4}, 0x42),
                                     rawEntry("palette", std::vector<std::uint8_t>(768, 3), 0x40),
                                     rawEntry("sky1", mipLump("sky1", 256, 128))}));
    const auto answer = ask(path);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.reply);
    try {
        // The failure reaches the handler rather than being thrown from provideThumbnail, and it
        // must carry the nothingToShow kind.
        std::rethrow_exception(answer.error);
    } catch (const ThumbnailProvider::Failure& failure) {
        EXPECT_EQ(failure.kind(), ThumbnailProvider::Failure::Kind::nothingToShow);
    } catch (...) {
        ADD_FAILURE() << "another error than nothingToShow";
    }
}

TEST(ThumbnailProvider, FailuresComeWithTheirOwnError) {
    TempFolder folder;
    writeFile(folder / "doom.wad", wadFile("PWAD", {}));
    const auto refused = ask(folder / "doom.wad");
    EXPECT_EQ(refused.calls, 1);
    EXPECT_FALSE(refused.reply);
    // Format and file-system errors reach the handler as themselves, not wrapped in
    // ThumbnailProvider::Failure.
    EXPECT_THROW(std::rethrow_exception(refused.error), radidu::WADError);
    const auto missing = ask(folder / "missing.wad");
    EXPECT_EQ(missing.calls, 1);
    EXPECT_THROW(std::rethrow_exception(missing.error), std::filesystem::filesystem_error);
}

TEST(ThumbnailProvider, TheReplyIsASquareOfTheSmallerSideWithTheBadge) {
    TempFolder folder;
    writeFile(folder / "walls.wad", wadFile("WAD2", {rawEntry("wall", mipLump("wall", 64, 64))}));
    // A 512 × 256 maximum gives a 256 × 256 square; opaque opposite corners show that the drawing
    // covers all of it.
    const auto answer = ask(folder / "walls.wad", QSize(512, 256));
    EXPECT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.reply) << "no reply";
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.reply->contextSize, QSize(256, 256));
    EXPECT_EQ(answer.reply->extensionBadge, "WAD");
    const QImage image = drawn(*answer.reply);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(image.pixel(255, 255)), 255);
}

TEST(ThumbnailProvider, ADecalWADIsDrawnInItsDecalColourOnlyUnderThatName) {
    const radidu::RGB8 red{200, 16, 16};
    // Index 255 everywhere: a decal's full opacity in its colour, else Half-Life's see-through index.
    const auto bytes = wadFile("WAD3", {rawEntry("{blood", oneIndexWAD3Lump("{blood", 255, red), 0x43)});
    TempFolder folder;
    writeFile(folder / "decals.wad", bytes);
    writeFile(folder / "spatter.wad", bytes);
    // Identical bytes under two names: only decals.wad turns index 255 into the colour stored at
    // palette entry 255.
    const auto decals = ask(folder / "decals.wad"), other = ask(folder / "spatter.wad");
    ASSERT_TRUE(decals.reply && other.reply);
    EXPECT_EQ(drawn(*decals.reply).pixel(64, 64), colourOf(red));
    const QRgb see = drawn(*other.reply).pixel(64, 64);
    EXPECT_NE(see, colourOf(red));
    // The checkerboard under a see-through texture: grey.
    EXPECT_EQ(qRed(see), qGreen(see));
    EXPECT_EQ(qGreen(see), qBlue(see));
}

TEST(ThumbnailProvider, TheGameAttributeChoosesOnlyAmongTheFormatsGames) {
    TempFolder folder;
    auto lump = mipLump("wall", 64, 64);
    // Every byte from 40 to the end is index 100, so each drawn pixel shows colour 100 of
    // whichever game's palette is chosen.
    std::fill(lump.begin() + 40, lump.end(), std::uint8_t{100});
    const auto path = folder / "walls.wad";
    writeFile(path, wadFile("WAD2", {rawEntry("wall", lump)}));
    if (!keepsUserAttributes(path)) GTEST_SKIP() << "the temporary folder keeps no user attributes";

    const auto& games = radidu::GameProfileRegistry::standard();
    const QRgb quake = colourOf(games.profile("quake")->palette()[100]);
    const QRgb hexen = colourOf(games.profile("hexen2")->palette()[100]);
    // The two palettes must differ at 100, or the test could not tell which one was used.
    ASSERT_NE(quake, hexen);
    struct Case {
        std::optional<std::string> tag;
        QRgb colour;
    };
    // The cases run in order on one file, and a written attribute stays, so the case without one
    // must come first; "halflife", not among WAD2's games, gives the same "quake" colour as no
    // attribute.
    for (const Case& c : {Case{std::nullopt, quake}, Case{"hexen2", hexen}, Case{"halflife", quake}}) {
        SCOPED_TRACE(c.tag.value_or("no attribute"));
        if (c.tag) {
            ASSERT_TRUE(texelforgekit::GameTag::write(*c.tag, path));
        }
        const auto answer = ask(path);
        ASSERT_TRUE(answer.reply);
        EXPECT_EQ(drawn(*answer.reply).pixel(64, 64), c.colour);
    }
}

TEST(ThumbnailProvider, ReadsOnlyTheDirectoryTheTextureHeadersAndTheDrawnLevels) {
    constexpr int count = 4096;
    // With 4096 textures that comes to 24 + 4096 × 72 = 294,936 bytes.
    constexpr std::int64_t directory = 12 + 12 + count * (32 + 40); // signature, header, entries, heads
    struct Case {
        const char* magic;
        std::int64_t allowance; // what the format reads besides the four drawn 64 × 64 levels
        const char* why;
    };
    // WAD3 adds 770 bytes for each drawn texture, 768 of colours and the 2 before them; WAD2 adds
    // 32 × 32 = 1024 bytes for each texture looked at, so WAD2 expects 294,936 + 16,384 + 16,384 =
    // 327,704 bytes in all.
    const Case cases[] = {
        {"WAD3", 4 * 770, "each drawn texture's palette"},
        {"WAD2", 16 * 32 * 32, "telling Quake from Hexen II reads level 1 of up to 16 textures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magic);
        TempFolder folder;
        const auto path = folder / "many.wad";
        writeFile(path, texturesWAD(count, 64, c.magic));
        const auto source = radidu::FileSource::open(path);
        const auto answer = ask(path, QSize(256, 256), source);
        ASSERT_TRUE(answer.reply);
        (void)drawn(*answer.reply);
        EXPECT_EQ(source->fileBytesRead(), directory + 4 * 64 * 64 + c.allowance) << c.why;
    }
}
