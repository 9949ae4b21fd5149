/*
 * Checks how a DocumentModel orders, filters and narrows its visible lumps: every sort order in
 * both directions, animation grouping, search text, sidebar categories and the selection. The
 * fixture's six lumps are chosen so that no two orders agree. The tests change one view setting at
 * a time and compare visibleLumps by name. sorted applies the current order to any list of lumps,
 * so it is checked against the same expected lists.
 */
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace texelforge;
using test::ModelTest;
using test::names;
using test::opaque;
using test::texture;

namespace {

using Names = std::vector<std::string>;

struct DocumentModelSortingTests : ModelTest {
    // Six Quake lumps that every order puts differently: name ranks (numbers by value, letter case
    // ignored, so the two wall2 tie and keep their file order), areas and widths, categories, colours used
    // and encoded sizes (40 + width × height for one level; the opaque lump's bytes).
    std::vector<radidu::Lump> lumps() {
        // Numbers by value put wall2 before wall10; by dimensions wall10 and Wall2 tie at 4096
        // pixels and the narrower wall10 (64 against 128) comes first.
        return {
            texture("wall10", 64, 64, {1, 2, 3, 4, 5}), // solid, 4096 px, 5 colours, 4136 bytes
            texture("Wall2", 128, 32, {9}),             // solid, 4096 px, 1 colour, 4136 bytes
            texture("*water", 32, 32, {1, 2}),          // liquid, 1024 px, 2 colours
            texture("sky", 32, 16, {1, 2, 3}),          // sky, 512 px, 3 colours
            opaque("palette", 200),                     // other, no texture, 200 bytes
            texture("wall2", 16, 16, {1, 2, 3, 4}),     // solid, 256 px, 4 colours
        };
    }
};

} // namespace

TEST_F(DocumentModelSortingTests, EveryOrderAscendingAndAsTheFullReversal) {
    auto model = this->model(lumps());
    struct Case {
        GridSortOrder order;
        Names ascending;
    };
    // Under kind, names stay ranked inside each category, so the solids Wall2, wall2 and wall10
    // lead; under size wall10 and Wall2 tie at 4136 bytes.
    const std::vector<Case> cases = {
        {GridSortOrder::fileOrder, {"wall10", "Wall2", "*water", "sky", "palette", "wall2"}},
        {GridSortOrder::name, {"*water", "palette", "sky", "Wall2", "wall2", "wall10"}},
        {GridSortOrder::dimensions, {"palette", "wall2", "sky", "*water", "wall10", "Wall2"}},
        {GridSortOrder::kind, {"Wall2", "wall2", "wall10", "*water", "sky", "palette"}},
        {GridSortOrder::colors, {"palette", "Wall2", "*water", "sky", "wall2", "wall10"}},
        {GridSortOrder::size, {"palette", "wall2", "sky", "*water", "Wall2", "wall10"}},
    };
    for (const auto& [order, ascending] : cases) {
        model->setSortOrder(order);
        model->setSortAscending(true);
        EXPECT_EQ(names(model->visibleLumps()), ascending) << order.rawValue();
        model->setSortAscending(false);
        // Descending is the exact reverse of ascending, ties included, so Wall2 and wall2 swap
        // places too.
        EXPECT_EQ(names(model->visibleLumps()), Names(ascending.rbegin(), ascending.rend()))
            << order.rawValue();
        // Contact sheets sort the whole container the same way.
        EXPECT_EQ(names(model->sorted(model->container().lumps)),
                  Names(ascending.rbegin(), ascending.rend()));
    }
}

