/*
 * Tests that the game picker puts one checkable item per game into a menu and keeps those items in
 * step with the model it is given. Without a model it lists all three games, none checked, and a
 * pick changes nothing. With a Half-Life document it shows only that game, checked, and keeps its
 * items between the menu's other actions. Once the model is gone it lists all three again.
 */
#include "ModelFixtures.h"

#include "Views/GamePicker.h"

#include <QAction>
#include <QMenu>

using namespace texelforge;

namespace {

// Flattens the items into text and checked-state pairs, so a whole menu state can be compared in
// one EXPECT_EQ.
std::vector<std::pair<std::string, bool>> items(const GamePicker& picker) {
    std::vector<std::pair<std::string, bool>> result;
    for (const QAction* item : picker.items())
        result.emplace_back(item->text().toStdString(), item->isChecked());
    return result;
}

struct GamePickerTest : test::ModelTest {};

} // namespace

TEST_F(GamePickerTest, WithoutAModelItListsEveryGameNoneCheckedAndAPickChangesNothing) {
    QMenu menu;
    GamePicker picker(menu, nullptr);
    const std::vector<std::pair<std::string, bool>> none = {
        {"Quake (id1)", false}, {"Hexen II", false}, {"Half-Life", false}};
    EXPECT_EQ(items(picker), none);
    // An item's data holds the game's key, the same string the model below is created with.
    EXPECT_EQ(picker.items().back()->data().toString(), "halflife");
    picker.items()[1]->trigger();
    EXPECT_EQ(items(picker), none);
}

TEST_F(GamePickerTest, ItsItemsStayWhereTheyWereInTheMenuAndFollowTheModelItIsGiven) {
    QMenu menu;
    QAction* first = menu.addAction("Before");
    auto* picker = new GamePicker(menu, nullptr);
    QAction* last = menu.addAction("After");
    auto model = this->model({test::texture("wall", 16, 16)}, "halflife");
    picker->setModel(model.get());
    EXPECT_EQ(items(*picker), (std::vector<std::pair<std::string, bool>>{{"Half-Life", true}}));
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions().front(), first);
    EXPECT_EQ(menu.actions().back(), last);

    // A window that goes leaves the picker without a model.
    model.reset();
    EXPECT_EQ(items(*picker).size(), 3u);
    // Before, the three game items and After make five actions, and After is still the last of
    // them.
    EXPECT_EQ(menu.actions().size(), 5);
    EXPECT_EQ(menu.actions().back(), last);
}
