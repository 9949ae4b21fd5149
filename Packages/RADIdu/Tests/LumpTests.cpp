/*
 * Tests that a Lump keeps the directory entry it was read with only while its name, payload and
 * metadata match what was read, and that a TextureContainer can rebase onto, or share bytes with,
 * a container read back from the file it wrote. Most tests start from sampleWAD2. Tests that count
 * file reads first bind an entry's byte source to a file in a TempFolder, so the reads of that
 * file are counted. Rebasing and byte sharing both refuse containers whose lumps differ in count
 * or name.
 */
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"
#include "RADIdu/Model/TextureContainer.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace radidu;
using namespace radidu::testing;

namespace {


// Three entries in order: a 16 x 16 mip texture stored with type 0x44, 21 opaque bytes stored with
// type 0x42, and a 32 x 16 mip texture with type 0x44. Index 1 is the only lump that is not a
// texture.
TextureContainer sampleWAD2() {
    return WAD2Format().read(wadFile("WAD2", {rawEntry("WALL", mipLump("WALL", 16, 16), 0x44),
                                              rawEntry("PIC", patternBytes(21), 0x42),
                                              rawEntry("SKY1", mipLump("SKY1", 32, 16, 5), 0x44)}),
                             "quake", {});
}

} // namespace

TEST(Lump, ContentChangesDropTheKeptEntryAndEqualValuesKeepIt) {
    const auto container = sampleWAD2();
    Lump lump = container.lumps[0];
    ASSERT_TRUE(lump.originalEntry());

    // Setting the name and payload to the values read keeps the entry. Changing the stored type
    // from 0x44 to 0x43 keeps it too.
    lump.setName("WALL");
    EXPECT_TRUE(lump.originalEntry());
    lump.setPayload(container.lumps[0].payload());
    EXPECT_TRUE(lump.originalEntry());
    lump.setStoredTextureType(0x43);
    EXPECT_TRUE(lump.originalEntry());

    // Names compare case-sensitively, so "wall" counts as a new name and the entry is dropped.
    Lump recased = lump;
    recased.setName("wall");
    EXPECT_FALSE(recased.originalEntry());

    Lump edited = lump;
    MipTexture texture = *lump.mipTexture();
    // Flipping the low bit of the first pixel of level 0 gives a payload that no longer matches
    // the bytes read.
    texture.mips[0].withMutablePixels([](std::span<std::uint8_t> pixels) { pixels[0] ^= 1; });
    edited.setPayload(texture);
    EXPECT_FALSE(edited.originalEntry());

    Lump tagged = lump;
    // Metadata with flags set to 1 counts as a change, so the entry is dropped.
    TextureMetadata metadata;
    metadata.flags = 1u;
    tagged.setMetadata(metadata);
    EXPECT_FALSE(tagged.originalEntry());
}

// copy() gives a new id but keeps the content and the entry, so hasSameContent holds while ==
// fails: == also compares ids. copy with a name keeps the entry only when that name is exactly the
// one read.
TEST(Lump, CopiesAndContent) {
    const Lump lump = sampleWAD2().lumps[0];
    const Lump copy = lump.copy();
    EXPECT_NE(copy.id(), lump.id());
    EXPECT_TRUE(copy.originalEntry());
    EXPECT_TRUE(copy.hasSameContent(lump));
    EXPECT_FALSE(copy == lump);
    const Lump same = lump.copy("WALL");
    EXPECT_TRUE(same.originalEntry());
    const Lump renamed = lump.copy("WALL2");
    EXPECT_FALSE(renamed.originalEntry());
    EXPECT_EQ(renamed.name(), "WALL2");
}

// facts() gives a texture size only for mip textures; the opaque PIC lump has none. indexOf and
// lump look up lumps by id, and a default UUID matches none.
TEST(Lump, Facts) {
    const auto container = sampleWAD2();
    EXPECT_EQ(container.lumps[0].facts().textureSize, (TextureSize{16, 16}));
    EXPECT_FALSE(container.lumps[1].facts().textureSize);
    EXPECT_FALSE(container.lumps[1].facts().isTexture());
    EXPECT_EQ(container.lumps[2].facts().name, "SKY1");
    EXPECT_EQ(container.indexOf(container.lumps[2].id()), 2u);
    EXPECT_EQ(container.lump(container.lumps[1].id())->name(), "PIC");
    EXPECT_FALSE(container.indexOf(UUID()));
}

