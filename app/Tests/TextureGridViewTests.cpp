/*
 * Tests TextureGridView through the BrowserTest fixture. show() builds a document model from the
 * given lumps and displays the grid, and settle() lets pending updates and thumbnail work finish.
 * Tests change the DocumentModel and check how the grid's row model, the VisibleLumpsModel,
 * reports the change through its signals. A request observer records each thumbnail request with
 * the pixel size asked, so tests can count repaints and cancellations. Tile positions come from
 * the grid's visualRect, shifted by the viewport's offset when widget coordinates are needed.
 */
#include "BrowserFixtures.h"
#include "LogCapture.h"
#include "UserInput.h"

#include "Browser/VisibleLumpsModel.h"
#include "Support/AppSettings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <map>
#include <random>

using namespace texelforge;
using radidu::Lump;
using radidu::UUID;
using test::mipmapped;
using test::names;

namespace {

// The logging category whose debug "event …" messages the scrolling test captures.
const char* const performance = "org.texelforge.Texelforge.Performance";

// Names are the prefix plus a three-digit index: ("wall", 12) gives wall000 to wall011. Each lump
// is a 16-pixel texture whose byte comes from the index, truncated to 8 bits.
std::vector<Lump> textures(const std::string& prefix, int count, int first = 0) {
    std::vector<Lump> lumps;
    for (int i = first; i < first + count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%03d", prefix.c_str(), i);
        lumps.push_back(mipmapped(name, 16, {static_cast<std::uint8_t>(i)}));
    }
    return lumps;
}

// a is taken by value, so the caller's vector is untouched and the result is the copy with b
// appended.
template <typename T> std::vector<T> joined(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TextureGridViewTest : test::BrowserTest {
    // Every request the grid made since the last call, by texture id: pixels asked, one entry per request.
    std::map<UUID, std::vector<std::int64_t>> requests;

    // Clearing first means requests holds only what the next action asked for. The observer's
    // third argument is ignored.
    void record() {
        requests.clear();
        grid->setRequestObserver(
            [this](const UUID& id, std::int64_t pixels, std::int64_t) { requests[id].push_back(pixels); });
    }

    // The model's names of the given ids.
    std::vector<std::string> namesOf(const std::vector<UUID>& ids) const {
        std::vector<std::string> result;
        for (const UUID& id : ids)
            result.push_back(grid->lumpsModel().lump(id)->name());
        return result;
    }

    // In viewport coordinates, which is what mouse events on the viewport need.
    QRect tile(int row) const { return grid->visualRect(grid->lumpsModel().index(row, 0)); }

    // Where the tile is in the grid widget's own coordinates.
    QRect tileInView(int row) const { return tile(row).translated(grid->viewport()->geometry().topLeft()); }
};

} // namespace

TEST_F(TextureGridViewTest, TilesSitInRowsWithTheirMarginsAndFollowTheTileSize) {
    show(textures("wall", 12), {640, 480});
    // At size 96 a tile is 116 wide (96 + 20) and 156 tall (96 + 60), and the next starts 12
    // further on: 20 + 116 + 12 = 148. Five tiles would need 20 + 5 × 116 + 4 × 12 + 20 = 668 >
    // 640, so the row holds four.
    EXPECT_EQ(tileInView(0), QRect(20, 16, 116, 156));
    EXPECT_EQ(tileInView(1), QRect(148, 16, 116, 156));
    // Four fit in a line of 640 with 20 on either side.
    EXPECT_EQ(tileInView(4), QRect(20, 184, 116, 156));
    EXPECT_EQ(grid->backgroundRole(), QPalette::Base);
    EXPECT_EQ(grid->viewport()->backgroundRole(), QPalette::Base);
    for (const UUID& id : grid->shownIDs())
        EXPECT_TRUE(grid->item(id) && !grid->item(id)->thumbnail.isNull());

    // 96 → 128: tiles of 148 × 188 asking 256 pixels on a screen of two device pixels per point.
    record();
    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, 128.0);
    settle();
    // The same margins apply at 128: 148 × 188 tiles, with the second at 20 + 148 + 12 = 180.
    EXPECT_EQ(tileInView(0), QRect(20, 16, 148, 188));
    EXPECT_EQ(tileInView(1), QRect(180, 16, 148, 188));
    ASSERT_FALSE(requests.empty());
    for (const UUID& id : grid->shownIDs()) {
        EXPECT_EQ(requests[id], std::vector<std::int64_t>{256}) << grid->lumpsModel().lump(id)->name();
        // The source textures are only 16 pixels, so the thumbnail stays 16 × 16 whatever size is
        // asked.
        EXPECT_EQ(grid->item(id)->thumbnail.size(), QSize(16, 16));
    }
    test::saveScreenshot(*grid, QStringLiteral("texture-grid-128"));
}

