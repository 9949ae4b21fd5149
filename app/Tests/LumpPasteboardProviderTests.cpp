/*
 * Tests the clipboard provider that carries lumps as transfer records and, when allowed, a PNG of
 * the first texture among them. Payloads are built for Quake in the wad2 format with the standard
 * rendering. The checks cover which formats are offered, which picture is produced, and that
 * file-backed pixels are read only when data is requested. A lump whose file has since changed is
 * dropped from both the records and the picture.
 */
#include "Transfer/LumpPasteboardProvider.h"

#include "TestSupport.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace texelforge;
using Payload = LumpPromiseProvider::Payload;

namespace {

// Builds at most four mip levels by halving, for example 16 gives 16, 8, 4 and 2; each level holds
// s × s patterned bytes.
radidu::Lump texture(const std::string& name, std::int64_t side) {
    std::vector<radidu::IndexedImage> mips;
    for (std::int64_t s = side; s >= 1 && mips.size() < 4; s /= 2)
        mips.emplace_back(s, s, test::patternBytes(static_cast<std::size_t>(s * s)));
    return radidu::Lump(name, radidu::MipTexture(std::move(mips)));
}

// An opaque lump of 768 patterned bytes, which the provider cannot draw.
radidu::Lump opaque(const std::string& name) {
    return radidu::Lump(radidu::UUID(), name, radidu::LumpPayload::opaque(0x40, test::patternBytes(768)));
}

texelforgekit::TextureRendering quakeRendering() {
    return texelforgekit::TextureRendering(radidu::GameProfileRegistry::standard().profile("quake"));
}

Payload payload(radidu::Lump lump) {
    return Payload(std::move(lump), "quake", radidu::FormatRegistry::standard().format("wad2"),
                   quakeRendering());
}

std::vector<std::string> names(const QMimeData& data) {
    std::vector<std::string> out;
    for (const auto& item : LumpTransfer::lumps(&data))
        out.push_back(item.lump.name());
    return out;
}

} // namespace

TEST(LumpPasteboardProvider, OffersPNGOnlyWhenAskedAndATextureIsThere) {
    const QString record = LumpTransfer::pasteboardType(), png = LumpPasteboardProvider::pngType();
    struct Case {
        const char* what;
        std::vector<Payload> payloads;
        bool offersPNG;
        QStringList formats;
    };
    // The provider's second argument decides whether PNG may be offered. When it is false the
    // texture gives the record alone, and an opaque lump alone has nothing to draw, so PNG is
    // absent even when allowed.
    const Case cases[] = {
        {"textures", {payload(texture("a", 16)), payload(texture("b", 16))}, true, {record, png}},
        {"textures, too many to draw", {payload(texture("a", 16))}, false, {record}},
        {"an opaque lump", {payload(opaque("palette"))}, true, {record}},
        {"an opaque lump and a texture",
         {payload(opaque("palette")), payload(texture("a", 16))},
         true,
         {record, png}},
    };
    for (const auto& c : cases) {
        const LumpPasteboardProvider provider(c.payloads, c.offersPNG);
        EXPECT_EQ(provider.formats(), c.formats) << c.what;
        EXPECT_EQ(provider.hasFormat(png), c.formats.contains(png)) << c.what;
        // The PNG data is empty exactly when the format is not offered.
        EXPECT_EQ(provider.data(png).isEmpty(), !c.formats.contains(png)) << c.what;
    }
}

// The picture must be level 0 of +0lava, the first texture after the opaque palette, not wall.
TEST(LumpPasteboardProvider, GivesTheRecordsOfAllAndThePictureOfTheFirstTexture) {
    const LumpPasteboardProvider provider(
        {payload(opaque("palette")), payload(texture("+0lava", 16)), payload(texture("wall", 32))}, true);
    // The file name is the lump name plus .png, keeping the + prefix as is.
    EXPECT_EQ(provider.payloads()[1].fileName, "+0lava.png");
    EXPECT_EQ(names(provider), (std::vector<std::string>{"palette", "+0lava", "wall"}));

    const QImage image = QImage::fromData(provider.data(LumpPasteboardProvider::pngType()), "PNG");
    const auto& lava = provider.payloads()[1];
    const auto expected = texelforgekit::ImageBridge::qImage(quakeRendering().rgba(
        *lava.lump.mipTexture(), quakeRendering().profile().classify(lava.lump.facts()), 0));
    ASSERT_TRUE(expected);
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGBA8888),
              expected->convertToFormat(QImage::Format_RGBA8888));
}

// fileReadCount shows whether the texture's bound file was touched: building the provider and
// listing formats read nothing, while asking for the PNG does.
TEST(LumpPasteboardProvider, MakesItsDataOnlyWhenAsked) {
    test::TempFolder folder;
    const auto path = folder / "a.wad";
    const auto& wad2 = *radidu::FormatRegistry::standard().format("wad2");
    const auto bytes = wad2.write(radidu::TextureContainer({texture("wall", 64)}, "wad2", "quake"));
    test::writeFile(path, bytes);
    const auto container = wad2.read(bytes, "quake");
    const auto source = container.lumps.at(0).fileSources().at(0);
    ASSERT_TRUE(source->bind(path, false));

    const auto readsBefore = source->fileReadCount();
    const LumpPasteboardProvider provider({payload(container.lumps.at(0)), payload(opaque("palette"))}, true);
    EXPECT_EQ(provider.formats().size(), 2);
    EXPECT_EQ(source->fileReadCount(), readsBefore);

    EXPECT_FALSE(provider.data(LumpPasteboardProvider::pngType()).isEmpty());
    EXPECT_GT(source->fileReadCount(), readsBefore);
    EXPECT_EQ(names(provider), (std::vector<std::string>{"wall", "palette"}));

    // Once the file has changed under the texture, it has neither record nor picture; the others stay.
    test::writeFile(path, test::patternBytes(bytes.size() + 1));
    // The rewritten file no longer matches what was read, so the texture's transfer is empty.
    EXPECT_TRUE(provider.payloads()[0].transfer().isEmpty());
    EXPECT_TRUE(provider.data(LumpPasteboardProvider::pngType()).isEmpty());
    EXPECT_EQ(names(provider), (std::vector<std::string>{"palette"}));
}

// The transfer bytes decode as CBOR straight into one record equal to the lump, its game and its
// format.
TEST(LumpPromiseProviderPayload, TransferIsTheRecordAlone) {
    const auto lava = payload(texture("+0lava", 16));
    const auto record = LumpTransfer::fromCbor(QCborValue::fromCbor(lava.transfer()));
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, LumpTransfer(lava.lump, "quake", *lava.format));
}
