/*
 * Tests LumpTransfer, which turns lumps into records and reads them back. Each record holds a
 * profile ID, format ID, name, type byte, bytes and an opaque flag. A list of records is encoded
 * as one CBOR array. Reading goes through lumps() on a QMimeData that carries pasteboardType(),
 * and it returns fresh lumps, each paired with its game profile; decode returns the records
 * themselves. Bad elements are skipped one at a time, and when the data is damaged, the records
 * decoded before the damage are kept.
 */
#include "Transfer/LumpTransfer.h"

#include "TestSupport.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <QCborArray>
#include <QCborMap>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace texelforge;

namespace {

// Dereferences the registry's lookup without a check, so every ID passed here must be a registered
// format ID such as "wad2" or "wad3".
const radidu::TextureContainerFormat& format(const std::string& id) {
    return *radidu::FormatRegistry::standard().format(id);
}

// Four levels of 16×16 down to 2×2; with its own palette for Half-Life.
radidu::Lump texture(const std::string& name, bool ownPalette, int seed = 1) {
    std::vector<radidu::IndexedImage> mips;
    // The side halves on each pass (16, 8, 4, 2), giving four square levels; each level gets
    // side*side pattern bytes from the same seed.
    for (std::int64_t side = 16; side >= 2; side /= 2)
        mips.emplace_back(
            side, side,
            test::patternBytes(static_cast<std::size_t>(side * side), static_cast<std::uint32_t>(seed)));
    std::optional<radidu::Palette> palette;
    // 768 bytes is 256 RGB triples, a full palette; a lump without its own palette gets
    // std::nullopt.
    if (ownPalette) palette = radidu::Palette::fromData(test::patternBytes(768, 7));
    return radidu::Lump(name, radidu::MipTexture(std::move(mips), palette));
}

radidu::Lump opaque(const std::string& name, std::uint8_t type) {
    // A fresh UUID per lump, with 100 pattern bytes under the given type byte.
    return radidu::Lump(radidu::UUID(), name, radidu::LumpPayload::opaque(type, test::patternBytes(100, 3)));
}

QByteArray qBytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A well-formed record as the reader expects it. Each bad-field case starts from this map and
// changes one key; with type 0x40 and isOpaque true, the three bytes "abc" become an opaque lump.
QCborMap recordMap(const QString& name, const QString& formatID = "wad2",
                   const QString& profileID = "quake") {
    QCborMap map;
    map.insert(QStringLiteral("profileID"), profileID);
    map.insert(QStringLiteral("formatID"), formatID);
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("type"), 0x40);
    map.insert(QStringLiteral("bytes"), QByteArray("abc"));
    map.insert(QStringLiteral("isOpaque"), true);
    return map;
}

// Wraps the encoded bytes in QMimeData under the transfer's own type, the same path a paste or a
// drop takes.
std::vector<LumpTransfer::Received> read(const QByteArray& data) {
    QMimeData mime;
    mime.setData(LumpTransfer::pasteboardType(), data);
    return LumpTransfer::lumps(&mime);
}

std::vector<std::string> names(const std::vector<LumpTransfer::Received>& received) {
    std::vector<std::string> out;
    for (const auto& item : received)
        out.push_back(item.lump.name());
    return out;
}

} // namespace

