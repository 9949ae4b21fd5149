/*
 * Drives SidebarView over real DocumentModels and checks what it lists, how it shows counts and
 * selection, how its game menu and map rows follow the model, and how its symbols are drawn. The
 * fixture builds a model per test with makeModel and reads the sidebar back as text lines with
 * outline. It clicks rows through the tree view's viewport, so assertions see rows as Qt holds
 * them. View and model stay in step both ways: clicks and key presses set the model's category,
 * and changes to the model's category, profile, lumps or connected maps update the rows in place.
 * Tests that grab pixels show the widget and wait until it is exposed first.
 */
#include "ModelFixtures.h"
#include "UserInput.h"

#include "Style/Theme.h"
#include "Views/GameMenuButton.h"
#include "Views/GamePicker.h"
#include "Views/SidebarRowDelegate.h"
#include "Views/SidebarView.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace texelforge;
using test::opaque;
using test::texture;

namespace {

struct SidebarViewTest : test::ModelTest {
    // QLocale::setDefault is process-wide and several tests change it, so the default is reset
    // before the base fixture's own cleanup.
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        test::ModelTest::TearDown();
    }

    // A model over a document of the game; `detected` leaves its game unchosen.
    std::unique_ptr<DocumentModel> makeModel(std::vector<radidu::Lump> lumps,
                                             const std::string& game = "quake", bool detected = false) {
        return std::make_unique<DocumentModel>(
            document(std::move(lumps), game, detected ? std::nullopt : std::optional(std::string())));
    }

