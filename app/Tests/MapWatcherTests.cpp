/*
 * Checks MapWatcher, which watches the folders of a list of map files and calls back once for each
 * settled burst of changes, after the given delay. Files are changed in place with rewrite or
 * replaced by renaming another file over them. expectCalls and test::watcherSettle come from the
 * shared watcher expectations. The cases cover files in one folder sharing a watch, a burst of
 * writes giving one call, following a file that replaced the original, leaving out paths that
 * cannot be watched, and silence after the watcher is destroyed.
 */
#include "Maps/MapWatcher.h"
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

// The wait handed to every watcher; the released-watcher test waits 30ms, well inside it.
const auto delay = 150ms;

// Rewrites the file in place, as map compilers do: same inode, truncated and written again.
void rewrite(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

TEST(MapWatcherTests, TwoMapsInOneFolderAreOneFolderAndEachChangeCallsOnce) {
    TempFolder folder;
    fs::create_directory(folder / "other");
    const auto a = folder / "a.map";
    const auto b = folder / "b.bsp";
    const auto c = folder / "other" / "c.map";
    for (const auto& file : {a, b, c})
        test::writeFile(file, std::string("{}"));
    int calls = 0;
    // folder/./b.bsp resolves to the same folder as a.map, so a and b share one folder and c adds
    // a second: 2 in all.
    MapWatcher watcher({a, folder / "." / "b.bsp", c}, delay, [&] { ++calls; });
    EXPECT_EQ(watcher.folders().size(), 2);

    rewrite(a, "{ }");
    // Each change is awaited before the next, so each one is its own burst and gives exactly one
    // call.
    expectCalls(calls, 1);
    rewrite(b, "{ }");
    expectCalls(calls, 2);
}

TEST(MapWatcherTests, ABurstCallsOnce) {
    TempFolder folder;
    const auto map = folder / "a.map";
    test::writeFile(map, std::string("{}"));
    int calls = 0;
    MapWatcher watcher({map}, delay, [&] { ++calls; });

    for (int i = 0; i < 10; ++i)
        rewrite(map, std::string(static_cast<std::size_t>(i + 1), '{'));
    // A file in the watched folder that is not in the list adds no call of its own.
    test::writeFile(folder / "a.log", std::string("compiled"));
    expectCalls(calls, 1);
}

TEST(MapWatcherTests, ARenameOverAndLaterRewritesInPlaceCall) {
    TempFolder folder;
    const auto map = folder / "a.bsp";
    test::writeFile(map, std::string("old"));
    int calls = 0;
    MapWatcher watcher({map}, delay, [&] { ++calls; });

    const auto beside = folder / "a.bsp.tmp";
    test::writeFile(beside, std::string("new"));
    // Renaming over the path replaces the file that was watched with a new one.
    fs::rename(beside, map);
    expectCalls(calls, 1);

    // The file now at the path is watched, not the one replaced.
    rewrite(map, "newer");
    expectCalls(calls, 2);
}

TEST(MapWatcherTests, UnwatchablePathsAreLeftOut) {
    TempFolder folder;
    int calls = 0;
    MapWatcher none({}, delay, [&] { ++calls; });
    EXPECT_TRUE(none.folders().isEmpty());
    // A file in a folder that does not exist yields no folder and no error.
    MapWatcher gone({folder / "missing" / "a.map"}, delay, [&] { ++calls; });
    EXPECT_TRUE(gone.folders().isEmpty());
}

TEST(MapWatcherTests, AReleasedWatcherNeverCalls) {
    TempFolder folder;
    const auto map = folder / "a.map";
    test::writeFile(map, std::string("{}"));
    int calls = 0;
    auto watcher = std::make_unique<MapWatcher>(std::vector<fs::path>{map}, delay, [&] { ++calls; });

    // A change whose call is still pending when the watcher goes.
    rewrite(map, "{ }");
    // Lets the event arrive, well within the delay.
    QTest::qWait(30);
    // The watcher is destroyed while the first change's call is still waiting, and a second change
    // follows; neither may call back.
    watcher.reset();
    rewrite(map, "{  }");
    QTest::qWait(test::watcherSettle);
    EXPECT_EQ(calls, 0);
}