TEST(Lump, ReadabilityFollowsEveryByteSourceTheLumpUses) {
    TempFolder folder;
    const auto file = wadFile("WAD2", {rawEntry("WALL", mipLump("WALL", 16, 16), 0x44), rawEntry("PIC", patternBytes(21), 0x42)});
    writeFile(folder / "a.wad", file);
    auto container = WAD2Format().read(file, "quake", {});
    // The replacement is built from decoded pixels, so it is readable with no file source at all.
    auto inMemory = container;
    inMemory.lumps[0] = Lump("NEW", *MipTextureCodec::decode(mipLump("NEW", 8, 8)));
    EXPECT_TRUE(inMemory.lumps[0].isReadable());
    EXPECT_TRUE(inMemory.lumps[0].fileSources().empty());

    // Binding the shared source to a.wad makes readability depend on that file staying as it was
    // read.
    ASSERT_TRUE(container.lumps[0].originalEntry()->slice.source()->bind(folder / "a.wad", false));
    Lump renamedOpaque = container.lumps[1];
    renamedOpaque.setName("PIC2"); // loses its entry; its payload still reads from the file
    ASSERT_EQ(renamedOpaque.fileSources().size(), 1u);
    EXPECT_TRUE(renamedOpaque.isReadable());
    // After the pause the file is overwritten with other bytes, four longer. Both the kept entry
    // and the renamed lump, which still reads through the file source, then report unreadable.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFile(folder / "a.wad", patternBytes(file.size() + 4));
    EXPECT_FALSE(container.lumps[0].isReadable());
    EXPECT_FALSE(renamedOpaque.isReadable());
}

// rebased needs the same number of lumps with the same names, checked in either direction. Fewer
// lumps or one renamed lump give no map. Two empty containers give an empty map rather than none.
TEST(TextureContainer, RebasingRefusesContainersThatDoNotLineUp) {
    const auto a = sampleWAD2();
    auto fewer = a;
    fewer.lumps.pop_back();
    EXPECT_FALSE(fewer.rebased(a));
    auto renamed = a;
    renamed.lumps[1].setName("OTHER");
    EXPECT_FALSE(a.rebased(renamed));
    const TextureContainer empty({}, "wad2", "quake");
    const auto none = empty.rebased(empty);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(TextureContainer, RebasedUntouchedLumpsEqualTheOldOnesWithoutReading) {
    TempFolder folder;
    auto container = sampleWAD2();
    // Edit one texture so that it has no kept entry.
    MipTexture texture = *container.lumps[2].mipTexture();
    texture.mips[0].withMutablePixels([](std::span<std::uint8_t> pixels) { pixels[3] = 9; });
    container.lumps[2].setPayload(texture);

    const WAD2Format format;
    const auto written = format.write(container);
    writeFile(folder / "saved.wad", written);
    auto saved = format.read(written, "quake", {});
    ASSERT_TRUE(saved.lumps[0].originalEntry()->slice.source()->bind(folder / "saved.wad", false));
    const auto source = saved.lumps[0].originalEntry()->slice.source();

    // The result maps each old lump's id to its rebased lump.
    const auto map = container.rebased(saved);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->size(), 3u);
    // The read count is taken before the comparisons. It stays unchanged, which shows that equal
    // payloads and entries of untouched lumps are established without reading the saved file.
    const auto readsBefore = source->fileReadCount();
    const Lump& wall = map->at(container.lumps[0].id());
    EXPECT_EQ(wall.id(), container.lumps[0].id());
    EXPECT_TRUE(wall.payload() == container.lumps[0].payload());
    EXPECT_TRUE(wall.originalEntry() == container.lumps[0].originalEntry());
    EXPECT_TRUE(map->at(container.lumps[1].id()).payload() == container.lumps[1].payload());
    EXPECT_EQ(source->fileReadCount(), readsBefore);
    // Its bytes now come from the saved file.
    EXPECT_EQ(wall.originalEntry()->slice.source(), source);

    // The edited texture is the read texture as it is.
    const Lump& sky = map->at(container.lumps[2].id());
    // The edited sky lump takes the saved container's payload as read, while keeping its old id.
    EXPECT_TRUE(sky.payload() == saved.lumps[2].payload());
    EXPECT_TRUE(sky.payload() == container.lumps[2].payload()); // equal bytes, proven by reading
}