    // The list as lines: section titles, then "  title count" per row (the count of category rows only).
    static std::vector<std::string> outline(const SidebarView& sidebar) {
        std::vector<std::string> lines;
        const QStandardItemModel& rows = sidebar.rows();
        for (int section = 0; section < rows.rowCount(); ++section) {
            const QStandardItem* header = rows.item(section);
            lines.push_back(header->text().toStdString());
            for (int row = 0; row < header->rowCount(); ++row) {
                const QModelIndex index = header->child(row)->index();
                std::string line = "  " + index.data().toString().toStdString();
                // Only category rows carry a count. Map file rows and the compare footer are
                // listed by title alone.
                if (index.data(SidebarView::kindRole).toInt() == int(SidebarView::RowKind::category))
                    line += " " + index.data(Qt::AccessibleDescriptionRole).toString().toStdString();
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Lists the picker's game names, or with checkedOnly just the checked ones, which is the game
    // in use.
    static std::vector<std::string> itemTexts(const GamePicker& picker, bool checkedOnly = false) {
        std::vector<std::string> texts;
        for (const QAction* item : picker.items())
            if (!checkedOnly || item->isChecked()) texts.push_back(item->text().toStdString());
        return texts;
    }

    // Clicks the centre of the row's visual rectangle in the viewport, so the sidebar has to be
    // shown for the rectangle to land on the row.
    static void click(SidebarView& sidebar, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {}) {
        QTreeView& list = sidebar.list();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(index).center());
    }

    // Builds a connected map named after the file name of its path, using only the given texture
    // names.
    static ConnectedMap map(const std::string& path, std::vector<std::string> textures) {
        const std::filesystem::path url(path);
        return ConnectedMap{url, radidu::MapUsage::Map{url.filename().string(), std::move(textures), {}},
                            std::nullopt, std::nullopt};
    }
};

// Every kind of Quake surface once, and the palette.
std::vector<radidu::Lump> quakeLumps() {
    // One lump for each Quake content category by its name prefix, plus a palette lump that counts
    // as Other, giving six lumps in all.
    return {texture("wall", 16, 16),   texture("*water", 16, 16), texture("sky1", 32, 16),
            texture("+0lava", 16, 16), texture("{fence", 16, 16), opaque("palette", 768)};
}

} // namespace

TEST_F(SidebarViewTest, AnEmptyWADShowsTheContentsHeaderAloneTheMapsSectionAndTheFooter) {
    auto model = makeModel({});
    SidebarView sidebar(*model);
    // An empty WAD lists no content category under its header, yet the Maps section and its footer
    // are still there.
    EXPECT_EQ(outline(sidebar), (std::vector<std::string>{"Contents", "Maps", "  Compare with Maps…"}));
    EXPECT_TRUE(sidebar.categories().empty());
    ASSERT_NE(sidebar.compareButton(), nullptr);
    EXPECT_EQ(sidebar.compareButton()->text(), "Compare with Maps…");
    // Comparing maps is not built yet: both ways in are shown, disabled.
    EXPECT_FALSE(sidebar.compareButton()->isEnabled());
    EXPECT_FALSE(sidebar.addMapsButton().isEnabled());
    EXPECT_EQ(sidebar.addMapsButton().toolTip(), "Compare with more maps");
    EXPECT_EQ(sidebar.addMapsButton().accessibleName(), "Compare with Maps…");
    EXPECT_EQ(sidebar.gameMenuButton().text(), "Game: Quake");
    EXPECT_EQ(sidebar.formatLabel().text(), "Format: WAD2");

    // Once given a way, both buttons call it.
    int calls = 0;
    // Clicks on a disabled button do nothing, so reaching two calls shows that setting the
    // callback enables both the footer and the header button.
    sidebar.setCompareWithMaps([&calls] { ++calls; });
    sidebar.resize(220, 500);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QTest::mouseClick(sidebar.compareButton(), Qt::LeftButton);
    QTest::mouseClick(&sidebar.addMapsButton(), Qt::LeftButton);
    EXPECT_EQ(calls, 2);
}

TEST_F(SidebarViewTest, AQuakeWADShowsItsGamesContentsTheChecksRowAndADetectedGameMenu) {
    // A fixed English locale keeps the badges and titles the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto model = makeModel(quakeLumps(), "quake", true);
    // Derived data is refreshed and background work is finished before the view is built, so the
    // checks row has its count.
    model->refreshDerived(true);
    test::finishBackgroundWork();
    SidebarView sidebar(*model);
    // The attention count is taken from the model, so this test checks only that the row shows it,
    // not how it is computed.
    const auto attention = std::to_string(model->counts().at(SidebarCategory::needsAttention));
    const std::vector<std::string> expected = {"Contents",
                                               "  All Textures 6",
                                               "  Solid 1",
                                               "  Liquids 1",
                                               "  Sky 1",
                                               "  Animated 1",
                                               "  Transparent 1",
                                               "  Other Lumps 1",
                                               "Checks",
                                               "  Needs Attention " + attention,
                                               "Maps",
                                               "  Compare with Maps…"};
    EXPECT_EQ(outline(sidebar), expected);
    EXPECT_EQ(sidebar.gameMenuButton().text(), "Game: Quake (detected)");
    EXPECT_EQ(sidebar.gameMenuButton().toolTip(), "Choose the game this WAD is for");
    EXPECT_TRUE(sidebar.gameMenuButton().isEnabled());
    EXPECT_TRUE(sidebar.gameMenuButton().showsChevron());
    // A WAD2 file offers both Quake and Hexen II, and the detected game is the checked one.
    EXPECT_EQ(itemTexts(sidebar.gamePicker()), (std::vector<std::string>{"Quake (id1)", "Hexen II"}));
    EXPECT_EQ(itemTexts(sidebar.gamePicker(), true), (std::vector<std::string>{"Quake (id1)"}));

    sidebar.resize(220, 520);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    EXPECT_TRUE(test::saveScreenshot(sidebar, "sidebar-quake"));

    // The symbols' tints: the warning colour for the checks, the accent for the rest (here not selected).
    const QImage image = sidebar.list().grab().toImage();
    // A saturated pixel of the colour's hue in front of the title; edges blend into the background.
    const auto tinted = [&](SidebarCategory category, const QColor& colour) {
        const QRect row = sidebar.list().visualRect(*sidebar.indexOf(category));
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x < row.left() + 30; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Low-saturation pixels are skipped because their hue carries little meaning. A
                // hue within 12 degrees counts as the colour.
                if (pixel.hsvSaturationF() > 0.4 && std::abs(pixel.hsvHue() - colour.hsvHue()) < 12)
                    return true;
            }
        return false;
    };
    // The accent is the list palette's Highlight colour.
    const QColor accent = sidebar.list().palette().color(QPalette::Highlight);
    // Each test is paired with its opposite, so one tint cannot pass for both rows.
    EXPECT_TRUE(tinted(SidebarCategory::needsAttention, Theme::warning()));
    EXPECT_FALSE(tinted(SidebarCategory::needsAttention, accent));
    EXPECT_TRUE(tinted(SidebarCategory::sky, accent));
    EXPECT_FALSE(tinted(SidebarCategory::sky, Theme::warning()));
}

