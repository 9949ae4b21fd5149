/*
 * Exercises FileSource, which serves byte ranges from memory or from a file it is bound to, and
 * FileSlice, which names a span of a source and compares spans. A pending source holds its bytes
 * in memory until bind matches them against a file by size and sampled windows. Once bound, reads
 * go to the file and raise fileReadCount and fileBytesRead, and a rewrite of that file turns reads
 * into WADError::unreadable carrying the caller's name. Other tests cover opening only regular
 * files, batched range reads, cloning through a clone maker set on the class as a whole, and
 * shareBytes, which drops the in-memory buffer and reads each used byte from another source.
 */
#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/WADError.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace radidu;
using radidu::testing::patternBytes;
using radidu::testing::TempFolder;
using radidu::testing::writeFile;

namespace {

// Uses a full private copy as the clone for the duration of a test, whatever the file system.
struct CopyCloning {
    // The clone maker belongs to FileSource as a class, not to one source. The destructor puts
    // back the null maker so that later tests do not keep copying.
    CopyCloning() { FileSource::setCloneMaker(&FileSource::copyClone); }
    ~CopyCloning() { FileSource::setCloneMaker(nullptr); }
};

// True only when f throws a WADError equal to unreadable(name). No throw, or a WADError with
// another name or kind, gives false. Exceptions of other types pass through to the test.
bool throwsUnreadable(auto&& f, const std::string& name) {
    try {
        f();
    } catch (const WADError& e) {
        return e == WADError::unreadable(name);
    }
    return false;
}

// Rewrites a file in place (same inode) so that its modification time surely changes.
void rewriteInPlace(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Without the pause the second write could fall within the timestamp of the first, and the
    // change would go unseen.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFile(path, bytes);
}

} // namespace

// Both backings apply the same range rules. Offset -1, count -1 and 90 + 11 > 100 all throw. A
// read ending exactly at 100 and an empty read at the end succeed.
TEST(FileSource, ReadsOutsideTheRangeThrowForBothBackings) {
    TempFolder folder;
    const auto bytes = patternBytes(100);
    writeFile(folder / "f", bytes);
    auto memory = FileSource::inMemory(bytes);
    auto bound = FileSource::pending(bytes);
    // The file holds the very bytes the source was made from, so binding must succeed.
    ASSERT_TRUE(bound->bind(folder / "f", false));
    for (const auto& source : {memory, bound}) {
        EXPECT_TRUE(throwsUnreadable([&] { source->read(-1, 4, "WALL"); }, "WALL"));
        EXPECT_TRUE(throwsUnreadable([&] { source->read(0, -1, "WALL"); }, "WALL"));
        EXPECT_TRUE(throwsUnreadable([&] { source->read(90, 11, "WALL"); }, "WALL"));
        EXPECT_EQ(source->read(90, 10, ""), std::vector<std::uint8_t>(bytes.begin() + 90, bytes.end()));
        EXPECT_TRUE(source->read(100, 0, "").empty());
    }
    // The memory source never touches a file, while the bound one served the same reads from its
    // file.
    EXPECT_EQ(memory->fileReadCount(), 0);
    EXPECT_GT(bound->fileReadCount(), 0);
}

// Binding compares the length first, then a set of sampled windows of the file with the held
// bytes. Any mismatch leaves the source pending.
TEST(FileSource, BindingChecksSizeAndSampledWindows) {
    TempFolder folder;
    const auto bytes = patternBytes(10000);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool binds;
    };
    auto changedAt = [&](std::size_t offset) {
        auto copy = bytes;
        // XOR with 0xFF changes the byte whatever its value.
        copy[offset] ^= 0xFF;
        return copy;
    };
    auto longer = bytes;
    longer.push_back(0);
    // For 10000 bytes the windows of 4096 start at 0, 656, …, 5904 and together cover every byte.
    const Case cases[] = {
        {"same bytes", bytes, true},
        {"one byte longer", longer, false},
        {"one byte shorter", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), false},
        {"byte changed in the first window", changedAt(10), false},
        {"byte changed in the last window", changedAt(9999), false},
    };
    for (const auto& c : cases) {
        writeFile(folder / "f", c.file);
        // A fresh pending source for each case, so a failed bind in one case cannot affect the
        // next.
        auto source = FileSource::pending(bytes);
        EXPECT_EQ(source->bind(folder / "f", false), c.binds) << c.what;
        EXPECT_EQ(source->isBoundToFile(), c.binds) << c.what;
        EXPECT_EQ(source->isPending(), !c.binds) << c.what;
    }
}

