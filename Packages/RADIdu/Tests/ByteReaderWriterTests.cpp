/*
 * Tests for the binary layer and the parallel loops: WADError equality, range checks and
 * little-endian reads through ByteReader, NUL-terminated name fields read and written, ByteBuffer
 * ownership and moves, and how concurrentMap, parallelFor, parallelForRuns and ParallelBurst share
 * work, nest and carry exceptions back to the caller. Each test builds its own data and the tests
 * share no state. The helper thrown turns an expected WADError into a value, so whole error
 * payloads can be compared with EXPECT_EQ.
 */
#include "RADIdu/Binary/ByteBuffer.h"
#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Binary/ByteWriter.h"
#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Formats/WADError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace radidu;

namespace {

// Runs f and returns the WADError it throws. Any other exception type is not caught here and
// propagates.
WADError thrown(auto&& f) {
    try {
        f();
    } catch (const WADError& e) {
        return e;
    }
    // The failure is non-fatal, so a table of cases keeps running. The unknownFormat value
    // returned here then fails the caller's comparison unless that case expects unknownFormat.
    ADD_FAILURE() << "no WADError thrown";
    return WADError::unknownFormat();
}

} // namespace

TEST(WADError, EqualityComparesCaseAndEveryPayload) {
    // The truncated payload is (offset, requested length, bytes available), and every field takes
    // part in equality.
    EXPECT_EQ(WADError::truncated(0, 12, 7), WADError::truncated(0, 12, 7));
    EXPECT_NE(WADError::truncated(0, 12, 7), WADError::truncated(0, 12, 8));
    EXPECT_EQ(WADError::unknownFormat(), WADError::unknownFormat());
    EXPECT_NE(WADError::unknownFormat(), WADError::tooLarge());
    EXPECT_NE(WADError::unreadable("a"), WADError::unsupportedFormat("a"));
    EXPECT_EQ(WADError::tooLarge().kind(), WADError::Kind::tooLarge);
    // as<T>() gives access to the case's payload struct; fileSize is the fourth argument of
    // lumpOutOfBounds.
    EXPECT_EQ(WADError::lumpOutOfBounds(1, 2, 3, 4).as<WADError::LumpOutOfBounds>()->fileSize, 4);
}