TEST_F(TextureGridViewTest, ASizeFromADamagedSettingIsHeldToTheGridsRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Each pair is a stored value and the size used. Values that aren't finite, −∞ included, fall
    // back to 96, and finite values are held to 48…256, so 10 becomes 48 and 1e300 becomes 256.
    for (const auto& [stored, used] : std::vector<std::pair<double, double>>{{nan, 96},
                                                                             {infinity, 96},
                                                                             {-infinity, 96},
                                                                             {10, 48},
                                                                             {1e300, 256},
                                                                             {128, 128},
                                                                             {48, 48},
                                                                             {256, 256}})
        EXPECT_EQ(TextureGridView::thumbnailSize(stored), used) << stored;

    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, 1e300);
    show(textures("wall", 3));
    EXPECT_EQ(grid->appliedThumbnailSize(), 256);
    // 256 + 20 by 256 + 60, the same tile arithmetic as above.
    EXPECT_EQ(tile(0).size(), QSize(276, 316));
    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, nan);
    settle();
    EXPECT_EQ(grid->appliedThumbnailSize(), 96);
    // The setting itself stays as it was stored.
    EXPECT_TRUE(std::isnan(AppSettings::store().value(AppSettings::Keys::thumbnailSize).toDouble()));
}

TEST_F(TextureGridViewTest, NewVisibleListsArriveAsResetsOrRowChanges) {
    struct Case {
        const char* name;
        std::vector<Lump> lumps;
        // What happens before, and what changes the visible list after.
        std::function<void(DocumentModel&)> prepare;
        std::function<void(DocumentModel&)> change;
        std::size_t before, after;
        bool reset;
    };
    // Each case gives the row counts before and after the change and whether the model resets.
    // Filling an empty grid resets. Dropping 50 of 120 resets, while dropping 49 of 120 or adding
    // 49 to 71 arrives as row removals or insertions.
    const std::vector<Case> cases = {
        {"an empty grid fills with 200",
         {},
         [](DocumentModel&) {},
         [](DocumentModel& m) { m.insert(textures("new", 200), QStringLiteral("Import")); },
         0,
         200,
         true},
        {"120 filtered down to 70", joined(textures("brick", 70), textures("stone", 50)),
         [](DocumentModel&) {}, [](DocumentModel& m) { m.setSearchText(QStringLiteral("brick")); }, 120, 70,
         true},
        {"120 filtered down to 71", joined(textures("brick", 71), textures("stone", 49)),
         [](DocumentModel&) {}, [](DocumentModel& m) { m.setSearchText(QStringLiteral("brick")); }, 120, 71,
         false},
        {"71 back to 120", joined(textures("brick", 71), textures("stone", 49)),
         [](DocumentModel& m) { m.setSearchText(QStringLiteral("brick")); },
         [](DocumentModel& m) { m.setSearchText(QString()); }, 71, 120, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(show(c.lumps));
        settle();
        test::LogCapture failures("qt.modeltest");
        // The tester checks the model's consistency after every signal. Its failures go out as
        // warnings on qt.modeltest, captured above and expected to be empty.
        QAbstractItemModelTester tester(&grid->lumpsModel(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy resets(&grid->lumpsModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(&grid->lumpsModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&grid->lumpsModel(), &QAbstractItemModel::rowsInserted);
        EXPECT_EQ(grid->lumpsModel().rowCount(), static_cast<int>(c.before));
        c.change(*documentModel);
        settle();
        EXPECT_EQ(grid->lumpsModel().rowCount(), static_cast<int>(c.after));
        EXPECT_EQ(names(grid->lumpsModel().lumps()), names(documentModel->visibleLumps()));
        EXPECT_EQ(resets.count(), c.reset ? 1 : 0);
        // A reset must come alone, and a change without a reset must come as at least one removal
        // or insertion.
        EXPECT_EQ(removed.isEmpty() && inserted.isEmpty(), c.reset);
        EXPECT_TRUE(failures.messages().empty()) << failures.messages().front().second.toStdString();
    }
}

TEST_F(TextureGridViewTest, ARenameRedrawsOnlyItsOwnTile) {
    show(textures("wall", 10));
    record();
    QSignalSpy resets(&grid->lumpsModel(), &QAbstractItemModel::modelReset);
    QSignalSpy moved(&grid->lumpsModel(), &QAbstractItemModel::rowsMoved);
    // named() looks the lump up in the document by name, so its id survives the rename.
    const UUID renamed = named("wall004").id();
    documentModel->rename(renamed, "wall004b");
    settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(grid->lumpsModel().lump(renamed)->name(), "wall004b");
    // Only the renamed tile is asked for a new thumbnail, and it is asked once.
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[renamed].size(), 1u);
}

TEST_F(TextureGridViewTest, ReorderingsMoveRowsOrChangeTheLayoutAndKeepTheSelection) {
    // Small changes of order become single moves; whatever happens, the rows end in the new order.
    {
        DocumentModel& model = show({});
        VisibleLumpsModel rows(model);
        test::LogCapture failures("qt.modeltest");
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Warning);
        // A fixed seed makes the 60 rounds the same on every run.
        std::mt19937 random(7);
        std::vector<Lump> lumps = textures("t", 40);
        rows.setLumps(lumps);
        int fresh = 100;
        for (int round = 0; round < 60; ++round) {
            std::vector<Lump> next = lumps;
            // One to four random edits per round: delete, insert a fresh lump numbered from 100,
            // or move one lump elsewhere.
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < changes; ++k) {
                const auto at = [&] {
                    // max(…, 1) keeps the modulo from dividing by zero once the list is empty.
                    return static_cast<std::ptrdiff_t>(random() % std::max<std::size_t>(next.size(), 1));
                };
                switch (random() % 3) {
                case 0:
                    if (!next.empty()) next.erase(next.begin() + at());
                    break;
                case 1:
                    next.insert(next.begin() + at(), textures("t", 1, fresh++).front());
                    break;
                default:
                    if (next.size() > 1) {
                        Lump lump = next[static_cast<std::size_t>(at())];
                        // The lump is removed by id before it is reinserted, so a move never
                        // leaves a duplicate.
                        std::erase_if(next, [&](const Lump& l) { return l.id() == lump.id(); });
                        next.insert(next.begin() + at(), lump);
                    }
                }
            }
            QSignalSpy layouts(&rows, &QAbstractItemModel::layoutChanged);
            const auto change = rows.setLumps(next);
            EXPECT_EQ(names(rows.lumps()), names(next));
            if (!lumps.empty()) {
                // Once the list has rows, any mix of these edits must come as moves, removals or
                // insertions and never as a reset. A layoutChanged signal must not be sent either.
                EXPECT_NE(change, VisibleLumpsModel::Change::reset);
            }
            EXPECT_EQ(layouts.count(), 0);
            lumps = next;
        }
        EXPECT_TRUE(failures.messages().empty()) << failures.messages().front().second.toStdString();
    }

    // A re-sort of many keeps the selected textures selected in the grid.
    show(textures("wall", 120));
    const std::vector<std::string> picked = {"wall003", "wall050", "wall119"};
    DocumentModel::Selection selection;
    for (const auto& name : picked)
        selection.insert(named(name).id());
    documentModel->setSelection(selection);
    settle();
    QSignalSpy layouts(&grid->lumpsModel(), &QAbstractItemModel::layoutChanged);
    QSignalSpy resets(&grid->lumpsModel(), &QAbstractItemModel::modelReset);
    documentModel->setSortAscending(false);
    settle();
    // A full re-sort of 120 comes as one layout change, which keeps persistent indexes and so the
    // selection.
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(grid->lumpsModel().lumps().front().name(), "wall119");
    // Descending order puts wall119 first, and the selection follows its textures to their new
    // rows.
    EXPECT_EQ(gridSelection(), (std::vector<std::string>{"wall119", "wall050", "wall003"}));
}

TEST_F(TextureGridViewTest, ADisplayChangeAsksEveryShownTileOnceAgain) {
    show(textures("wall", 40));
    record();
    // A gamma change alters every picture, so each shown tile is asked again, exactly once.
    documentModel->setViewGamma(0.9);
    settle();
    const auto shown = grid->shownIDs();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(requests.size(), shown.size());
    for (const UUID& id : shown)
        EXPECT_EQ(requests[id], std::vector<std::int64_t>{192}) << "96 points at 2 pixels each";

    // The selection alone asks nothing.
    record();
    // Selecting changes only the frame, so no thumbnail is asked again.
    documentModel->setSelection({shown.front()});
    settle();
    EXPECT_TRUE(requests.empty());
}

TEST_F(TextureGridViewTest, ScrollingAwayCancelsAndScrollingBackAsksAgain) {
    show(textures("wall", 300));
    const auto top = grid->shownIDs();
    QScrollBar& bar = *grid->verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);

    // Debug output of the performance category is turned on so that cancellations are logged and
    // can be counted.
    QLoggingCategory::setFilterRules(QString(performance) + ".debug=true");
    int cancelled = 0;
    {
        test::LogCapture capture(performance);
        record();
        // Down and back before any answer arrives: the tiles at the end lose theirs.
        bar.setValue(bar.maximum());
        const auto bottom = grid->shownIDs();
        // Right after scrolling, every tile at the bottom is waiting for its thumbnail.
        EXPECT_EQ(grid->pendingThumbnails(), static_cast<int>(bottom.size()));
        bar.setValue(0);
        EXPECT_EQ(grid->shownIDs(), top);
        settle();
        for (const auto& [level, message] : capture.messages())
            cancelled += message.startsWith(QStringLiteral("event thumb_cancelled")) ? 1 : 0;
        // Scrolling back before any reply cancels each bottom request, one logged cancellation per
        // tile.
        EXPECT_EQ(cancelled, static_cast<int>(bottom.size()));
    }
    QLoggingCategory::setFilterRules(QString());
    // Each tile back in view asked once more and shows its picture again.
    for (const UUID& id : top) {
        // Each top tile is asked once more after record(), and its picture is shown again.
        EXPECT_EQ(requests[id].size(), 1u);
        EXPECT_FALSE(grid->item(id)->thumbnail.isNull());
    }
}