// For WAD2 lumps written as WAD3, the rebased entry takes the saved file's slice: its lineage and
// byte count match the saved lump's.
TEST(TextureContainer, RebasingAcrossFormatsKeepsTheFreshSlices) {
    // Lumps read from a WAD2 file and saved as WAD3 cannot prove their bytes by lineage.
    auto container = sampleWAD2();
    container.formatID = "wad3";
    const auto written = WAD3Format().write(container);
    const auto saved = WAD3Format().read(written, "quake", {});
    const auto map = container.rebased(saved);
    ASSERT_TRUE(map);
    const Lump& wall = map->at(container.lumps[0].id());
    EXPECT_EQ(wall.originalEntry()->slice.lineage(), saved.lumps[0].originalEntry()->slice.lineage());
    EXPECT_EQ(wall.originalEntry()->slice.count(), saved.lumps[0].originalEntry()->slice.count());
}

TEST(TextureContainer, ASavedFileSharesTheBytesItsWrittenContainerHoldsAndWritesTheSameFile) {
    TempFolder folder;
    const WAD2Format format;
    const auto file = wadFile("WAD2", {rawEntry("WALL", mipLump("WALL", 16, 16), 0x44),
                                       rawEntry("PIC", patternBytes(21), 0x42),
                                       rawEntry("SKY1", mipLump("SKY1", 32, 16, 5), 0x44),
                                       rawEntry("LAVA", mipLump("LAVA", 16, 16, 9), 0x44)});
    writeFile(folder / "a.wad", file);
    auto written = format.read(file, "quake", {});
    // Bound to its file, so that the reads the saved lumps make of it count.
    const auto opened = written.lumps[0].originalEntry()->slice.source();
    ASSERT_TRUE(opened->bind(folder / "a.wad", false));
    // Removing PIC leaves WALL, SKY1 and LAVA at indices 0 to 2, so index 1 is the lump renamed
    // next.
    written.lumps.erase(written.lumps.begin() + 1);
    written.lumps[1].setName("SKY2"); // its entry goes: written anew, its bytes are the new file's own

    const auto bytes = format.write(written);
    const auto saved = format.read(bytes, "quake", {});
    const auto source = saved.lumps[0].originalEntry()->slice.source();
    // A weak pointer watches the saved source's in-memory copy of the written bytes. Once
    // shareBytes succeeds nothing holds that buffer, and the saved lumps' kept entries read
    // through the opened file instead.
    const std::weak_ptr<const ByteBuffer> buffer = source->bytesInMemory();
    ASSERT_FALSE(buffer.expired());
    ASSERT_TRUE(written.shareBytes(saved));
    EXPECT_TRUE(buffer.expired());

    const auto reads = opened->fileReadCount();
    EXPECT_EQ(saved.lumps[1].mipTexture()->mips[0].pixelArray(),
              written.lumps[1].mipTexture()->mips[0].pixelArray());
    // The renamed texture's bytes are the saved file's own copy: only the written lump reads the opened file.
    EXPECT_EQ(opened->fileReadCount(), reads + 1);
    EXPECT_EQ(saved.lumps[0].originalEntry()->bytes("WALL"), written.lumps[0].originalEntry()->bytes("WALL"));
    EXPECT_EQ(opened->fileReadCount(), reads + 3); // both from the opened file
    // Written again, the lumps read back give the very same file.
    EXPECT_EQ(format.write(saved), bytes);

    // Containers that do not line up change nothing.
    const auto again = format.read(bytes, "quake", {});
    // With two lumps against three, shareBytes returns false and the freshly read container keeps
    // its in-memory buffer.
    auto fewer = written;
    fewer.lumps.pop_back();
    EXPECT_FALSE(fewer.shareBytes(again));
    EXPECT_NE(again.lumps[0].originalEntry()->slice.source()->bytesInMemory(), nullptr);
}
