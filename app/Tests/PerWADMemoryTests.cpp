/*
 * Tests a memory that keeps one value per WAD path for one settings key, plus two small document
 * helpers. All paths of one memory live in a single map under that key, and each entry is a
 * two-item list of the value and a double time stamp taken from the memory's clock. Reads give a
 * value only when an entry has exactly that shape and type. Writing beyond the limit drops entries
 * that don't have that shape first, then the oldest by time stamp. Setting no value forgets the
 * path.
 */
#include "Document/ConflictChoice.h"
#include "Document/GameNames.h"
#include "Document/PendingInsertion.h"
#include "Document/PerWADMemory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace texelforge;
using test::TempFolder;

namespace {

// A clock that moves one second per reading.
struct Ticks {
    // Starts at 1000 and adds one before each reading, so the first reading is 1001 and every
    // later one is strictly greater, which gives each set a distinct, ordered time.
    double now = 1000;
    PerWADMemory<QString>::Clock clock() {
        // The lambda holds `this`, so the Ticks must outlive the memory that keeps this clock; the
        // test declares it before the memory for that reason.
        return [this] { return now += 1; };
    }
};

std::filesystem::path wad(int i) {
    return "/wads/file" + std::to_string(i) + ".wad";
}

} // namespace

TEST(PerWADMemoryTests, RemembersPerPathInOneMapAndForgets) {
    TempFolder folder;
    auto store = test::makeStore(folder.path());
    PerWADMemory<QString> games("gameByFile", 300, *store);

    games.set(QString("hexen2"), wad(1));
    // Spelled with "..", this path reads back separately from wad(1) below, so paths are used as
    // keys as written, without being resolved.
    games.set(QString("halflife"), std::filesystem::path("/wads/../wads/file1.wad"));
    // With no path, nothing is stored: the map below still holds only the two entries.
    games.set(QString("quake"), std::nullopt);

    EXPECT_EQ(games.value(wad(1)), QString("hexen2"));
    EXPECT_EQ(games.value(std::filesystem::path("/wads/../wads/file1.wad")), QString("halflife"));
    EXPECT_EQ(games.value(std::nullopt), std::nullopt);
    EXPECT_EQ(store->value("gameByFile").toMap().size(), 2);
    // The path is not a key of its own in the store; it exists only inside the map.
    EXPECT_FALSE(store->contains(Text::fromPath(wad(1))));

    const QVariantList entry = store->value("gameByFile").toMap().value(Text::fromPath(wad(1))).toList();
    ASSERT_EQ(entry.size(), 2);
    EXPECT_EQ(entry[0].toString(), "hexen2");
    // The time stamp is kept as a double even with the default clock.
    EXPECT_EQ(entry[1].typeId(), QMetaType::Double);

    games.set(std::nullopt, wad(1));
    EXPECT_EQ(games.value(wad(1)), std::nullopt);
    games.set(std::nullopt, wad(7)); // not remembered: the map is still written back, unchanged
    // Only the ".." spelling of file1 is left.
    EXPECT_EQ(store->value("gameByFile").toMap().size(), 1);
}

TEST(PerWADMemoryTests, AcceptsOnlyValuesOfExactlyItsType) {
    TempFolder folder;
    auto store = test::makeStore(folder.path());
    // Entries of every wrong shape: a string where a double is wanted, an int, a bare value that
    // is not a list, and an empty list.
    store->setValue("viewGammaByFile",
                    QVariantMap{{Text::fromPath(wad(1)), QVariantList{QString("0.8"), 5.0}},
                                {Text::fromPath(wad(2)), QVariantList{1, 5.0}},
                                {Text::fromPath(wad(3)), QVariantList{0.8, 5.0}},
                                {Text::fromPath(wad(4)), 0.8},
                                {Text::fromPath(wad(5)), QVariantList{}}});
    PerWADMemory<double> gamma("viewGammaByFile", 300, *store);
    EXPECT_EQ(gamma.value(wad(1)), std::nullopt);
    // An int 1 is not read as 1.0: the stored type must match exactly.
    EXPECT_EQ(gamma.value(wad(2)), std::nullopt);
    EXPECT_EQ(gamma.value(wad(3)), 0.8);
    EXPECT_EQ(gamma.value(wad(4)), std::nullopt);
    EXPECT_EQ(gamma.value(wad(5)), std::nullopt);

    PerWADMemory<QStringList> maps("mapsByFile", 300, *store);
    maps.set(QStringList{"/maps/e1m1.bsp", "/maps/e1m2.bsp"}, wad(1));
    EXPECT_EQ(maps.value(wad(1)), (QStringList{"/maps/e1m1.bsp", "/maps/e1m2.bsp"}));

    // A non-map value under the key reads as nothing, and the next set replaces it with a map.
    store->setValue("gameByFile", QString("not a map"));
    PerWADMemory<QString> games("gameByFile", 300, *store);
    EXPECT_EQ(games.value(wad(1)), std::nullopt);
    games.set(QString("quake"), wad(1));
    EXPECT_EQ(games.value(wad(1)), QString("quake"));
}