// With span 95904 the first window covers 0 ..< 4096 and the second starts at 95904 / 9 = 10656,
// so offset 5000 is never compared.
TEST(FileSource, ADifferenceOutsideTheSampledWindowsIsNotDetected) {
    TempFolder folder;
    // 100000 bytes: windows of 4096 at span*i/9 with span 95904 leave gaps, e.g. at offset 5000.
    auto bytes = patternBytes(100000);
    auto file = bytes;
    file[5000] ^= 0xFF;
    writeFile(folder / "f", file);
    auto source = FileSource::pending(bytes);
    // bind goes by the sampled windows alone, so this file binds although one byte differs.
    EXPECT_TRUE(source->bind(folder / "f", false));
}

// 4096 bytes is exactly one window. Empty data binds to an empty file. A missing file makes bind
// return false rather than throw.
TEST(FileSource, SmallFilesAreOneWindowAndEmptyDataBinds) {
    TempFolder folder;
    const auto bytes = patternBytes(4096);
    writeFile(folder / "f", bytes);
    EXPECT_TRUE(FileSource::pending(bytes)->bind(folder / "f", false));
    writeFile(folder / "empty", std::vector<std::uint8_t>{});
    EXPECT_TRUE(FileSource::pending({})->bind(folder / "empty", false));
    EXPECT_FALSE(FileSource::pending(bytes)->bind(folder / "missing", false));
}

// Even a file with matching bytes does not bind an in-memory source, and its reads keep coming
// from memory.
TEST(FileSource, InMemorySourcesNeverBind) {
    TempFolder folder;
    const auto bytes = patternBytes(64);
    writeFile(folder / "f", bytes);
    auto source = FileSource::inMemory(bytes);
    EXPECT_FALSE(source->bind(folder / "f", false));
    EXPECT_FALSE(source->isBoundToFile());
    EXPECT_EQ(source->read(0, 64, ""), bytes);
}

// keepInMemory leaves the pending state for good, so a later bind is refused.
TEST(FileSource, KeepInMemoryEndsPendingAndBindingAfterwardsFails) {
    TempFolder folder;
    const auto bytes = patternBytes(64);
    writeFile(folder / "f", bytes);
    auto source = FileSource::pending(bytes);
    source->keepInMemory();
    EXPECT_FALSE(source->isPending());
    EXPECT_FALSE(source->bind(folder / "f", false));
    EXPECT_EQ(source->read(0, 64, ""), bytes);
}

// Bound without a clone, the source reads the file itself and notices the in-place rewrite.
TEST(FileSource, BoundToTheFileItselfAnInPlaceRewriteMakesReadsFail) {
    TempFolder folder;
    const auto bytes = patternBytes(5000);
    writeFile(folder / "f", bytes);
    auto source = FileSource::pending(bytes);
    ASSERT_TRUE(source->bind(folder / "f", false));
    EXPECT_TRUE(source->isIntact());
    rewriteInPlace(folder / "f", patternBytes(5000, 2));
    EXPECT_FALSE(source->isIntact());
    EXPECT_TRUE(throwsUnreadable([&] { source->read(0, 10, "SKY1"); }, "SKY1"));
    // The identity check comes before the empty read.
    EXPECT_TRUE(throwsUnreadable([&] { source->read(0, 0, "SKY1"); }, "SKY1"));
}