TEST_F(SidebarViewTest, TheCategorySymbolsStandOutThreeToOneInDarkSchemes) {
    auto model = makeModel(quakeLumps());
    model->refreshDerived(true);
    test::finishBackgroundWork();
    const std::pair<const char*, QPalette> palettes[] = {{"dark", test::darkPalette()},
                                                         {"Fusion dark", test::fusionDarkPalette()},
                                                         {"darker scheme", test::darkerSchemePalette()}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        // A fresh sidebar is built for each palette, so no tint is left over from the previous
        // scheme.
        SidebarView sidebar(*model);
        sidebar.setPalette(palette);
        sidebar.resize(220, 520);
        sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
        const QImage image = sidebar.list().grab().toImage();
        // Rows not selected: the accent's symbol and the warning's.
        for (const SidebarCategory category : {SidebarCategory::sky, SidebarCategory::needsAttention}) {
            SCOPED_TRACE(category.rawValue());
            const QRect row = sidebar.list().visualRect(*sidebar.indexOf(category));
            // The background is sampled one pixel in from the row's left edge, at its vertical
            // centre, where no symbol is drawn.
            const QColor background = image.pixelColor(row.left() + 1, row.center().y());
            // Contrast ratios are at least 1, so starting at 1 fails the check if no symbol pixel
            // stands out.
            double strongest = 1;
            // Only the symbol's square is scanned: symbolSide pixels wide, starting at
            // leadingInset from the row's left edge.
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left() + SidebarRowDelegate::leadingInset;
                     x < row.left() + SidebarRowDelegate::leadingInset + SidebarRowDelegate::symbolSide; ++x)
                    strongest = std::max(strongest, Theme::contrast(image.pixelColor(x, y), background));
            EXPECT_GE(strongest, 3.0);
        }
        // A screenshot is saved only for the darker scheme.
        if (std::string(name) == "darker scheme") test::saveScreenshot(sidebar, "sidebar-darker-scheme");
    }
}

TEST_F(SidebarViewTest, CountsFollowTheModelWithTheLocalesGroupingAndAMissingCountIsZero) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<radidu::Lump> lumps;
    // 1234 one-byte lumps are all Other, so the All and Other counts both reach four digits and
    // show the group separator.
    for (int i = 0; i < 1234; ++i)
        lumps.push_back(opaque("lump" + std::to_string(i), 1));
    auto model = makeModel(std::move(lumps));
    SidebarView sidebar(*model);
    const auto badge = [&](SidebarCategory category) {
        return sidebar.indexOf(category)->data(Qt::AccessibleDescriptionRole).toString().toStdString();
    };
    // No sky lump exists, so counts() has no sky entry and the badge must fall back to "0".
    ASSERT_FALSE(model->counts().contains(SidebarCategory::sky));
    EXPECT_EQ(badge(SidebarCategory::sky), "0");
    EXPECT_EQ(badge(SidebarCategory::all), "1,234");
    EXPECT_EQ(badge(SidebarCategory::other), "1,234");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The same row reads "1.234" after the default locale changes without rebuilding the view, so
    // the number is formatted when the role is read.
    EXPECT_EQ(badge(SidebarCategory::all), "1.234");

    // An edit changes the counts in place.
    model->deleteLumps({model->container().lumps.front().id()});
    // Deleting one lump updates the badge through the model, from 1,234 to 1,233 in German
    // grouping.
    EXPECT_EQ(badge(SidebarCategory::all), "1.233");
}

TEST_F(SidebarViewTest, TheSelectionIsTheModelsCategoryAndDeselectingKeepsIt) {
    auto model = makeModel(quakeLumps());
    SidebarView sidebar(*model);
    sidebar.resize(220, 520);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QItemSelectionModel& selection = *sidebar.list().selectionModel();
    const auto selected = [&] {
        const QModelIndexList rows = selection.selectedRows();
        // Returns the title when exactly one row is selected; otherwise it returns the number of
        // selected rows, so "0" means nothing is selected.
        return rows.size() == 1 ? rows.front().data().toString().toStdString() : std::to_string(rows.size());
    };
    // A new model starts on All Textures, and the view selects that row.
    EXPECT_EQ(selected(), "All Textures");

    click(sidebar, *sidebar.indexOf(SidebarCategory::sky));
    EXPECT_EQ(model->category(), SidebarCategory::sky);
    EXPECT_EQ(selected(), "Sky");

    // Ctrl-click on the selected row, a click on a header, a click below the rows, a cleared selection.
    click(sidebar, *sidebar.indexOf(SidebarCategory::sky), Qt::ControlModifier);
    // None of these four actions may drop or move the selection: it stays on Sky and the model
    // keeps its category.
    EXPECT_EQ(selected(), "Sky");
    click(sidebar, sidebar.rows().item(0)->index());
    EXPECT_EQ(selected(), "Sky");
    QTest::mouseClick(sidebar.list().viewport(), Qt::LeftButton, {},
                      QPoint(20, sidebar.list().viewport()->height() - 5));
    EXPECT_EQ(selected(), "Sky");
    selection.clearSelection();
    EXPECT_EQ(selected(), "Sky");
    EXPECT_EQ(model->category(), SidebarCategory::sky);

    // The model's category, however set, is the row shown; one that is not listed shows none.
    model->setCategory(SidebarCategory::needsAttention);
    // Setting the model's category moves the selection without any click.
    EXPECT_EQ(selected(), "Needs Attention");
    model->setCategory(SidebarCategory::usedByMaps);
    // usedByMaps has no row without connected maps, so nothing is selected.
    EXPECT_EQ(selected(), "0");
}

