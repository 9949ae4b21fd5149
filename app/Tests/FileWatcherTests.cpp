/*
 * Checks that a FileWatcher, given a path, a delay and a callback, folds a quick burst of writes
 * into one call and keeps following its path after the file is replaced by a rename or deleted and
 * written again. Each test writes a file in a TempFolder, counts calls in a local int captured by
 * reference, and changes the file with append or test::writeFile. The last test checks that
 * releasing the watcher stops a call that was still pending.
 */
#include "Document/FileWatcher.h"
#include "TestSupport.h"
#include "WatcherExpectations.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace texelforge;
using namespace std::chrono_literals;
using test::TempFolder;
using test::expectCalls;
namespace fs = std::filesystem;

namespace {

// The delay handed to each watcher; the three appends in the burst test follow each other far
// faster than this.
const auto delay = 150ms;

// Opens in append mode so each call adds to the end without truncating, and binary keeps the bytes
// as given. The stream closes when the function returns, so the write is on disk before the next
// step.
void append(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

} // namespace

TEST(FileWatcherTests, ABurstOfWritesCallsOnce) {
    TempFolder folder;
    const auto file = folder / "a.wad";
    test::writeFile(file, std::string("WAD2"));
    int calls = 0;
    FileWatcher watcher(file, delay, [&] { ++calls; });

    append(file, "1");
    append(file, "2");
    append(file, "3");
    expectCalls(calls, 1);
}

TEST(FileWatcherTests, SurvivesAReplaceByRename) {
    TempFolder folder;
    const auto file = folder / "a.wad";
    test::writeFile(file, std::string("WAD2 old"));
    int calls = 0;
    FileWatcher watcher(file, delay, [&] { ++calls; });

    const auto beside = folder / ".a.wad.new";
    test::writeFile(beside, std::string("WAD2 new"));
    // The rename replaces the watched file with a new one, and the later append shows the watcher
    // still sees writes to the replacement.
    fs::rename(beside, file);
    expectCalls(calls, 1);

    append(file, "more");
    expectCalls(calls, 2);
}

TEST(FileWatcherTests, FollowsADeletedFileThatComesBack) {
    TempFolder folder;
    const auto file = folder / "a.wad";
    test::writeFile(file, std::string("WAD2"));
    int calls = 0;
    FileWatcher watcher(file, delay, [&] { ++calls; });

    fs::remove(file);
    expectCalls(calls, 1);
    test::writeFile(file, std::string("WAD3"));
    expectCalls(calls, 2);
    append(file, "more");
    expectCalls(calls, 3);
}

TEST(FileWatcherTests, StaysSilentAfterRelease) {
    TempFolder folder;
    const auto file = folder / "a.wad";
    test::writeFile(file, std::string("WAD2"));
    int calls = 0;
    auto watcher = std::make_unique<FileWatcher>(file, delay, [&] { ++calls; });
    append(file, "1");
    // Twenty milliseconds is well under the 150 ms delay, so the call for the first append is
    // still pending when the watcher is released.
    QTest::qWait(20);
    watcher.reset();
    append(file, "2");
    QTest::qWait(test::watcherSettle);
    EXPECT_EQ(calls, 0);
}