// open accepts only regular files and reports others as filesystem_error. FIFOs and devices give
// not_supported, a folder gives is_a_directory and a missing path gives no_such_file_or_directory.
TEST(FileSource, OpeningTakesRegularFilesOnlyAndNeverWaits) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    // A FIFO without a writer would block a plain open for good.
    struct Case {
        std::filesystem::path path;
        std::errc code;
    };
    for (const auto& c : {Case{folder / "fifo", std::errc::not_supported},
                          Case{"/dev/zero", std::errc::not_supported},
                          Case{folder / "folder", std::errc::is_a_directory},
                          Case{folder / "missing", std::errc::no_such_file_or_directory}}) {
        SCOPED_TRACE(c.path.string());
        try {
            FileSource::open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const std::filesystem::filesystem_error& e) {
            EXPECT_EQ(e.code(), c.code);
        }
    }

    const auto bytes = patternBytes(3000);
    writeFile(folder / "ICONS.wad", bytes);
    // An opened source is already bound, so a further bind fails. fileBytesRead counts exactly the
    // 24 bytes asked for.
    const auto source = FileSource::open(folder / "ICONS.wad");
    EXPECT_EQ(source->count(), 3000);
    EXPECT_EQ(source->fileName(), "ICONS.wad");
    EXPECT_TRUE(source->isBoundToFile());
    EXPECT_FALSE(source->bind(folder / "ICONS.wad", false));
    EXPECT_EQ(source->read(1000, 24, ""), std::vector<std::uint8_t>(bytes.begin() + 1000, bytes.begin() + 1024));
    EXPECT_EQ(source->fileBytesRead(), 24);
}

// The batch reads each range into its own span. Ranges close enough together are merged into one
// file read, whatever order they are given in.
TEST(FileSource, ManyRangesReadTogetherWhereTheyNearlyTouchAndCheckTheFileOnce) {
    TempFolder folder;
    const auto bytes = patternBytes(20000);
    writeFile(folder / "many.wad", bytes);
    const auto opened = FileSource::open(folder / "many.wad");
    const auto memory = FileSource::inMemory(bytes);
    const std::string a = "A", b = "B", c = "C", d = "D";
    for (const auto& source : {opened, memory}) {
        // Given out of order: C and A touch, B follows 100 bytes after A; D stands far off.
        std::vector<std::uint8_t> outA(40), outB(40), outC(8), outD(40);
        const std::vector<FileSource::Range> ranges = {
            {10000, outD, &d}, {1048, outC, &c}, {1188, outB, &b}, {1008, outA, &a}};
        // A 1008 ..< 1048, C 1048 ..< 1056 and B 1188 ..< 1228 become one read of 1008 ..< 1228,
        // the 132-byte gap included. D at 10000 is read on its own.
        source->read(ranges);
        const auto expected = [&](std::int64_t at, std::size_t n) {
            return std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + static_cast<std::int64_t>(n));
        };
        EXPECT_EQ(outA, expected(1008, 40));
        EXPECT_EQ(outB, expected(1188, 40));
        EXPECT_EQ(outC, expected(1048, 8));
        EXPECT_EQ(outD, expected(10000, 40));

        const std::vector<FileSource::Range> outside = {{0, outA, &a}, {19990, outB, &b}};
        // The range at 19990 with 40 bytes ends past 20000, and the error names that range.
        EXPECT_TRUE(throwsUnreadable([&] { source->read(outside); }, "B"));
    }
    // Two calls: 1008 ..< 1228 and 10000 ..< 10040.
    EXPECT_EQ(opened->fileReadCount(), 2);
    // 220 bytes for the merged run plus 40 for D. The gap between C and B is counted because it
    // was read.
    EXPECT_EQ(opened->fileBytesRead(), 220 + 40);

    rewriteInPlace(folder / "many.wad", patternBytes(20000, 3));
    std::vector<std::uint8_t> out(4);
    const std::vector<FileSource::Range> changed = {{500, out, &b}, {10, out, &a}};
    // The error names B, the range listed first, though A lies lower in the file.
    EXPECT_TRUE(throwsUnreadable([&] { opened->read(changed); }, "B"));
}

