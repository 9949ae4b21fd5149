/*
 * Tests how DocumentModel reacts to a change of game profile and to connected maps set directly.
 * Setting the profile it already has emits nothing and keeps the generation and issues version. A
 * different profile emits profileChanged and renderingChanged, raises profileGeneration, clears
 * per-texture results and starts revalidation in the background. finishBackgroundWork drains that
 * queued work between checks. TearDown removes the remembered maps and games so settings don't
 * carry into other tests.
 */
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"

#include "RADIdu/Validation/Validator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace texelforge;
using test::finishBackgroundWork;
using test::ModelTest;
using test::texture;

namespace {

// Looks up a profile by id in the standard registry.
DocumentModel::ProfilePointer game(const std::string& id) {
    return radidu::GameProfileRegistry::standard().resolve(id);
}

struct DocumentModelProfileTests : ModelTest {
    void TearDown() override {
        ModelTest::TearDown();
        AppSettings::store().remove("mapsByFile");
        AppSettings::store().remove("gameByFile");
    }

    // Builds a successfully read map entry titled with the file name and listing the given texture
    // names, with no failure and the last field empty.
    static ConnectedMap connected(const std::filesystem::path& url, std::vector<std::string> textureNames) {
        return ConnectedMap{url, radidu::MapUsage::Map{url.filename().string(), std::move(textureNames), {}},
                            std::nullopt, std::nullopt};
    }
};

} // namespace

TEST_F(DocumentModelProfileTests, TheSameGameAgainChangesNothing) {
    auto model = this->model({texture("wall", 16, 16)});
    model->refreshDerived(true);
    QSignalSpy profile(model.get(), &DocumentModel::profileChanged);
    // Kept to show that an unchanged profile does not bump the issues version.
    const auto version = model->issuesVersion();

    model->setProfile(game("quake"));
    EXPECT_EQ(profile.count(), 0);
    EXPECT_EQ(model->profileGeneration(), 0);
    EXPECT_EQ(model->issuesVersion(), version);
    EXPECT_TRUE(model->isValidated());
}

TEST_F(DocumentModelProfileTests, AnotherGameEmptiesThePerTextureResultsAndValidatesEverythingAgain) {
    // Nine glowing textures, more than are counted or validated at once.
    std::vector<radidu::Lump> lumps;
    for (int i = 0; i < 9; ++i)
        lumps.push_back(texture("wall" + std::to_string(i), 16, 16, {1, 240}));
    auto model = this->model(lumps);
    model->setFileURL(temp / "textures.wad");
    model->refreshDerived(true);
    model->setSelection(test::ids(lumps));
    // Drained twice before the nine fullbright results are all available, as the assertion below
    // requires.
    finishBackgroundWork();
    finishBackgroundWork();
    ASSERT_EQ(model->fullbrightIssues().size(), 9u);
    ASSERT_TRUE(model->isValidated());

    QSignalSpy profile(model.get(), &DocumentModel::profileChanged);
    QSignalSpy rendering(model.get(), &DocumentModel::renderingChanged);
    model->setProfile(game("halflife"));
    EXPECT_EQ(profile.count(), 1);
    EXPECT_EQ(rendering.count(), 1);
    EXPECT_EQ(model->profile().id(), "halflife");
    EXPECT_EQ(model->rendering().profile().id(), "halflife");
    EXPECT_EQ(model->profileGeneration(), 1);
    EXPECT_TRUE(model->fullbrightIssues().empty()) << "Half-Life has no fullbright colours";
    // Nothing cached is left: all nine are validated again, in the background.
    EXPECT_FALSE(model->isValidated());
    EXPECT_TRUE(model->isValidating());
    finishBackgroundWork();
    EXPECT_TRUE(model->isValidated());

    // Back in Quake the fullbright pixels are counted again.
    model->setProfile(game("quake"));
    // Right after the switch the results are empty. They come back only once the background work
    // is drained.
    EXPECT_TRUE(model->fullbrightIssues().empty());
    finishBackgroundWork();
    finishBackgroundWork();
    EXPECT_EQ(model->fullbrightIssues().size(), 9u);

    // The decal flag follows the game and the file's name.
    model->setFileURL(temp / "decals.wad");
    model->setProfile(game("halflife"));
    EXPECT_TRUE(model->rendering().isDecalWAD());
    EXPECT_EQ(model->rendering().gamma(), 1.0);
}