TEST_F(DocumentModelSortingTests, ColourCountsComeFromTheStatisticsAndFollowThePixels) {
    auto model = this->model(lumps());
    const auto container = model->container();
    EXPECT_EQ(model->colorCount(container.lumps[0]), 5);
    // A lump that is no texture has no colour count, and it sorts first under colors.
    EXPECT_EQ(model->colorCount(container.lumps[4]), std::nullopt);
    // A lump that is not in the container is counted too.
    EXPECT_EQ(model->colorCount(texture("black", 8, 8, {0})), 1);

    // New pixels for the same texture are counted again; a new name alone keeps the count.
    auto edited = container;
    edited.lumps[0] = test::repainted(container.lumps[0], {7});
    edited.lumps[5].setName("wall3");
    model->setContainer(edited);
    model->setSortOrder(GridSortOrder::colors);
    EXPECT_EQ(model->colorCount(edited.lumps[0]), 1);
    // wall10 now has one colour like Wall2 and follows it, matching their name ranks (2 before 10)
    // rather than file order; wall3 keeps four colours and stays last.
    EXPECT_EQ(names(model->visibleLumps()), (Names{"palette", "Wall2", "wall10", "*water", "sky", "wall3"}));
}

TEST_F(DocumentModelSortingTests, TheNameRanksFollowRenames) {
    auto model = this->model({texture("b", 8, 8), texture("a", 8, 8)});
    EXPECT_EQ(names(model->visibleLumps()), (Names{"a", "b"}));
    auto renamed = model->container();
    renamed.lumps[0].setName("c");
    model->setContainer(renamed);
    // The list is checked after refreshVisible, which sorts again with the new name c.
    model->refreshVisible();
    EXPECT_EQ(names(model->visibleLumps()), (Names{"a", "c"}));
}

TEST_F(DocumentModelSortingTests, DuplicateIdentitiesTakeTheirFirstFilePosition) {
    const auto twin = texture("same", 8, 8);
    auto model = this->model({texture("other", 8, 8), twin, texture("same", 8, 8), twin});
    // With grouping off the two "same" names tie, so file position alone decides.
    model->setGroupsAnimations(false);
    // The later copy of the twin sorts at the first one's position, before the other "same".
    const auto sorted = model->sorted({model->container().lumps[2], model->container().lumps[3]});
    EXPECT_EQ(sorted.front().id(), twin.id());
}

TEST_F(DocumentModelSortingTests, GroupingAnimationsChangesOnlyTheNameOrder) {
    // +1lava groups under +0lava, which ranks before +0lavb.
    auto model = this->model({texture("+0lavb", 8, 8), texture("+1lava", 8, 8), texture("wall", 16, 16)});
    model->setGroupsAnimations(false);
    // Without grouping the names rank alone, and +0lavb comes before +1lava.
    EXPECT_EQ(names(model->visibleLumps()), (Names{"+0lavb", "+1lava", "wall"}));
    model->setGroupsAnimations(true);
    EXPECT_EQ(names(model->visibleLumps()), (Names{"+1lava", "+0lavb", "wall"}));
    model->setSortAscending(false);
    // Descending reverses the whole list, group included, so wall comes first and +1lava last.
    EXPECT_EQ(names(model->visibleLumps()), (Names{"wall", "+0lavb", "+1lava"}));

    model->setSortOrder(GridSortOrder::dimensions);
    const Names byDimensions = names(model->visibleLumps());
    model->setGroupsAnimations(false);
    // Grouping leaves the other orders alone: the dimension order is the same either way.
    EXPECT_EQ(names(model->visibleLumps()), byDimensions);
}

TEST_F(DocumentModelSortingTests, SearchIsTrimmedOfSpacesAndTabsAndIgnoresCase) {
    auto model = this->model({texture("+0LAVA1", 8, 8), texture("lava_top", 8, 8), texture("wall", 8, 8)});
    struct Case {
        QString text;
        Names shown;
    };
    const std::vector<Case> cases = {
        {"   ", {"+0LAVA1", "lava_top", "wall"}},
        {" \tLaVa  ", {"+0LAVA1", "lava_top"}},
        {QString::fromUtf8("\u00A0lava\u2003"), {"+0LAVA1", "lava_top"}},
        {"lava\n", {}}, // line breaks are not trimmed
        {"_T", {"lava_top"}},
        {"a w", {}},
    };
    for (const auto& [text, shown] : cases) {
        model->setSearchText(text);
        EXPECT_EQ(names(model->visibleLumps()), shown) << text.toStdString();
    }
}