// The check also applies to a source made by open, not only to one bound later.
TEST(FileSource, AnOpenedFileChangedMeanwhileReadsAsUnreadableNeverAsOtherBytes) {
    TempFolder folder;
    writeFile(folder / "f", patternBytes(5000));
    const auto source = FileSource::open(folder / "f");
    rewriteInPlace(folder / "f", patternBytes(5000, 2));
    EXPECT_FALSE(source->isIntact());
    EXPECT_TRUE(throwsUnreadable([&] { source->read(0, 10, "SKY1"); }, "SKY1"));
}

// With CopyCloning, bind(..., true) binds to a private copy. Neither a rewrite, nor removing and
// recreating the file, reaches the bytes the source reads.
TEST(FileSource, BoundToACloneLaterChangesOfTheFileDoNotReachIt) {
    CopyCloning cloning;
    TempFolder folder;
    const auto bytes = patternBytes(5000);
    writeFile(folder / "f", bytes);
    auto source = FileSource::pending(bytes);
    ASSERT_TRUE(source->bind(folder / "f", true));
    rewriteInPlace(folder / "f", patternBytes(7000, 3));
    EXPECT_EQ(source->read(0, 5000, ""), bytes);
    std::filesystem::remove(folder / "f");
    writeFile(folder / "f", patternBytes(10, 4));
    EXPECT_EQ(source->read(100, 50, ""), std::vector<std::uint8_t>(bytes.begin() + 100, bytes.begin() + 150));
    EXPECT_TRUE(source->isIntact());
}

TEST(FileSource, CloningWithoutAClonableFileSystemLeavesTheSourcePending) {
    // A maker returning -1 stands for a file system that cannot clone. It is reset by hand at the
    // end instead of through CopyCloning.
    FileSource::setCloneMaker([](const std::filesystem::path&) { return -1; });
    TempFolder folder;
    const auto bytes = patternBytes(64);
    writeFile(folder / "f", bytes);
    auto source = FileSource::pending(bytes);
    // When the clone cannot be made, bind fails and the source keeps its bytes pending.
    EXPECT_FALSE(source->bind(folder / "f", true));
    EXPECT_TRUE(source->isPending());
    FileSource::setCloneMaker(nullptr);
}

// provablyEqual answers without reading: true for copies of one slice and false where only the
// bytes could tell. == reads when it must.
TEST(FileSlice, EqualityProvesWithoutReadingWhereItCan) {
    TempFolder folder;
    const auto bytes = patternBytes(256);
    writeFile(folder / "f", bytes);
    auto a = FileSource::pending(bytes);
    auto b = FileSource::pending(bytes);
    ASSERT_TRUE(a->bind(folder / "f", false));
    ASSERT_TRUE(b->bind(folder / "f", false));

    const FileSlice pasted(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16));
    const FileSlice copy = pasted;
    EXPECT_TRUE(copy.provablyEqual(pasted));

    const FileSlice inA(a, 0, 16);
    const FileSlice inB(b, 0, 16);
    EXPECT_FALSE(inA.provablyEqual(inB));
    EXPECT_TRUE(inA == inB);
    // Comparing inA with inB read a's 16 bytes once.
    EXPECT_EQ(a->fileReadCount(), 1);
    EXPECT_TRUE(pasted == inA); // equal bytes, proven only by reading

    const FileSlice sameOffset(a, 0, 16);
    const auto reads = a->fileReadCount();
    // Same source, offset and count, or a shared lineage even at another source and offset, prove
    // equality with no further reads.
    EXPECT_TRUE(sameOffset == inA);
    const FileSlice sameLineage(b, 100, 16, inA.lineage());
    EXPECT_TRUE(sameLineage == inA);
    EXPECT_EQ(a->fileReadCount(), reads);
    EXPECT_FALSE(FileSlice(a, 0, 16) == FileSlice(a, 0, 17));
    EXPECT_FALSE(FileSlice(a, 0, 16) == FileSlice(a, 1, 16));

    // prefix clamps its count to 0 ..< 16: 40 gives 16 and -3 gives 0. Even a prefix of the full
    // length gets a lineage of its own.
    EXPECT_EQ(inA.prefix(4).count(), 4);
    EXPECT_EQ(inA.prefix(40).count(), 16);
    EXPECT_EQ(inA.prefix(-3).count(), 0);
    EXPECT_NE(inA.prefix(16).lineage(), inA.lineage());
}

