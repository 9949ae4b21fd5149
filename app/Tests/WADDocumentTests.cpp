/*
 * Tests WADDocument's static helpers and its document life cycle. These cover the content key
 * sampled from fixed windows of a file, the timed slot that hands content to the next new
 * document, and reading with size and signature checks. They also cover binding read bytes to the
 * file on disk and staging saves in a per-document folder. DocumentTest gives each test a
 * temporary folder with a "tmp" staging root. It empties the hand-off slots and the default-game
 * setting before each test and resets the FileSource clone maker, which some tests replace,
 * afterwards.
 */
#include "Document/DocumentError.h"
#include "Document/WADDocument.h"
#include "LogCapture.h"
#include "Platform/FileError.h"
#include "Support/AppSettings.h"
#include "TestSupport.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QTest>

#include <fstream>

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::GameProfileRegistry;
using test::TempFolder;
namespace fs = std::filesystem;

namespace {

struct DocumentTest : ::testing::Test {
    TempFolder temp;
    void SetUp() override {
        fs::create_directory(temp / "tmp");
        WADDocument::resetSlotsForTesting();
        AppSettings::store().remove(AppSettings::Keys::defaultGame);
    }
    void TearDown() override {
        WADDocument::resetSlotsForTesting();
        radidu::FileSource::setCloneMaker({});
    }

    std::shared_ptr<WADDocument> open(const fs::path& file) {
        // Reading happens in the constructor, so a bad file throws from here.
        return std::make_shared<WADDocument>(WADDocument::ReadConfiguration{file, temp / "tmp"});
    }
    fs::path wad(const std::string& name, int count = 3, int seed = 1) {
        const auto path = temp / name;
        // Writes a Half-Life WAD of count 16-pixel textures whose content varies with seed.
        test::writeWAD(path, test::textures(count, "wad3", "halflife", 16, seed));
        return path;
    }
};

// Content converted from the Quake profile to the named one, with its first member left empty; the
// tests check only the target game.
WADDocument::InitialContent converted(const std::string& to) {
    const auto& registry = GameProfileRegistry::standard();
    return {WADDocument::InitialContent::Converted{{}, registry.profile("quake"), registry.profile(to)}};
}

} // namespace

// Content key

TEST(ContentKeyTests, WindowsSpreadEvenlyUpToTheLast64KiB) {
    // Up to 65536 bytes, every one of the ten windows starts at 0.
    for (const std::int64_t length : {0, 100, 65536}) {
        for (std::int64_t i = 0; i < 10; ++i)
            EXPECT_EQ(WADDocument::keyWindowStart(length, i), 0) << length;
    }
    // Start is i times (length - 65536) / 9, divided as integers. For 65537, windows 0 to 8 give 0
    // and the last gives 1. For 1,000,000, window 1 starts at 934,464 / 9 = 103,829 and the last
    // starts at 934,464.
    for (std::int64_t i = 0; i < 9; ++i)
        EXPECT_EQ(WADDocument::keyWindowStart(65537, i), 0);
    EXPECT_EQ(WADDocument::keyWindowStart(65537, 9), 1);
    EXPECT_EQ(WADDocument::keyWindowStart(1'000'000, 1), (1'000'000 - 65536) / 9);
    EXPECT_EQ(WADDocument::keyWindowStart(1'000'000, 9), 1'000'000 - 65536);
}