TEST_F(TextureGridViewTest, SelectionGoesBothWaysAndHiddenTexturesStayInTheModel) {
    show(joined(textures("brick", 6), textures("stone", 6)));
    documentModel->setSearchText(QStringLiteral("brick"));
    settle();
    const UUID hidden = named("stone002").id();
    documentModel->setSelection({hidden, named("brick001").id()});
    settle();
    // The stone texture is hidden by the search, so the grid shows only brick001 while the model
    // keeps both ids.
    EXPECT_EQ(gridSelection(), std::vector<std::string>{"brick001"});
    EXPECT_EQ(documentModel->selection().size(), 2u);

    // The user's click replaces the model's selection with what the grid shows selected.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile(3).center());
    // The click drops the hidden stone002 from the model, because the grid's selection replaces
    // the model's.
    EXPECT_EQ(documentModel->selection(), DocumentModel::Selection{named("brick003").id()});
    // Ctrl-click adds to it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, tile(5).center());
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"brick003", "brick005"}));

    // Selecting a hidden texture selects it in the model only; revealing one scrolls nowhere.
    grid->select(hidden);
    EXPECT_EQ(documentModel->selection(), DocumentModel::Selection{hidden});
    settle();
    EXPECT_TRUE(gridSelection().empty());
    const int scrolled = grid->verticalScrollBar()->value();
    grid->reveal(hidden);
    // reveal() of a texture not in the grid leaves the scroll position unchanged.
    EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);

    // select() of a shown texture selects it in both and makes it the current tile.
    grid->select(named("brick004").id());
    EXPECT_EQ(gridSelection(), std::vector<std::string>{"brick004"});
    // The current index moves too, so keyboard navigation continues from brick004.
    EXPECT_EQ(grid->currentIndex().row(), 4);
}