// Each case pairs a lump with the type byte its record must carry: textures get the type their
// format writes, and opaque lumps keep their own.
TEST(LumpTransfer, RoundTripsTexturesAndOpaqueLumpsOfEachFormat) {
    struct Case {
        const char* formatID;
        const char* profileID;
        radidu::Lump lump;
        std::uint8_t type;
    };
    const Case cases[] = {
        {"wad2", "quake", texture("+0lava", false), 0x44},
        {"wad2", "hexen2", opaque("palette", 0x40), 0x40},
        {"wad3", "halflife", texture("{grate", true), 0x43},
        {"wad3", "halflife", opaque("conchars", 0x46), 0x46},
    };
    std::vector<LumpTransfer> records;
    for (const auto& c : cases) {
        // Building a record encodes the lump with the given format; isOpaque is true only for
        // payloads that are not mip textures.
        const LumpTransfer record(c.lump, c.profileID, format(c.formatID));
        EXPECT_EQ(record.formatID, c.formatID);
        EXPECT_EQ(record.type, c.type) << c.lump.name();
        EXPECT_EQ(record.isOpaque, !c.lump.payload().isMipTexture()) << c.lump.name();
        records.push_back(record);
    }
    const QByteArray data = LumpTransfer::encode(records);
    // Encoding then decoding gives equal records, so every field survives the CBOR array.
    EXPECT_EQ(LumpTransfer::decode(data), records);

    // Reading the same bytes twice checks that identities are made per reading, not taken from the
    // data: names and payloads match the originals, while IDs differ both from them and between
    // the two readings.
    const auto first = read(data), second = read(data);
    ASSERT_EQ(first.size(), std::size(cases));
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto& c = cases[i];
        const auto& item = first[i];
        EXPECT_EQ(item.lump.name(), c.lump.name());
        EXPECT_EQ(item.lump.payload(), c.lump.payload()) << c.lump.name();
        EXPECT_NE(item.lump.id(), c.lump.id());
        EXPECT_NE(item.lump.id(), second[i].lump.id()) << "each reading makes new identities";
        // Every profile ID in the cases is registered, so each item must have its game.
        ASSERT_TRUE(item.game);
        EXPECT_EQ(item.game->id(), c.profileID);
    }
}