TEST(ContentKeyTests, FileAndBytesAgreeAndOnlyTheWindowsCount) {
    TempFolder temp;
    // The sizes cover an empty file, one under a window, exactly one window, one byte over, and a
    // large file; the file and byte forms must give the same key for each.
    for (const std::size_t size :
         {std::size_t(0), std::size_t(100), std::size_t(65536), std::size_t(65537), std::size_t(2'000'003)}) {
        const auto bytes = test::patternBytes(size, static_cast<std::uint32_t>(size));
        test::writeFile(temp / "f", bytes);
        EXPECT_EQ(WADDocument::contentKey(bytes), WADDocument::contentKey(temp / "f")) << size;
    }
    auto bytes = test::patternBytes(2'000'000);
    const auto key = WADDocument::contentKey(bytes);
    // Byte 100,000 lies past the first window, which ends at 65,536, and before the second, which
    // starts at 1,934,464 / 9 = 214,940, so the key does not see it.
    bytes[100'000] ^= 1; // between the first and second window
    EXPECT_EQ(WADDocument::contentKey(bytes), key);
    bytes[10] ^= 1;
    EXPECT_NE(WADDocument::contentKey(bytes), key);
    bytes[10] ^= 1;
    // With the byte restored, appending one byte still changes the key.
    bytes.push_back(0);
    EXPECT_NE(WADDocument::contentKey(bytes), key);
    EXPECT_THROW(WADDocument::contentKey(temp / "missing"), FileError);
}

// New documents and the hand-off slot

TEST_F(DocumentTest, HandedContentIsTakenWhileYoungerThanFiveSeconds) {
    const auto now = WADDocument::Clock::now();
    using std::chrono::milliseconds;

    // Handed 4999 ms earlier, the content is taken once and the slot is then empty.
    WADDocument::handOff(converted("halflife"), now - milliseconds(4999));
    auto taken = WADDocument::takeHandedContent(now);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->game()->id(), "halflife");
    EXPECT_FALSE(WADDocument::takeHandedContent(now).has_value());

    // Exactly five seconds old is too old.
    WADDocument::handOff(converted("halflife"), now - std::chrono::seconds(5));
    EXPECT_FALSE(WADDocument::takeHandedContent(now).has_value());
    // The stale take above also discarded the content. A take at now - 10 s would otherwise see a
    // hand-off from the future, which the next case shows is accepted.
    EXPECT_FALSE(WADDocument::takeHandedContent(now - std::chrono::seconds(10)).has_value());

    // A hand-off stamped in the future is treated as fresh.
    WADDocument::handOff(converted("hexen2"), now + std::chrono::seconds(60)); // clock set back
    EXPECT_TRUE(WADDocument::takeHandedContent(now).has_value());
}

TEST_F(DocumentTest, NewDocumentsTakeTheHandedGameElseTheDefault) {
    WADDocument::handOff(converted("halflife"));
    // The new document takes the handed game and its format, and it keeps the content for a single
    // takeInitialContent.
    const auto first = WADDocument::makeNew(temp / "tmp");
    EXPECT_EQ(first->chosenGame(), "halflife");
    EXPECT_EQ(first->snapshot().formatID, "wad3");
    EXPECT_TRUE(first->snapshot().lumps.empty());
    EXPECT_TRUE(first->hasInitialContent());
    EXPECT_TRUE(first->takeInitialContent().has_value());
    EXPECT_FALSE(first->hasInitialContent());

    // With the slot empty, a new document falls back to Quake's WAD2 and starts with no saved
    // container, key or carried gamma.
    const auto second = WADDocument::makeNew(temp / "tmp");
    EXPECT_EQ(second->chosenGame(), "quake");
    EXPECT_EQ(second->snapshot().formatID, "wad2");
    EXPECT_FALSE(second->hasInitialContent());
    EXPECT_EQ(second->savedContainer(), std::nullopt);
    EXPECT_EQ(second->openedKey(), std::nullopt);
    EXPECT_DOUBLE_EQ(second->windowGamma(), 1.0);

    // The default-game setting overrides the Quake fallback.
    AppSettings::store().setValue(AppSettings::Keys::defaultGame, "hexen2");
    EXPECT_EQ(WADDocument::makeNew(temp / "tmp")->chosenGame(), "hexen2");
    AppSettings::store().remove(AppSettings::Keys::defaultGame);
}

// Reading