TEST_F(TextureGridViewTest, RightClicksAndTheMenuKeyOpenTheMenuDoubleClicksThePreview) {
    show(textures("wall", 6), {640, 480});
    const auto contextMenu = [this](QContextMenuEvent::Reason reason, QPoint at) -> QMenu* {
        QContextMenuEvent event(reason, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        // The menu is found by its object name. It is closed and its deletion flushed, so the next
        // call cannot find a stale menu.
        auto* menu = grid->findChild<QMenu*>(QStringLiteral("textureContextMenu"));
        if (menu) {
            EXPECT_TRUE(menu->isVisible());
            menu->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return menu;
    };
    // Below the tiles: nothing.
    EXPECT_FALSE(contextMenu(QContextMenuEvent::Mouse, QPoint(300, 440)));
    // On a tile not selected: it alone is selected first.
    documentModel->setSelection({named("wall000").id(), named("wall001").id()});
    settle();
    EXPECT_TRUE(contextMenu(QContextMenuEvent::Mouse, tile(4).center()));
    // Right-clicking an unselected tile makes it the whole selection before the menu opens.
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"wall004"});
    // On one of several selected: the selection stays.
    documentModel->setSelection({named("wall000").id(), named("wall001").id()});
    settle();
    EXPECT_TRUE(contextMenu(QContextMenuEvent::Mouse, tile(1).center()));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"wall000", "wall001"}));
    // The Menu key: for the selection, none without one.
    EXPECT_TRUE(contextMenu(QContextMenuEvent::Keyboard, QPoint()));
    documentModel->setSelection({});
    settle();
    // With nothing selected the Menu key opens no menu, since it has no target.
    EXPECT_FALSE(contextMenu(QContextMenuEvent::Keyboard, QPoint()));

    preview.calls.clear();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(300, 440));
    // A double-click on empty space does nothing, while one on a tile selects it and shows it in
    // the preview.
    EXPECT_TRUE(preview.calls.empty());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, tile(2).center());
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"wall002"});
    EXPECT_EQ(preview.calls, std::vector<std::string>{"show"});
}