TEST(PerWADMemoryTests, TrimsTheOldestBeyondTheLimitAndMalformedEntriesFirst) {
    TempFolder folder;
    auto store = test::makeStore(folder.path());
    Ticks ticks;
    PerWADMemory<QString> games("gameByFile", 300, *store, ticks.clock());
    // This fills the memory to exactly its limit of 300 without trimming.
    for (int i = 0; i < 300; ++i)
        games.set(QString("quake"), wad(i));
    games.set(QString("hexen2"), wad(0)); // refreshes its time: wad(1) is now the oldest
    EXPECT_EQ(store->value("gameByFile").toMap().size(), 300);

    // The 301st path pushes out wad(1), which holds the smallest time now that wad(0) was
    // refreshed.
    games.set(QString("quake"), wad(300));
    auto entries = store->value("gameByFile").toMap();
    EXPECT_EQ(entries.size(), 300);
    EXPECT_FALSE(entries.contains(Text::fromPath(wad(1))));
    EXPECT_TRUE(entries.contains(Text::fromPath(wad(0))));
    EXPECT_TRUE(entries.contains(Text::fromPath(wad(300))));

    // Written by another program as a bare value: reads as nothing and is the first to go.
    entries.insert(Text::fromPath(wad(999)), QString("quake"));
    // Taking out wad(2) keeps the count at 300 with the bare entry added, so the next set must
    // trim exactly one.
    entries.remove(Text::fromPath(wad(2)));
    store->setValue("gameByFile", entries);
    EXPECT_EQ(games.value(wad(999)), std::nullopt);
    games.set(QString("quake"), wad(301));
    entries = store->value("gameByFile").toMap();
    EXPECT_EQ(entries.size(), 300);
    EXPECT_FALSE(entries.contains(Text::fromPath(wad(999))));
    // wad(3), the oldest well-formed entry, survives because the malformed one went instead.
    EXPECT_TRUE(entries.contains(Text::fromPath(wad(3))));
}

// Counts indices in `conflicts` that have no entry in `choices`: with conflicts {0, 2}, answering
// 2 leaves 1, and answering 0 as well leaves 0.
TEST(PendingInsertionTests, CountsConflictsWithoutAnAnswer) {
    PendingInsertion insertion;
    EXPECT_EQ(insertion.remainingConflicts(), 0);
    insertion.conflicts = {0, 2};
    insertion.choices[2] = ConflictChoice::skip;
    EXPECT_EQ(insertion.remainingConflicts(), 1);
    insertion.choices[0] = ConflictChoice::keepBoth;
    EXPECT_EQ(insertion.remainingConflicts(), 0);
}

TEST(GameNamesTests, JoinsNamesAsAlternatives) {
    // Three or more names take commas and a final ", or"; two take a bare "or"; one stands alone.
    EXPECT_EQ(GameNames::joined({"Quake", "Hexen II", "Half-Life"}), "Quake, Hexen II, or Half-Life");
    EXPECT_EQ(GameNames::joined({"Quake", "Half-Life"}), "Quake or Half-Life");
    EXPECT_EQ(GameNames::joined({"Quake"}), "Quake");
    // The standard registry gives these three names, in this order.
    EXPECT_EQ(GameNames::of(radidu::GameProfileRegistry::standard()), "Quake, Hexen II, or Half-Life");
}