TEST_F(DocumentTest, ReadingKeepsTheContainerTheKeyAndTheByteSource) {
    const auto file = wad("a.wad", 3);
    const auto document = open(file);
    const auto container = document->snapshot();
    EXPECT_EQ(container.lumps.size(), 3u);
    EXPECT_EQ(container.gameProfileID, "halflife");
    EXPECT_EQ(document->savedContainer(), container);
    // The key of the file as opened is kept for later comparison with the file on disk.
    EXPECT_EQ(document->openedKey(), WADDocument::contentKey(file));
    // The lumps' bytes still wait to be bound to the file.
    EXPECT_TRUE(document->hasPendingSource());
    // No game is chosen for a plain read.
    EXPECT_EQ(document->chosenGame(), std::nullopt);
    EXPECT_FALSE(document->hasInitialContent());
}

TEST_F(DocumentTest, ReadingFailuresAreTheUsersErrors) {
    // A folder is reported as a corrupt file. The try block checks the kind and would pass without
    // an exception, which the line above already requires.
    EXPECT_THROW(open(temp.path()), FileError);
    try {
        open(temp.path());
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::readCorruptFile);
    }
    // A twelve-byte Doom header is refused as unsupported, naming the format.
    test::writeFile(temp / "doom.wad", std::string("PWAD\0\0\0\0\0\0\0\0", 12));
    try {
        open(temp / "doom.wad");
        ADD_FAILURE() << "read a Doom WAD";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.underlying(), radidu::WADError::unsupportedFormat("Doom PWAD"));
    }
}