TEST_F(TextureGridViewTest, ScreenshotOfAGridWithASelectionAndABadge) {
    // An error: two textures of one name.
    std::vector<Lump> lumps = textures("wall", 9);
    // A second wall003 gives two textures the same name, which the grid marks with a badge.
    lumps.push_back(mipmapped("wall003", 16, {9}));
    lumps.push_back(test::opaque("palette", 768));
    show(lumps, {700, 420});
    documentModel->refreshDerived(true);
    // The issues are derived in the background, so that work is finished before the badge is
    // checked.
    test::finishBackgroundWork();
    documentModel->setSelection({named("wall001").id()});
    settle();
    EXPECT_TRUE(grid->lumpsModel().content(*grid->lumpsModel().row(named("wall003").id())).issue.has_value());
    EXPECT_TRUE(test::saveScreenshot(*grid, QStringLiteral("texture-grid")));
}

TEST_F(TextureGridViewTest, AfterSelectAllEveryShownTileShowsItsFrameAlsoWhenScrolledTo) {
    show(textures("tile", 60), {700, 420});
    ASSERT_TRUE(test::showActive(*grid));
    test::click(*grid->viewport(), tile(0).center());
    test::press(QKeySequence::SelectAll);
    settle();
    ASSERT_EQ(documentModel->selection().size(), 60u);

    // The name plate is filled with the accent: every whole tile on screen has one.
    const QColor accent = grid->palette().color(QPalette::Active, QPalette::Highlight);
    const auto tilesWithoutPlate = [&] {
        const QImage shown = grid->viewport()->grab().toImage();
        // The grab is in device pixels, so tile rectangles are scaled by the image's device pixel
        // ratio.
        const qreal scale = shown.devicePixelRatio();
        std::vector<int> missing;
        int whole = 0;
        for (int row = 0; row < 60; ++row) {
            const QRect at = tile(row);
            // Only tiles fully inside the viewport are checked, because a clipped tile may not
            // show its plate.
            if (!grid->viewport()->rect().contains(at)) continue;
            ++whole;
            int accentPixels = 0;
            for (int y = int(at.top() * scale); y < int((at.bottom() + 1) * scale); ++y)
                for (int x = int(at.left() * scale); x < int((at.right() + 1) * scale); ++x)
                    accentPixels += shown.pixelColor(x, y).rgb() == accent.rgb();
            // A selected tile has its name plate filled with the highlight colour, so fewer than
            // 20 pixels of it counts as an unmarked tile.
            if (accentPixels < 20) missing.push_back(row);
        }
        // The grid must show more than six whole tiles, so the check covers enough of them.
        EXPECT_GT(whole, 6);
        return missing;
    };
    EXPECT_EQ(tilesWithoutPlate(), std::vector<int>{});
    // Tiles drawn for the first time after the selection, their thumbnails arriving later.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(tilesWithoutPlate(), std::vector<int>{});
}