// Hexen II offers no transparent category and Quake no randomTiles category, so both fall back to
// all. Half-Life keeps transparent, and Hexen II keeps liquid and needsAttention.
TEST_F(DocumentModelProfileTests, ACategoryTheNewGameDoesNotOfferReturnsToAll) {
    struct Case {
        std::string from;
        std::string to;
        SidebarCategory category;
        SidebarCategory expected;
    };
    const std::vector<Case> cases = {
        {"quake", "hexen2", SidebarCategory::transparent, SidebarCategory::all},
        {"halflife", "quake", SidebarCategory::randomTiles, SidebarCategory::all},
        {"quake", "halflife", SidebarCategory::transparent, SidebarCategory::transparent},
        {"quake", "hexen2", SidebarCategory::liquid, SidebarCategory::liquid},
        {"quake", "hexen2", SidebarCategory::needsAttention, SidebarCategory::needsAttention},
    };
    for (const auto& [from, to, category, expected] : cases) {
        // Each case builds a fresh model in the from game, with one texture whose name starts with
        // { and one with -0.
        auto model = this->model({texture("{fence", 16, 16), texture("-0tile", 16, 16)}, from);
        model->setCategory(category);
        model->setProfile(game(to));
        EXPECT_EQ(model->category(), expected) << from << " to " << to << " in " << category.rawValue();
    }
}

// The WAD holds two walls, floor, two lava frames and an opaque palette. Map a uses WALL, +0lava,
// sky1 and palette. Used is 4 (both walls by name regardless of case, plus both lava frames from
// +0lava), unused is 1 (floor), and missing is 2 (sky1, plus palette, which is not a texture). The
// unreadable map b is still remembered after a.
TEST_F(DocumentModelProfileTests, ConnectedMapsCountWhatTheyUseAndAreRememberedForTheFile) {
    auto model =
        this->model({texture("wall", 16, 16), texture("floor", 16, 16), texture("+0lava", 16, 16),
                     texture("+1lava", 16, 16), texture("wall", 16, 16), test::opaque("palette", 16)});
    const auto file = temp / "textures.wad";
    model->setFileURL(file);
    const auto mapA = temp / "a.bsp";
    const auto mapB = temp / "b.map";
    QSignalSpy usage(model.get(), &DocumentModel::mapUsageChanged);

    // A map that failed to read is remembered and shown, but uses nothing.
    model->setConnectedMaps({connected(mapA, {"WALL", "+0lava", "sky1", "palette"}),
                             ConnectedMap{mapB, std::nullopt, QString("unreadable"), std::nullopt}});
    EXPECT_EQ(usage.count(), 1);
    ASSERT_TRUE(model->mapUsage());
    EXPECT_EQ(model->counts().at(SidebarCategory::usedByMaps), 4) << "both walls and both lava frames";
    EXPECT_EQ(model->counts().at(SidebarCategory::unusedByMaps), 1);
    EXPECT_EQ(model->counts().at(SidebarCategory::missingFromWAD), 2)
        << "sky1, and the palette is no texture";
    EXPECT_EQ(DocumentModel::mapsMemory().value(file),
              (QStringList{QString::fromStdString(mapA.string()), QString::fromStdString(mapB.string())}));
    model->setCategory(SidebarCategory::unusedByMaps);
    EXPECT_EQ(test::names(model->visibleLumps()), (std::vector<std::string>{"floor"}));
    QSignalSpy counts(model.get(), &DocumentModel::countsChanged);
    // A refresh that leaves every count as it was emits no countsChanged.
    model->refreshDerived(false);
    EXPECT_EQ(counts.count(), 0) << "unchanged counts tell nobody";

    // Re-read in place: new counts, the memory is not written again.
    DocumentModel::mapsMemory().set(QStringList{"untouched"}, file);
    // The same two URLs read again count as an in-place re-read. The "untouched" value stored just
    // before shows that the memory was not written.
    model->setConnectedMaps({connected(mapA, {"floor"}), connected(mapB, {})});
    EXPECT_EQ(model->counts().at(SidebarCategory::usedByMaps), 1);
    EXPECT_EQ(model->counts().at(SidebarCategory::missingFromWAD), 0);
    EXPECT_EQ(DocumentModel::mapsMemory().value(file), QStringList{"untouched"});

    // An empty list clears the map usage, the remembered maps and the three map categories, and
    // returns the category to all.
    model->setConnectedMaps({});
    EXPECT_FALSE(model->mapUsage());
    EXPECT_EQ(DocumentModel::mapsMemory().value(file), std::nullopt);
    for (const auto category :
         {SidebarCategory::usedByMaps, SidebarCategory::unusedByMaps, SidebarCategory::missingFromWAD})
        EXPECT_FALSE(model->counts().contains(category));
    EXPECT_EQ(model->category(), SidebarCategory::all);
}