// A read that fails during comparison counts as inequality rather than throwing.
TEST(FileSlice, AFailedReadMakesSlicesUnequal) {
    TempFolder folder;
    const auto bytes = patternBytes(256);
    writeFile(folder / "f", bytes);
    auto a = FileSource::pending(bytes);
    ASSERT_TRUE(a->bind(folder / "f", false));
    const FileSlice inA(a, 0, 16);
    const FileSlice pasted(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16));
    // The rewrite changes both the length and the content, so reading inA fails.
    rewriteInPlace(folder / "f", patternBytes(300, 9));
    EXPECT_FALSE(inA == pasted);
}

// 8 threads each make 50 reads of 1000 bytes at (t × 50 + i) × 2000. The last one, at 399 × 2000 =
// 798000, ends well inside 1 MiB. Each read is one file read, 400 in all.
TEST(FileSource, ConcurrentReadsFromABoundSource) {
    TempFolder folder;
    const auto bytes = patternBytes(1 << 20);
    writeFile(folder / "f", bytes);
    auto source = FileSource::pending(bytes);
    ASSERT_TRUE(source->bind(folder / "f", false));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::int64_t offset = (t * 50 + i) * 2000;
                auto got = source->read(offset, 1000, "");
                if (!std::equal(got.begin(), got.end(), bytes.begin() + offset)) ++mismatches;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(source->fileReadCount(), 400);
}

namespace {

std::vector<std::uint8_t> bytesAt(const std::vector<std::uint8_t>& bytes, std::int64_t offset,
                                  std::int64_t count) {
    return {bytes.begin() + offset, bytes.begin() + offset + count};
}

} // namespace

// fresh takes 100 ..< 1100 from older 500 ..< 1500 and 1500 ..< 2000 from older 2000 ..< 2500.
// After sharing, its own buffer is released. Shared bytes are read through held, and bytes that
// are used but not shared come from a private copy.
TEST(FileSource, SharingLetsTheBufferGoAndReadsEachUsedByteFromWhereItIsHeld) {
    TempFolder folder;
    // What the window holds already, bound to its file so that reads from it count.
    const auto older = patternBytes(3000, 2);
    writeFile(folder / "older", older);
    const auto held = FileSource::pending(older);
    ASSERT_TRUE(held->bind(folder / "older", false));
    // Read again: 100 ..< 1100 and 1500 ..< 2000 are bytes the window holds, 1100 ..< 1400 are new, the rest
    // (a header, a gap) nothing reads.
    auto fresh = patternBytes(2000, 5);
    std::copy_n(older.begin() + 500, 1000, fresh.begin() + 100);
    std::copy_n(older.begin() + 2000, 500, fresh.begin() + 1500);
    const auto source = FileSource::inMemory(fresh);
    const std::weak_ptr<const ByteBuffer> buffer = source->bytesInMemory();

    // Each Shared gives an offset and a count in this source, then the holding source and the
    // offset there.
    const FileSource::Shared shared[] = {{100, 1000, held, 500}, {1500, 500, held, 2000}};
    // The used extents overlap, {1150, 100} lies inside {100, 1300}. Only 100 ..< 1400 and 1500
    // ..< 2000 stay readable.
    const FileSource::Extent used[] = {{100, 1300}, {1500, 500}, {1150, 100}};
    ASSERT_TRUE(source->shareBytes(shared, used));
    // The weak pointer expiring shows that the source no longer keeps its buffer.
    EXPECT_TRUE(buffer.expired());
    EXPECT_EQ(source->bytesInMemory(), nullptr);
    EXPECT_TRUE(source->isIntact());

    EXPECT_EQ(source->read(100, 1300, ""), bytesAt(fresh, 100, 1300));
    EXPECT_EQ(source->read(1500, 500, ""), bytesAt(fresh, 1500, 500));
    std::vector<std::uint8_t> a(20), b(30);
    const std::string nameA = "A", nameB = "B";
    // A fills only its first 10 bytes. B straddles 1100, where the shared bytes end and the copied
    // ones begin.
    source->read(std::vector<FileSource::Range>{{1990, std::span(a).first(10), &nameA}, {1090, b, &nameB}});
    EXPECT_EQ(std::vector(a.begin(), a.begin() + 10), bytesAt(fresh, 1990, 10));
    EXPECT_EQ(b, bytesAt(fresh, 1090, 30));
    // The new bytes come from a copy of their own, the others from the window's.
    const auto reads = held->fileReadCount();
    EXPECT_EQ(source->read(1100, 300, ""), bytesAt(fresh, 1100, 300));
    EXPECT_EQ(held->fileReadCount(), reads);
    // 600 lies in the shared part, so it costs held one file read.
    EXPECT_EQ(source->read(600, 10, ""), bytesAt(fresh, 600, 10));
    EXPECT_EQ(held->fileReadCount(), reads + 1);

    // Nothing else: a header, a gap, past the end.
    for (const auto& range : {std::pair{0, 10}, {1390, 20}, {2000 - 5, 6}})
        EXPECT_TRUE(throwsUnreadable([&] { source->read(range.first, range.second, "WALL"); }, "WALL"))
            << range.first;
}