TEST_F(SidebarViewTest, PickingQuakeForAHexenIIWADMovesTheCheckAndTheGameIsNoLongerDetected) {
    auto model = makeModel({texture("wall", 16, 16)}, "hexen2", true);
    SidebarView sidebar(*model);
    ASSERT_EQ(model->profile().id(), "hexen2");
    EXPECT_EQ(sidebar.gameMenuButton().text(), "Game: Hexen II (detected)");
    EXPECT_EQ(itemTexts(sidebar.gamePicker()), (std::vector<std::string>{"Quake (id1)", "Hexen II"}));
    EXPECT_EQ(itemTexts(sidebar.gamePicker(), true), (std::vector<std::string>{"Hexen II"}));
    // Hexen II has no transparent row.
    EXPECT_FALSE(sidebar.indexOf(SidebarCategory::transparent));

    // The first item is Quake. Triggering it sets both the profile and the document's chosen game,
    // so the label loses "(detected)".
    sidebar.gamePicker().items().front()->trigger();
    EXPECT_EQ(model->profile().id(), "quake");
    EXPECT_EQ(model->document()->chosenGame(), "quake");
    EXPECT_EQ(itemTexts(sidebar.gamePicker(), true), (std::vector<std::string>{"Quake (id1)"}));
    EXPECT_EQ(sidebar.gameMenuButton().text(), "Game: Quake");
    // Switching to Quake adds the transparent row that Hexen II lacked.
    EXPECT_TRUE(sidebar.indexOf(SidebarCategory::transparent));

    // The check follows the game however it changes.
    model->setProfile(radidu::GameProfileRegistry::standard().profile("hexen2"));
    // Setting the profile directly on the model also moves the check.
    EXPECT_EQ(itemTexts(sidebar.gamePicker(), true), (std::vector<std::string>{"Hexen II"}));
}

TEST_F(SidebarViewTest, AWAD3OffersHalfLifeAloneInADisabledMenuWithoutChevron) {
    auto model = makeModel({texture("wall", 16, 16)}, "halflife");
    SidebarView sidebar(*model);
    // A WAD3 file offers Half-Life alone, so the menu is disabled and shows no chevron.
    EXPECT_EQ(itemTexts(sidebar.gamePicker()), (std::vector<std::string>{"Half-Life"}));
    EXPECT_EQ(itemTexts(sidebar.gamePicker(), true), (std::vector<std::string>{"Half-Life"}));
    EXPECT_FALSE(sidebar.gameMenuButton().isEnabled());
    EXPECT_FALSE(sidebar.gameMenuButton().showsChevron());
    EXPECT_EQ(sidebar.gameMenuButton().text(), "Game: Half-Life");
    EXPECT_EQ(sidebar.formatLabel().text(), "Format: WAD3");
    EXPECT_TRUE(sidebar.indexOf(SidebarCategory::randomTiles));
    // The chevron takes room only when it is drawn.
    GameMenuButton& button = sidebar.gameMenuButton();
    // The width without chevron is measured first, then compared after the chevron is turned on.
    const int plain = button.sizeHint().width();
    button.setShowsChevron(true);
    EXPECT_GT(button.sizeHint().width(), plain);
}