TEST_F(DocumentTest, AHugeFileIsRefusedByItsSignatureAndSizeWithoutReadingIt) {
    // 64 GiB on paper: reading it whole would fail to allocate, or fill the memory.
    const std::int64_t size = std::int64_t{64} << 30;
    const struct {
        const char* head;
        radidu::WADError expected;
    } cases[] = {
        {"WAD2", radidu::WADError::tooLarge()},
        {"WAD3", radidu::WADError::tooLarge()},
        {"PACK", radidu::WADError::unsupportedFormat("Quake PAK archive")},
        {"\x89PNG", radidu::WADError::unknownFormat()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const auto file = temp / "huge.wad";
        // Skipped where the file system cannot make sparse files, since writing 64 GiB is not an
        // option.
        if (!test::writeSparseFile(file, c.head, size))
            GTEST_SKIP() << "the temporary folder's file system makes no sparse files";
        try {
            open(file);
            ADD_FAILURE() << "opened";
        } catch (const DocumentError& error) {
            EXPECT_EQ(error.underlying(), c.expected);
        }
    }
    // Just within 4 GiB, a WAD is read as any other (here a small one is enough to show the check passes).
    const auto small = wad("small.wad");
    // checkWADFile takes a size and leading bytes; maximumFileSize itself passes, and one byte
    // more throws.
    EXPECT_NO_THROW(WADDocument::checkWADFile({WADDocument::maximumFileSize, test::readFile(small)}));
    EXPECT_THROW(WADDocument::checkWADFile({WADDocument::maximumFileSize + 1, test::readFile(small)}),
                 radidu::WADError);
}

TEST_F(DocumentTest, OpeningMarksItsMomentsAndAFailedReadHasNoEnd) {
    const char* const category = "org.texelforge.Texelforge.Performance";
    // Enabling debug output for the performance category lets LogCapture see its messages.
    QLoggingCategory::setFilterRules(QString(category) + ".debug=true");
    const auto eventsOf = [&](const fs::path& file) {
        test::LogCapture capture(category);
        try {
            open(file);
        } catch (const std::exception&) {
        }
        QStringList names;
        for (const auto& [type, text] : capture.messages())
            names << text.section(" #", 0, 0);
        return names;
    };
    // A WAD3 header whose fields fail to parse.
    test::writeFile(temp / "bad.wad", std::string("WAD3\xff\xff\xff\xff", 8));
    EXPECT_EQ(eventsOf(wad("a.wad")),
              (QStringList{"begin Open document", "event open_begin", "event open_read", "event open_end",
                           "end Open document"}));
    // The bad file gets as far as reading and then fails, so open_end is missing while the outer
    // end is still logged.
    EXPECT_EQ(eventsOf(temp / "bad.wad"), (QStringList{"begin Open document", "event open_begin",
                                                       "event open_read", "end Open document"}));
    // A folder fails before the read, so open_read is missing as well.
    EXPECT_EQ(eventsOf(temp.path()),
              (QStringList{"begin Open document", "event open_begin", "end Open document"}));
    QLoggingCategory::setFilterRules(QString());
}

TEST_F(DocumentTest, AnEmptyWADHasNoSourceAndIsBoundWhileItIsTheFileRead) {
    const auto file = temp / "empty.wad";
    test::writeWAD(file, test::textures(0));
    const auto document = open(file);
    // With no lumps, there are no bytes waiting for a source.
    EXPECT_FALSE(document->hasPendingSource());
    document->bindFile(file);
    EXPECT_TRUE(document->boundAtOpen());

    // Another file put in its place between opening and binding: the window must check it.
    const auto replaced = open(file);
    test::writeWAD(temp / "other.wad", test::textures(0, "wad2", "quake"));
    // The rename swaps in a different file under the same name after opening, so binding finds a
    // different content key and does not count as bound.
    fs::rename(temp / "other.wad", file);
    replaced->bindFile(file);
    EXPECT_FALSE(replaced->boundAtOpen());
}

namespace {

// Writes value little-endian at offset at, low byte first; for example, 1 becomes 01 00 00 00.
void putU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

} // namespace

TEST_F(DocumentTest, AFileJustUnder4GiBIsReadByWhatItsDirectoryNamesAndBoundWithoutAnotherRead) {
    // Needs the per-process read counter to measure how much of the file was actually read.
    if (test::bytesReadByProcess() < 0) GTEST_SKIP() << "no /proc/self/io";
    // One texture 1 GiB in and the directory at 2 GiB, in a sparse file of 4 GiB less one byte; and one of
    // that size with nothing but an empty directory.
    const auto small = radidu::FormatRegistry::standard().write(test::textures(1, "wad2", "quake", 16, 5));
    // The lump sits at 1 GiB and the directory at 64 bytes below 2 GiB, both far inside a file one
    // byte under the limit.
    const std::int64_t lumpAt = std::int64_t{1} << 30, directoryAt = (std::int64_t{2} << 30) - 64;
    // The last 32 bytes of the small file are its one directory entry.
    const auto entry = std::string(small.end() - 32, small.end());
    // The small file's only lump lies between its header and its directory.
    const auto lump = std::string(small.begin() + 12, small.end() - 32);
    const struct {
        const char* what;
        std::int64_t named; // header, directory and lumps
        std::size_t textures;
    } cases[] = {{"empty.wad", 12, 0}, {"far.wad", 12 + 32 + static_cast<std::int64_t>(lump.size()), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = temp / c.what;
        // A WAD2 header with a count of 0 and the directory right after it at offset 12.
        std::string header("WAD2\0\0\0\0\x0c\0\0\0", 12);
        if (c.textures) {
            // One entry, with the directory offset moved far into the file.
            putU32(header, 4, 1);
            putU32(header, 8, static_cast<std::uint32_t>(directoryAt));
        }
        if (!test::writeSparseFile(file, header, WADDocument::maximumFileSize - 1))
            GTEST_SKIP() << "the temporary folder's file system makes no sparse files";
        if (c.textures) {
            std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
            std::string placed = entry;
            // The entry's first field becomes the lump's new position.
            putU32(placed, 0, static_cast<std::uint32_t>(lumpAt));
            out.seekp(lumpAt).write(lump.data(), static_cast<std::streamsize>(lump.size()));
            out.seekp(directoryAt).write(placed.data(), 32);
        }

        const auto before = test::bytesReadByProcess();
        const auto document = open(file);
        document->bindFile(file);
        // Binding needs no second read of the whole file: the document still counts as bound.
        EXPECT_TRUE(document->boundAtOpen());
        const auto lumps = document->snapshot().lumps;
        ASSERT_EQ(lumps.size(), c.textures);
        if (c.textures) {
            const auto pixels = lumps[0].mipTexture()->mips[0].pixelArray();
            ASSERT_TRUE(pixels);
            // The pixels read from 1 GiB in must equal those of the texture the lump came from.
            EXPECT_EQ(*pixels, *test::textures(1, "wad2", "quake", 16, 5).lumps[0].mipTexture()->mips[0].pixelArray());
        }
        // Besides what the directory names, only the content key's ten windows of 64 KiB (and some slack for
        // whatever else the process reads meanwhile): nothing near the file's size.
        const auto read = test::bytesReadByProcess() - before;
        EXPECT_GE(read, c.named);
        // The upper bound is what the directory names, plus ten key windows, plus 64 KiB of slack.
        EXPECT_LE(read, c.named + 10 * WADDocument::keyWindow + (64 << 10));
    }
}

// Binding

TEST_F(DocumentTest, BindingToACloneMarksTheDocumentBound) {
    // Clones are made by copying, so binding succeeds through a clone.
    radidu::FileSource::setCloneMaker(&radidu::FileSource::copyClone);
    const auto file = wad("a.wad");
    const auto document = open(file);
    // The byte source behind the first lump's original entry, kept to check after binding.
    const auto source = document->snapshot().lumps[0].originalEntry()->slice.source();
    document->bindFile(file);
    EXPECT_TRUE(document->boundAtOpen());
    EXPECT_TRUE(source->isBoundToFile());
    EXPECT_FALSE(document->hasPendingSource());
}

TEST_F(DocumentTest, WithoutACloneTheBytesStayInMemoryAndAnUnchangedFileStillCountsAsBound) {
    // The clone maker fails with -1, so the bytes are loaded into memory instead. The source stays
    // pending until that finishes, so the test waits up to five seconds.
    radidu::FileSource::setCloneMaker([](const fs::path&) { return -1; });
    const auto file = wad("a.wad");
    const auto document = open(file);
    const auto source = document->snapshot().lumps[0].originalEntry()->slice.source();
    document->bindFile(file);
    EXPECT_TRUE(document->boundAtOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !source->isPending(); }, 5000));
    EXPECT_FALSE(source->isBoundToFile());

    // Changed on disk between opening and binding: the window must check it.
    const auto other = wad("b.wad");
    const auto changed = open(other);
    // The file is rewritten after opening and before binding, so its key no longer matches.
    test::writeWAD(other, test::textures(4, "wad3", "halflife", 16, 9));
    changed->bindFile(other);
    EXPECT_FALSE(changed->boundAtOpen());

    const auto unnamed = open(file);
    // Binding to no file gives up the source without binding.
    unnamed->bindFile(std::nullopt);
    EXPECT_FALSE(unnamed->boundAtOpen());
    unnamed->bindFile(file); // the source was taken by the first call
    EXPECT_FALSE(unnamed->boundAtOpen());
}