TEST_F(DocumentModelSortingTests, CategoriesShowTheirKindsAndNothingWithoutFindingsOrMaps) {
    auto model = this->model({texture("wall", 8, 8), texture("*water", 8, 8), texture("sky1", 8, 8),
                              texture("+0lava", 8, 8), texture("+alava", 8, 8), texture("{fence", 8, 8),
                              opaque("palette", 768)});
    model->setSortOrder(GridSortOrder::fileOrder);
    struct Case {
        SidebarCategory category;
        Names shown;
    };
    // +alava counts as animated like +0lava; nothing here is a random tile, needs attention or is
    // missing from the WAD.
    const std::vector<Case> cases = {
        {SidebarCategory::all, {"wall", "*water", "sky1", "+0lava", "+alava", "{fence", "palette"}},
        {SidebarCategory::solid, {"wall"}},
        {SidebarCategory::liquid, {"*water"}},
        {SidebarCategory::sky, {"sky1"}},
        {SidebarCategory::animated, {"+0lava", "+alava"}},
        {SidebarCategory::transparent, {"{fence"}},
        {SidebarCategory::randomTiles, {}},
        {SidebarCategory::other, {"palette"}},
        {SidebarCategory::needsAttention, {}},
        {SidebarCategory::missingFromWAD, {}},
    };
    for (const auto& [category, shown] : cases) {
        model->setCategory(category);
        EXPECT_EQ(model->category(), category);
        EXPECT_EQ(names(model->visibleLumps()), shown) << category.rawValue();
    }
    // Counts leave out categories with no members, so randomTiles has no key.
    EXPECT_EQ(model->counts().at(SidebarCategory::animated), 2);
    EXPECT_FALSE(model->counts().contains(SidebarCategory::randomTiles));

    // Without maps the map categories show nothing and give way to all at the next refresh.
    model->setCategory(SidebarCategory::usedByMaps);
    EXPECT_TRUE(model->visibleLumps().empty());
    model->setCategory(SidebarCategory::unusedByMaps);
    EXPECT_TRUE(model->visibleLumps().empty());
    // The refresh finds no maps and resets the category to all, which shows all seven lumps again.
    model->refreshDerived(false);
    EXPECT_EQ(model->category(), SidebarCategory::all);
    EXPECT_EQ(model->visibleLumps().size(), 7u);
}

TEST_F(DocumentModelSortingTests, TheSelectionNarrowsToWhatShowsAndStaysNarrow) {
    auto model = this->model({texture("lava1", 8, 8), texture("lava2", 8, 8), texture("wall", 8, 8)});
    const auto lumps = model->container().lumps;
    QSignalSpy selection(model.get(), &DocumentModel::selectionChanged);
    model->setSelection(test::ids(lumps));
    // Setting the same ids again emits no selectionChanged.
    model->setSelection(test::ids(lumps));
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(model->selectedLumps().size(), 3u);
    EXPECT_FALSE(model->singleSelectedTexture());

    model->setSearchText("lava");
    // Filtering by lava drops wall from the selection and notifies once.
    EXPECT_EQ(model->selection(), test::ids({lumps[0], lumps[1]}));
    EXPECT_EQ(selection.count(), 2);
    model->setSearchText("");
    // Clearing the search shows wall again but does not put it back in the selection.
    EXPECT_EQ(model->selection(), test::ids({lumps[0], lumps[1]}));
    EXPECT_EQ(names(model->selectedLumps()), (Names{"lava1", "lava2"}));

    model->setSelection(test::ids({lumps[2]}));
    // One selected texture gives singleSelectedTexture; three did not.
    EXPECT_TRUE(model->singleSelectedTexture());
}