// first shares 0 ..< 1000 from held and keeps 1000 ..< 1200 as a copy. second, which is first's
// 100 ..< 1100, therefore takes 900 bytes from held and 100 from first's copy.
TEST(FileSource, SharingWithASourceThatSharedItsOwnReadsFromWhereTheBytesAreHeld) {
    const auto base = patternBytes(1000, 3);
    const auto held = FileSource::inMemory(base);
    auto firstBytes = base;
    const auto added = patternBytes(200, 4);
    firstBytes.insert(firstBytes.end(), added.begin(), added.end());
    auto first = FileSource::inMemory(firstBytes);
    const FileSource::Shared fromHeld[] = {{0, 1000, held, 0}};
    const FileSource::Extent all[] = {{0, 1200}};
    ASSERT_TRUE(first->shareBytes(fromHeld, all));

    // 900 bytes of the held ones, then 100 that only the first source kept.
    const auto secondBytes = bytesAt(firstBytes, 100, 1000);
    const auto second = FileSource::inMemory(secondBytes);
    {
        const FileSource::Shared fromFirst[] = {{0, 1000, first, 100}};
        const FileSource::Extent used[] = {{0, 1000}};
        ASSERT_TRUE(second->shareBytes(fromFirst, used));
    }
    const std::weak_ptr<FileSource> gone = first;
    // Releasing first destroys it, so second keeps no reference to first and still reads all 1000
    // bytes.
    first.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(second->read(0, 1000, ""), secondBytes);
}

// shareBytes returns false and changes nothing for a source bound to a file, or when a used extent
// reaches past the end (0 ..< 501 of 500).
TEST(FileSource, SharingChangesNothingWithoutBytesInMemoryOrForAUsedRangeOutside) {
    TempFolder folder;
    const auto bytes = patternBytes(500);
    writeFile(folder / "f", bytes);
    const auto other = FileSource::inMemory(bytes);
    const FileSource::Shared shared[] = {{0, 500, other, 0}};

    const auto bound = FileSource::pending(bytes);
    ASSERT_TRUE(bound->bind(folder / "f", false));
    const FileSource::Extent used[] = {{0, 500}};
    EXPECT_FALSE(bound->shareBytes(shared, used));
    EXPECT_TRUE(bound->isBoundToFile());

    const auto memory = FileSource::inMemory(bytes);
    const FileSource::Extent outside[] = {{0, 501}};
    EXPECT_FALSE(memory->shareBytes(shared, outside));
    EXPECT_NE(memory->bytesInMemory(), nullptr);

    // A range its other source does not have is kept as a copy instead.
    const FileSource::Shared beyond[] = {{0, 500, FileSource::inMemory(patternBytes(100)), 0}};
    // The other source holds only 100 bytes, yet sharing succeeds and the read still returns all
    // 500 original bytes.
    ASSERT_TRUE(memory->shareBytes(beyond, used));
    EXPECT_EQ(memory->read(0, 500, ""), bytes);
}