TEST(LumpTransfer, SkipsBadElementsOneByOne) {
    // Real texture bytes as the wad2 format writes them, for the records whose bytes must parse as
    // a texture.
    const auto textureBytes = format("wad2").encodeLump(texture("T", false)).bytes;
    // Returns a copy of the map with the key set to the value, or with the key removed when the
    // value is undefined; QCborValue() is undefined, so passing it deletes the key.
    auto with = [](QCborMap map, const QString& key, const QCborValue& value) {
        if (value.isUndefined())
            map.remove(key);
        else
            map.insert(key, value);
        return map;
    };

    QCborArray array;
    array.append(recordMap("good1"));
    // Each bad record differs from a good one in a single field. Type must be an integer from 0 to
    // 255, bytes must be a byte string, the name must be present, isOpaque must be a boolean when
    // given, and the format ID must be registered.
    array.append(with(recordMap("type as text"), "type", QStringLiteral("64")));
    array.append(with(recordMap("type too large"), "type", 300));
    array.append(with(recordMap("negative type"), "type", -1));
    array.append(with(recordMap("bytes as text"), "bytes", QStringLiteral("abc")));
    array.append(with(recordMap("name missing"), "name", QCborValue()));
    array.append(with(recordMap("isOpaque as number"), "isOpaque", 1));
    array.append(recordMap("unknown format", "wad9"));
    array.append(QByteArray("not a map"));
    // Unknown keys are ignored, so this record is kept.
    array.append(with(recordMap("extra key"), "colour", QStringLiteral("blue")));
    // Without "isOpaque" the format decides: bytes that parse as a texture give one.
    auto texture44 = with(recordMap("texture without isOpaque"), "isOpaque", QCborValue());
    texture44 = with(texture44, "type", 0x44);
    texture44 = with(texture44, "bytes", qBytes(textureBytes));
    array.append(texture44);
    // Marked opaque, the same bytes stay opaque under the texture type.
    array.append(with(with(recordMap("opaque texture bytes"), "type", 0x44), "bytes", qBytes(textureBytes)));
    // Not marked opaque, bytes that are no texture stay opaque.
    array.append(with(with(recordMap("junk"), "isOpaque", false), "type", 0x44));

    // Only the first good record, the extra-key record and the last three survive, in their
    // original order.
    const auto received = read(QCborValue(array).toCbor());
    EXPECT_EQ(names(received), (std::vector<std::string>{"good1", "extra key", "texture without isOpaque",
                                                         "opaque texture bytes", "junk"}));
    ASSERT_EQ(received.size(), 5u);
    // The record without isOpaque parsed as a texture. The one marked opaque keeps the texture
    // bytes verbatim under type 0x44. The junk record is not marked opaque, yet it still becomes
    // an opaque lump, because "abc" is no texture.
    EXPECT_TRUE(received[2].lump.payload().isMipTexture());
    ASSERT_TRUE(received[3].lump.payload().opaqueLump());
    EXPECT_EQ(received[3].lump.payload().opaqueLump()->type, 0x44);
    EXPECT_EQ(received[3].lump.payload().opaqueLump()->bytes.data(""), textureBytes);
    ASSERT_TRUE(received[4].lump.payload().opaqueLump());
    EXPECT_EQ(received[4].lump.payload().opaqueLump()->bytes.data(""),
              (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

TEST(LumpTransfer, DamagedOrForeignDataKeepsWhatCameBefore) {
    QCborArray two;
    two.append(recordMap("first"));
    two.append(recordMap("second"));
    // whole holds two good records; cutting three bytes off its end damages the second.
    const QByteArray whole = QCborValue(two).toCbor();

    // An array of one record, then a byte string that claims far more bytes than follow.
    QByteArray huge = QCborValue(QCborArray{recordMap("first")}).toCbor();
    huge[0] = char(0x82);
    huge.append(QByteArray::fromHex("5b00007fffffffffff") + QByteArray(16, 'x'));

    struct Case {
        const char* what;
        QByteArray data;
        std::vector<std::string> names;
    };
    // Input that is not CBOR, is empty, or has something other than an array at the top level
    // yields no lumps; a lone map is not taken as a list of one.
    const Case cases[] = {
        {"cut inside the second record", whole.left(whole.size() - 3), {"first"}},
        {"a giant byte string", huge, {"first"}},
        {"no CBOR", QByteArray("hello, world"), {}},
        {"empty", QByteArray(), {}},
        {"a lone record instead of an array", QCborValue(recordMap("lone")).toCbor(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(read(c.data)), c.names) << c.what;

    // Mime data without the transfer type, and a null pointer, both give an empty list instead of
    // failing.
    QMimeData withoutRecords;
    withoutRecords.setText("text");
    EXPECT_TRUE(LumpTransfer::lumps(&withoutRecords).empty());
    EXPECT_TRUE(LumpTransfer::lumps(nullptr).empty());
}

// Profile IDs are matched exactly against the registry. A registered ID gets its profile; an
// unknown ID, or one cased differently, leaves game empty, but the lump itself is still returned.
TEST(LumpTransfer, PairsEachLumpWithItsGame) {
    QCborArray array;
    array.append(recordMap("from Half-Life", "wad3", "halflife"));
    array.append(recordMap("from Hexen II", "wad2", "hexen2"));
    array.append(recordMap("from Doom", "wad2", "doom"));
    array.append(recordMap("wrong case", "wad2", "Quake"));
    const auto received = read(QCborValue(array).toCbor());
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].game, radidu::GameProfileRegistry::standard().profile("halflife"));
    EXPECT_EQ(received[1].game, radidu::GameProfileRegistry::standard().profile("hexen2"));
    EXPECT_FALSE(received[2].game);
    EXPECT_FALSE(received[3].game);
}

TEST(LumpTransfer, CannotBeMadeForALumpWhoseFileChanged) {
    test::TempFolder folder;
    const auto path = folder / "a.wad";
    const auto bytes =
        format("wad2").write(radidu::TextureContainer({texture("WALL", false)}, "wad2", "quake"));
    test::writeFile(path, bytes);
    const auto container = format("wad2").read(bytes, "quake");
    const radidu::Lump& lump = container.lumps.at(0);
    ASSERT_TRUE(lump.fileSources().at(0)->bind(path, false));
    // Overwriting the bound file with other content, one byte longer, makes the lump's source no
    // longer match its file; constructing a record then throws WADError.
    test::writeFile(path, test::patternBytes(bytes.size() + 1));
    EXPECT_THROW(LumpTransfer(lump, "quake", format("wad2")), radidu::WADError);
}