// Saving

TEST_F(DocumentTest, SavesAreStagedAndTheLastTwoRemembered) {
    const auto document = WADDocument::makeNew(temp / "tmp");
    const auto one = test::textures(1), two = test::textures(2), three = test::textures(3);

    // Each save is written into the document's staging folder.
    const auto first = document->savedFile(one);
    EXPECT_EQ(first.path.parent_path(), document->saveFiles().folder());
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(first.path)).lumps.size(), 1u);
    const auto firstKey = WADDocument::contentKey(first.path);
    document->savedFile(two);
    // Writing the second save removes the first staged file.
    EXPECT_FALSE(fs::exists(first.path));
    const auto third = document->savedFile(three);
    EXPECT_EQ(document->ownSaveCount(), 2u);
    // Only the last two saves are remembered by key, so the first key is forgotten.
    EXPECT_EQ(document->ownSave(firstKey), std::nullopt);
    EXPECT_EQ(document->ownSave(WADDocument::contentKey(third.path)), three);
    // Recorded as saved only once the file is in place.
    EXPECT_EQ(document->savedContainer(), std::nullopt);
    document->savePlaced(third.container);
    EXPECT_EQ(document->savedContainer(), three);
}

TEST_F(DocumentTest, IdenticalSavesShareAKey) {
    const auto document = WADDocument::makeNew(temp / "tmp");
    const auto container = test::textures(2);
    document->savedFile(container);
    // The same container written twice gives the same key, yet both saves are counted.
    const auto key = WADDocument::contentKey(document->savedFile(container).path);
    EXPECT_EQ(document->ownSaveCount(), 2u);
    const auto other = test::textures(5);
    // Replacing by key reaches both entries that share it.
    document->replaceOwnSave(key, other);
    EXPECT_EQ(document->ownSave(key), other);
    document->savedFile(test::textures(1));
    EXPECT_EQ(document->ownSave(key), other); // the older of the two, replaced as well
}