TEST_F(SidebarViewTest, ConnectedMapsListTheirFilesThenTheMapCategoriesInPlaceOfTheButton) {
    auto model = makeModel({texture("wall", 16, 16), texture("floor", 16, 16)});
    SidebarView sidebar(*model);
    // The WAD holds wall and floor, while the maps use wall and sky4. That gives Used 1 (wall),
    // Unused 1 (floor) and Missing 1 (sky4, not in the WAD).
    model->setConnectedMaps({map("/maps/e1m1.bsp", {"wall", "sky4"}), map("/maps/dm2.map", {"wall"})});
    const std::vector<std::string> lines = outline(sidebar);
    const std::vector<std::string> maps(std::find(lines.begin(), lines.end(), "Maps"), lines.end());
    EXPECT_EQ(maps, (std::vector<std::string>{"Maps", "  e1m1.bsp", "  dm2.map", "  Used 1", "  Unused 1",
                                              "  Missing 1"}));
    // While maps are connected, the footer button is removed and the map categories take its
    // place.
    EXPECT_EQ(sidebar.compareButton(), nullptr);
    // The header's plus button stays.
    EXPECT_EQ(sidebar.addMapsButton().toolTip(), "Compare with more maps");

    model->setCategory(SidebarCategory::missingFromWAD);
    EXPECT_EQ(sidebar.list().selectionModel()->selectedRows().value(0).data().toString(), "Missing");
    // Clearing the maps brings the footer button back and removes the map categories.
    model->setConnectedMaps({});
    EXPECT_NE(sidebar.compareButton(), nullptr);
    EXPECT_FALSE(sidebar.indexOf(SidebarCategory::usedByMaps));
}

TEST_F(SidebarViewTest, TheSidebarOfAWAD2WithItsGameMenuOpen) {
    auto model = makeModel(quakeLumps(), "quake", true);
    SidebarView sidebar(*model);
    sidebar.resize(220, 520);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QMenu& menu = sidebar.gameMenu();
    // Queued before the click and run once the menu is up. It closes the menu itself, so the test
    // does not end with the menu open.
    QTimer::singleShot(0, &menu, [&] {
        // What shows: the sidebar with the open menu drawn beside its button.
        QImage image = sidebar.grab().toImage();
        // The canvas is widened by the menu's width so the menu can be drawn next to the sidebar.
        QImage shot(image.width() + menu.sizeHint().width(), image.height(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        QPainter painter(&shot);
        painter.drawImage(0, 0, image);
        const QPoint at = sidebar.gameMenuButton().mapTo(&sidebar, QPoint(0, 0));
        // The menu is drawn 20 pixels right of the button and above it, clamped to the top edge.
        painter.drawImage(at.x() + 20, std::max(0, at.y() - menu.height()), menu.grab().toImage());
        painter.end();
        EXPECT_TRUE(test::saveScreenshot(shot, "sidebar-game-menu"));
        // Two actions, one for each WAD2 game: Quake and Hexen II.
        EXPECT_EQ(menu.actions().size(), 2);
        menu.close();
    });
    QTest::mouseClick(&sidebar.gameMenuButton(), Qt::LeftButton);
}

TEST_F(SidebarViewTest, TheArrowsMoveBetweenCategoriesPassingOverHeadersAndMaps) {
    auto model = makeModel(quakeLumps());
    model->setConnectedMaps({map("/maps/e1m1.bsp", {"wall", "sky4"})});
    SidebarView sidebar(*model);
    sidebar.resize(220, 640);
    // The widget is shown and made active so that key presses reach the list.
    ASSERT_TRUE(test::showActive(sidebar));
    const std::string lastContent = sidebar.categories().back().title().toStdString();
    QTreeView& list = sidebar.list();
    // The test starts from the last content category, found by clicking its row.
    test::click(*list.viewport(), list.visualRect(*sidebar.indexOf(sidebar.categories().back())).center());
    ASSERT_EQ(QApplication::focusWidget(), &list);
    ASSERT_EQ(model->category().title().toStdString(), lastContent);

    struct Step {
        Qt::Key key;
        std::string category;
    };
    // Each press lands on a category: never on "Checks", "Maps" or the map's own row.
    for (const Step& step : {Step{Qt::Key_Down, "Needs Attention"}, Step{Qt::Key_Down, "Used"},
                             Step{Qt::Key_Down, "Unused"}, Step{Qt::Key_Down, "Missing"},
                             Step{Qt::Key_Down, "Missing"}, Step{Qt::Key_Up, "Unused"}, Step{Qt::Key_Up, "Used"},
                             Step{Qt::Key_Up, "Needs Attention"}, Step{Qt::Key_Up, lastContent},
                             Step{Qt::Key_Home, "All Textures"}, Step{Qt::Key_Up, "All Textures"},
                             Step{Qt::Key_End, "Missing"}, Step{Qt::Key_Left, "Missing"}}) {
        test::press(step.key);
        EXPECT_EQ(model->category().title().toStdString(), step.category) << "after key " << step.key;
        // After every key, the current index is a category row, never a header or a map row.
        EXPECT_EQ(list.currentIndex().data(SidebarView::kindRole).toInt(), int(SidebarView::RowKind::category))
            << "after key " << step.key;
    }
}