TEST(ByteReader, CheckRangeFailuresReportWhatWasAvailable) {
    std::vector<std::uint8_t> eleven(11, 0);
    ByteReader r(eleven);
    struct Case {
        std::int64_t offset, length;
        WADError expected;
    };
    // The available count is what lies between the offset and the end of the 11 bytes, clamped at
    // 0. For example {8, 4} leaves 11 − 8 = 3, {4, -1} leaves 7, {16, 0} past the end leaves 0
    // even for an empty request, and a negative offset reports the whole 11.
    const Case cases[] = {
        {0, 12, WADError::truncated(0, 12, 11)},
        {-1, 4, WADError::truncated(-1, 4, 11)},
        {16, 0, WADError::truncated(16, 0, 0)},
        {4, -1, WADError::truncated(4, -1, 7)},
        {8, 4, WADError::truncated(8, 4, 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrown([&] { r.checkRange(c.offset, c.length); }), c.expected) << c.offset << "," << c.length;
    }
    // A range that ends exactly at the end passes, including an empty one at offset 11.
    EXPECT_NO_THROW(r.checkRange(11, 0));
    EXPECT_NO_THROW(r.checkRange(7, 4));
}

TEST(ByteReader, OffsetsCountFromTheSliceStart) {
    std::vector<std::uint8_t> big(1011, 0);
    big[1000] = 0x78, big[1001] = 0x56, big[1002] = 0x34, big[1003] = 0x12;
    // The slice starts at byte 1000, so offset 0 reads big[1000..1003] and the reader sees only 11
    // bytes.
    ByteReader r(std::span<const std::uint8_t>(big).subspan(1000));
    EXPECT_EQ(r.uint32(0), 0x12345678u);
    EXPECT_EQ(thrown([&] { r.checkRange(0, 12); }), WADError::truncated(0, 12, 11));
}

TEST(ByteReader, NameFields) {
    // Reading stops at the first zero byte, and the bytes after it in the field are ignored.
    std::vector<std::uint8_t> field = {'W', 'A', 'L', 'L', '1', 0, 'x', 'y', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
    EXPECT_EQ(ByteReader(field).string(0, 16), "WALL1");
    std::vector<std::uint8_t> full(16, 'A');
    // With no zero, all 16 bytes are used, and each byte becomes one scalar, so 0xE9 reads as
    // U+00E9.
    full[3] = 0xE9;
    EXPECT_EQ(ByteReader(full).string(0, 16), "AAA\u00e9AAAAAAAAAAAA");
    std::vector<std::uint8_t> empty(16, 'Q');
    // A zero in the first byte gives the empty string whatever follows.
    empty[0] = 0;
    EXPECT_EQ(ByteReader(empty).string(0, 16), "");
}

TEST(ByteWriter, NumbersAreLittleEndian) {
    ByteWriter w;
    w.uint16(0x1234);
    w.uint32(0xA1B2C3D4);
    // Appending no bytes leaves the output unchanged.
    w.bytes(std::vector<std::uint8_t>{});
    EXPECT_EQ(w.data(), (std::vector<std::uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));
}

TEST(ByteWriter, NameFieldsKeepFifteenScalarsAndEndInZero) {
    ByteWriter w;
    // 21 scalars starting with U+00E9; a Greek letter in the written range becomes '?'.
    w.string("\u00e9abcdefghij\u03b1lmnopqrst", 16);
    // Fifteen scalars are written at one byte each: U+00E9 stays 0xE9, U+03B1 becomes '?', the
    // last six scalars are dropped and the sixteenth byte is the terminating zero.
    const std::vector<std::uint8_t> expected = {0xE9, 'a', 'b', 'c', 'd', 'e', 'f', 'g',
                                                'h',  'i', 'j', '?', 'l', 'm', 'n', 0};
    EXPECT_EQ(w.data(), expected);

    ByteWriter combining;
    combining.string("e\u0301", 16); // a letter with a combining mark is two scalars
    EXPECT_EQ(combining.data()[0], 'e');
    EXPECT_EQ(combining.data()[1], '?');
    // Short input is padded out to the full field width of 16.
    EXPECT_EQ(combining.size(), 16u);
}

TEST(ConcurrentMap, KeepsOrderSeriallyBelowTheThresholdAndInParallelFromIt) {
    // The threshold is 9, so 0, 1 and 8 fall below it and 9 and 1000 reach it.
    for (std::size_t n : {0u, 1u, 8u, 9u, 1000u}) {
        std::vector<int> input(n);
        for (std::size_t i = 0; i < n; ++i) input[i] = static_cast<int>(i);
        std::set<std::thread::id> threads;
        std::mutex m;
        const auto caller = std::this_thread::get_id();
        auto out = concurrentMap(input, 9, [&](int v) {
            // The lock is needed because the body may run on several threads at once.
            std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
            return v * 2;
        });
        ASSERT_EQ(out.size(), n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], static_cast<int>(i) * 2);
        if (n < 9) {
            // Below the threshold the body runs only on the caller's thread. For n == 0 it never
            // runs.
            EXPECT_TRUE(threads.empty() || (threads.size() == 1 && *threads.begin() == caller));
        }
    }
}

// A body that throws (an allocation failing on a worker, say) reaches the loop's caller, after every other
// index has run, instead of ending the program.
TEST(ParallelFor, AThrowingBodyReachesTheCaller) {
    // Indices 3, 19, 35 and 51 throw, yet all 64 bodies run and a single runtime_error comes out.
    std::atomic<int> ran{0};
    EXPECT_THROW(parallelFor(64,
                             [&](std::size_t i) {
                                 ++ran;
                                 if (i % 16 == 3) throw std::runtime_error("failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 64);
    // The pool goes on working afterwards.
    std::atomic<int> again{0};
    parallelFor(64, [&](std::size_t) { ++again; });
    EXPECT_EQ(again.load(), 64);
}

TEST(ByteBuffer, TakesVectorsOverAndMovesWithoutCopying) {
    std::vector<std::uint8_t> vector = {1, 2, 3, 4};
    const std::uint8_t* where = vector.data();
    // Taking a vector keeps its storage: the buffer's data is the vector's old pointer.
    ByteBuffer taken(std::move(vector));
    EXPECT_EQ(taken.data(), where);
    EXPECT_EQ(std::vector<std::uint8_t>(taken.begin(), taken.end()), (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // The bytes of uninitialized(5) are unspecified, so they are filled before they are checked.
    ByteBuffer unfilled = ByteBuffer::uninitialized(5);
    ASSERT_EQ(unfilled.size(), 5u);
    std::fill(unfilled.bytes().begin(), unfilled.bytes().end(), 9);
    unfilled.shrink(3);
    // A shrink past the current size leaves the buffer as it is, so three bytes remain.
    unfilled.shrink(10);
    EXPECT_EQ(std::vector<std::uint8_t>(unfilled.begin(), unfilled.end()), (std::vector<std::uint8_t>{9, 9, 9}));

    // Moved, either kind keeps its bytes where they are and leaves nothing behind.
    for (ByteBuffer* buffer : {&taken, &unfilled}) {
        const std::uint8_t* before = buffer->data();
        const std::size_t size = buffer->size();
        ByteBuffer moved(std::move(*buffer));
        EXPECT_EQ(moved.data(), before);
        EXPECT_EQ(moved.size(), size);
        // The moved-from buffer is empty, whichever way it was made.
        EXPECT_TRUE(buffer->empty());
        ByteBuffer assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.data(), before);
        EXPECT_TRUE(moved.empty());
    }
    EXPECT_TRUE(ByteBuffer::uninitialized(0).empty());
}

TEST(ParallelBurst, LoopsInAndAfterOverlappingBurstsAllRun) {
    // Two threads hold bursts that overlap and nest, each running loops with gaps of its own work between
    // them; once every burst is over, loops run as before.
    const auto loops = [](int rounds) {
        int total = 0;
        for (int round = 0; round < rounds; ++round) {
            std::atomic<int> ran{0};
            // 1000 indices in runs of 16. The run lengths add up to 1000 in each round, so 5
            // rounds give 5000.
            parallelForRuns(1000, 16, [&](std::size_t begin, std::size_t end) { ran += int(end - begin); });
            total += ran.load();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return total;
    };
    std::atomic<int> other{0};
    std::thread second;
    {
        // outer is held by this thread while the second thread holds its own burst, and inner
        // nests inside outer.
        const ParallelBurst outer;
        second = std::thread([&] {
            const ParallelBurst burst;
            other = loops(5);
        });
        {
            const ParallelBurst inner;
            EXPECT_EQ(loops(5), 5000);
        }
        EXPECT_EQ(loops(2), 2000);
        // The join comes before outer ends, so the two threads' bursts overlap for their whole
        // length.
        second.join();
    }
    EXPECT_EQ(other.load(), 5000);
    // This runs after every burst has ended.
    EXPECT_EQ(loops(2), 2000);
}

TEST(ConcurrentMap, NestedLoopsFinish) {
    std::vector<int> outer(16, 0);
    std::atomic<int> total{0};
    // Both levels reach the threshold of 9, so inner maps start from pool threads. They must still
    // finish, giving 16 × 32 ones.
    concurrentMap(outer, 9, [&](int) {
        std::vector<int> inner(32, 1);
        auto r = concurrentMap(inner, 9, [](int v) { return v; });
        for (int v : r) total += v;
        return 0;
    });
    EXPECT_EQ(total.load(), 16 * 32);
}

TEST(ConcurrentMap, AnExceptionOnAnyThreadReachesTheCaller) {
    // Thrown on pool threads too: one escaping a worker would end the process.
    for (std::size_t n : {5u, 1000u}) {
        std::vector<int> input(n);
        for (std::size_t i = 0; i < n; ++i)
            input[i] = static_cast<int>(i);
        std::atomic<int> tried{0};
        EXPECT_THROW(concurrentMap(input, 9,
                                   [&](int v) {
                                       ++tried;
                                       if (v % 2 == 1) throw std::bad_alloc();
                                       return v;
                                   }),
                     std::bad_alloc);
        if (n >= 9) {
            EXPECT_EQ(tried.load(), static_cast<int>(n));
        }
    }
}

TEST(ParallelFor, RunsCoverEveryIndexOnceInWholeRuns) {
    struct Case {
        std::size_t count, run;
    };
    // A run of 0 is checked as a run of 1, and a count of 0 allows no calls.
    for (const auto& c : {Case{0, 4}, Case{1, 4}, Case{5, 1}, Case{1000, 3}, Case{4096, 128}, Case{7, 0}}) {
        std::vector<std::atomic<int>> seen(c.count);
        std::atomic<bool> misshapen{false};
        parallelForRuns(c.count, c.run, [&](std::size_t begin, std::size_t end) {
            const std::size_t run = std::max<std::size_t>(c.run, 1);
            // Each run must start at a multiple of the run length, be non-empty and no longer than
            // a run. Only the final run, the one ending at count, may be short: 1000 in runs of 3
            // ends with [999, 1000).
            if (begin % run != 0 || end <= begin || end - begin > run || (end < c.count && end - begin != run))
                misshapen = true;
            for (std::size_t i = begin; i < end; ++i)
                ++seen[i];
        });
        EXPECT_FALSE(misshapen) << c.count << " in runs of " << c.run;
        // Every index is seen exactly once.
        for (std::size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(seen[i], 1) << "index " << i << " of " << c.count;
    }
}
