/*
 * Checks the fullbright findings and decal tests that DocumentModel derives from texture
 * statistics. A selection with up to eight uncounted textures is counted at once; larger ones go
 * to a background job whose results land after finishBackgroundWork. A newer background count
 * cancels a running one, and results for textures edited meanwhile are dropped. Findings are keyed
 * by lump id, outlive deselection and are reported through fullbrightIssuesChanged. Decal status
 * depends on the rendering's decal WAD flag and is cached per content.
 */
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace texelforge;
using test::finishBackgroundWork;
using test::ModelTest;
using test::texture;

namespace {

// Quake's fullbright colours are 224 to 255.
constexpr std::uint8_t glowing = 240;

struct DocumentModelStatisticsTests : ModelTest {
    // `count` textures with fullbright pixels, named to keep their order when sorted by name.
    static std::vector<radidu::Lump> glowingTextures(int count, const std::string& prefix) {
        std::vector<radidu::Lump> result;
        for (int i = 0; i < count; ++i)
            result.push_back(texture(prefix + std::to_string(10 + i), 8, 8, {1, glowing}));
        return result;
    }

    // Appends b to a copy of a, so each group keeps its order.
    static std::vector<radidu::Lump> join(std::vector<radidu::Lump> a, const std::vector<radidu::Lump>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Collects only the ids of the findings so they compare with test::ids.
    static std::set<radidu::UUID> keys(const DocumentModel::FullbrightIssues& issues) {
        std::set<radidu::UUID> result;
        for (const auto& entry : issues)
            result.insert(entry.first);
        return result;
    }
};

} // namespace

TEST_F(DocumentModelStatisticsTests, UpToEightAreCountedAtOnceAndMoreInTheBackground) {
    auto model = this->model(join(glowingTextures(9, "a"),
                                  std::vector{texture("plain", 8, 8), texture("*glow", 8, 8, {glowing})}));
    const auto lumps = model->container().lumps;
    QSignalSpy changed(model.get(), &DocumentModel::fullbrightIssuesChanged);

    // Neither a texture without fullbright pixels nor a liquid has a finding.
    model->setSelection(test::ids({lumps[9], lumps[10]}));
    EXPECT_TRUE(model->fullbrightIssues().empty());
    EXPECT_EQ(changed.count(), 0);

    // Eight is still counted at once: the findings are there without background work, with one
    // change signalled.
    const std::vector<radidu::Lump> eight(lumps.begin(), lumps.begin() + 8);
    model->setSelection(test::ids(eight));
    EXPECT_EQ(keys(model->fullbrightIssues()), test::ids(eight));
    // 32 is half of an 8 by 8 texture's 64 pixels with the two-colour fill; the all-glowing
    // repaint below gives 64.
    EXPECT_EQ(model->fullbrightIssues().at(lumps[0].id()),
              radidu::Issue(radidu::Issue::Kind::fullbrightPixels(32)));
    EXPECT_EQ(changed.count(), 1);

    // Deselected textures keep their findings; one more uncounted texture is counted at once.
    model->setSelection(test::ids(lumps));
    EXPECT_EQ(model->fullbrightIssues().size(), 9u);

    auto other = this->model(glowingTextures(9, "b"));
    other->setSelection(test::ids(other->container().lumps));
    // Nine uncounted textures go to the background, so nothing shows until that work is finished.
    EXPECT_TRUE(other->fullbrightIssues().empty());
    finishBackgroundWork();
    EXPECT_EQ(keys(other->fullbrightIssues()), test::ids(other->container().lumps));
}

TEST_F(DocumentModelStatisticsTests, ANewerBackgroundCountCancelsTheRunningOneAndASmallOneDoesNot) {
    const auto a = glowingTextures(9, "a");
    const auto b = glowingTextures(9, "b");
    const auto c = glowingTextures(2, "c");
    auto model = this->model(join(join(a, b), c));

    model->setSelection(test::ids(a));
    // Starting b's background count cancels a's, so only b's findings arrive.
    model->setSelection(test::ids(b));
    finishBackgroundWork();
    EXPECT_EQ(keys(model->fullbrightIssues()), test::ids(b));

    auto second = this->model(join(a, c));
    second->setSelection(test::ids(a));
    // Two textures are counted at once and leave a's background count running, so a's findings
    // join c's later.
    second->setSelection(test::ids(c));
    EXPECT_EQ(keys(second->fullbrightIssues()), test::ids(c));
    finishBackgroundWork();
    EXPECT_EQ(keys(second->fullbrightIssues()), test::ids(join(a, c)));
}

TEST_F(DocumentModelStatisticsTests, StaleResultsAreDropped) {
    // A texture edited while its count ran: its result is dropped, the others' are kept.
    const auto a = glowingTextures(9, "a");
    auto model = this->model(a);
    model->setSelection(test::ids(a));
    auto edited = model->container();
    edited.lumps[0] = test::repainted(a[0], {glowing, glowing});
    // The container changes after the count began, so the repainted texture's result no longer
    // fits its pixels.
    model->setContainer(edited);
    finishBackgroundWork();
    EXPECT_EQ(model->fullbrightIssues().size(), 8u);
    EXPECT_FALSE(model->fullbrightIssues().contains(a[0].id()));

    // The next count finds the edited texture uncounted, and drops the finding of a changed one.
    model->refreshDerived(false);
    EXPECT_EQ(model->fullbrightIssues().at(a[0].id()),
              radidu::Issue(radidu::Issue::Kind::fullbrightPixels(64)));
    edited.lumps[1] = test::repainted(a[1], {1});
    model->setContainer(edited);
    model->setSelection({});
    // Even with nothing selected, the refresh recounts the repainted texture, which has no
    // fullbright pixels left.
    model->refreshDerived(false);
    EXPECT_FALSE(model->fullbrightIssues().contains(a[1].id()));
    EXPECT_EQ(model->fullbrightIssues().size(), 8u);

    // A model that went away before its count ended is not touched.
    auto gone = this->model(glowingTextures(9, "g"));
    gone->setSelection(test::ids(gone->container().lumps));
    gone.reset();
    // The background work must finish without reaching the destroyed model.
    finishBackgroundWork();
}

TEST_F(DocumentModelStatisticsTests, OnlySeeThroughTexturesOfADecalWADAreDecals) {
    radidu::Palette::Colors colors{};
    colors[255] = {200, 10, 10};
    const radidu::Palette red(colors);
    colors[255] = {0, 0, 255};
    const radidu::Palette blue(colors);
    auto model = this->model({texture("{red", 8, 8, {255}, red), texture("{blue", 8, 8, {255}, blue),
                              texture("wall", 8, 8, {1}, red), test::opaque("lump", 10)},
                             "halflife");
    const auto lumps = model->container().lumps;
    // Without a decal WAD no lump counts as a decal.
    for (const auto& lump : lumps)
        EXPECT_FALSE(model->isDecal(lump)) << lump.name();

    // With decals.wad only the see-through texture on the red palette is a decal; the blue one,
    // the solid wall and the opaque lump are not.
    model->setRendering(
        texelforgekit::TextureRendering(model->profilePointer(), 1.0, std::nullopt, "decals.wad"));
    EXPECT_TRUE(model->isDecal(lumps[0]));
    EXPECT_FALSE(model->isDecal(lumps[1]));
    EXPECT_FALSE(model->isDecal(lumps[2]));
    EXPECT_FALSE(model->isDecal(lumps[3]));
    // Cached per content: the same texture repainted blue is tested again.
    auto repainted = lumps[0];
    repainted.setPayload(texture("{red", 8, 8, {255}, blue).payload());
    EXPECT_FALSE(model->isDecal(repainted));
}