TEST_F(DocumentTest, AFailedWriteRecordsNothing) {
    const auto document = WADDocument::makeNew(temp / "tmp");
    const auto good = document->savedFile(test::textures(1));
    document->savePlaced(good.container);
    fs::copy_file(good.path, temp / "good.wad");
    auto bad = test::textures(1);
    // An unknown format id makes the write throw, leaving the earlier save as the only one and as
    // the saved container.
    bad.formatID = "wad9";
    EXPECT_THROW(document->savedFile(bad), DocumentError);
    EXPECT_EQ(document->ownSaveCount(), 1u);
    EXPECT_EQ(document->savedContainer(), good.container);
    // The previous save's game still waits for its file.
    EXPECT_EQ(open(temp / "good.wad")->chosenGame(), "quake");
}

TEST_F(DocumentTest, ASavesGameAndGammaGoToTheNextDocumentReadFromItsBytes) {
    const auto document = WADDocument::makeNew(temp / "tmp");
    document->setChosenGame("hexen2");
    // A gamma of 1.0 is not carried to the next reader.
    document->setWindowGamma(1.0);
    fs::copy_file(document->savedFile(test::textures(2, "wad2", "quake")).path, temp / "one.wad");
    const auto reopened = open(temp / "one.wad");
    EXPECT_EQ(reopened->chosenGame(), "hexen2");
    EXPECT_EQ(reopened->carriedGamma(), std::nullopt);

    document->setWindowGamma(0.8);
    fs::copy_file(document->savedFile(test::textures(3, "wad2", "quake")).path, temp / "two.wad");
    // A gamma of 0.8 is carried along with the bytes of the save.
    EXPECT_EQ(open(temp / "two.wad")->carriedGamma(), 0.8);
    const auto third = open(temp / "two.wad");
    // The first document read from those bytes took the game and gamma, so a second read gets
    // neither.
    EXPECT_EQ(third->chosenGame(), std::nullopt);
    EXPECT_EQ(third->carriedGamma(), std::nullopt);
}

TEST_F(DocumentTest, TheStagingFolderGoesWithTheDocument) {
    auto document = WADDocument::makeNew(temp / "tmp");
    document->savedFile(test::textures(1));
    const auto folder = document->saveFiles().folder();
    EXPECT_TRUE(fs::is_directory(folder));
    // Releasing the last reference removes the staging folder along with the document.
    document.reset();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(DocumentTest, ASavePlacedOffTheMainThreadLandsOnIt) {
    const auto document = WADDocument::makeNew(temp / "tmp");
    const auto container = test::textures(1);
    // Called from another thread, savePlaced does not record the save at once. It appears only
    // once events run on the main thread, which qWaitFor lets happen.
    std::thread([&] { document->savePlaced(container); }).join();
    EXPECT_EQ(document->savedContainer(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->savedContainer() == container; }, 5000));
}
