/*
 * Checks the table view of a document's lumps: its columns and header, what each cell says, how
 * the header's sort indicator follows the DocumentModel, how the name and surface columns share
 * the width, and that a rename updates rows in place. It also covers late thumbnails being
 * dropped, the selection surviving a switch between grid and list, and the menu, double-clicks and
 * keys reaching the shared actions. The fixture builds a DocumentModel from lumps and shows a
 * SharpList over it. settleList pumps events, refreshes from the model and waits until no
 * thumbnails are pending; most steps need this before they read cells. Browser helpers such as
 * show, settle, named, selectedNames and preview come from BrowserTest.
 */
#include "BrowserFixtures.h"
#include "LogCapture.h"

#include "Browser/TextureBrowserFactory.h"
#include "List/ListColumn.h"
#include "List/TextureListView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

using namespace texelforge;
using radidu::Lump;
using radidu::UUID;
using test::mipmapped;
using test::names;

namespace {

// A list that draws for a screen of two device pixels per point, wherever it is.
struct SharpList : TextureListView {
    using TextureListView::TextureListView;
    // Fixing the scale at 2 makes thumbnail requests and pixel sizes the same on any screen the
    // test runs on.
    qreal devicePixelScale() const override { return 2; }
};

// The names are t0000, t0001 and so on, zero-padded so that name order matches file order. Each
// lump's pixel data starts with its index cast to a byte.
std::vector<Lump> textures(int count) {
    std::vector<Lump> lumps;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%04d", i);
        lumps.push_back(mipmapped(name, 16, {static_cast<std::uint8_t>(i)}));
    }
    return lumps;
}

struct TextureListViewTest : test::BrowserTest {
    std::unique_ptr<TextureListView> list;

    // The list is destroyed before the base fixture's teardown runs.
    void TearDown() override {
        list.reset();
        test::BrowserTest::TearDown();
    }

    // The model of these lumps in a list of the given size; waits until it is on screen.
    DocumentModel& showList(std::vector<Lump> lumps, QSize size = {900, 400},
                            const std::string& game = "quake") {
        // The old list was built over the old model, so it is dropped before the model is
        // replaced.
        list.reset();
        documentModel = model(std::move(lumps), game);
        // Edits made in the tests, such as rename and delete, go through the fixture's undo
        // manager.
        documentModel->setUndoManager(&undo);
        list = std::make_unique<SharpList>(*documentModel);
        list->resize(size);
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        settleList();
        return *documentModel;
    }

    void settleList() {
        QCoreApplication::processEvents();
        // updateFromModel is called directly so the list catches up with model changes without
        // waiting for a timer.
        list->updateFromModel();
        // The wait allows up to 5 seconds for every pending thumbnail request to be answered.
        EXPECT_TRUE(QTest::qWaitFor([this] { return list->pendingThumbnails() == 0; }, 5000));
        QCoreApplication::processEvents();
    }

    QString cell(int row, ListColumn column) const {
        // row is a shown row in the list's current order, not a file position.
        return list->lumpsModel().index(row, column.index()).data().toString();
    }

    std::vector<std::string> listSelection() const {
        std::vector<std::string> result;
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            result.push_back(list->lumpsModel().lump(index.row())->name());
        // The names are sorted so comparisons don't depend on the order of the selection.
        std::sort(result.begin(), result.end());
        return result;
    }

    QHeaderView& header() const { return *list->horizontalHeader(); }

    void clickHeader(ListColumn column) {
        // The click goes to the middle of the section, in the header viewport's coordinates, so
        // scrolling is taken into account.
        const int x =
            header().sectionViewportPosition(column.index()) + header().sectionSize(column.index()) / 2;
        QTest::mouseClick(header().viewport(), Qt::LeftButton, {}, QPoint(x, header().height() / 2));
        settleList();
    }

    int sortSection() const { return header().sortIndicatorSection(); }
    Qt::SortOrder sortDirection() const { return header().sortIndicatorOrder(); }
};

} // namespace

TEST_F(TextureListViewTest, TheColumnsAreTheTablesColumns) {
    showList(textures(3));
    struct Case {
        ListColumn column;
        const char* title;
        const char* tooltip;
        Qt::Alignment alignment;
        int width;
        int minimum;
        bool resizable;
        bool sorts;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
    const std::vector<Case> cases = {
        {ListColumn::position, "#", "File Order", right, 44, 40, true, true},
        {ListColumn::issues, "", "Issues", left, 24, 24, false, false},
        {ListColumn::name, "Name", "Name", left, 240, 120, true, true},
        {ListColumn::dimensions, "Dimensions", "Width × height in pixels", right, 84, 40, true, true},
        {ListColumn::kind, "Surface", "Surface type: how the game draws the texture, decided by its name",
         left, 184, 40, true, true},
        {ListColumn::colors, "Colors", "Palette colors used", right, 64, 40, true, true},
        {ListColumn::size, "Size", "Size in the file, all mip levels included", right, 64, 40, true, true},
    };
    // Seven columns, one for each case below.
    ASSERT_EQ(list->lumpsModel().columnCount(), 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.rawValue().toStdString());
        const int section = c.column.index();
        const auto headerData = [&](int role) {
            return list->lumpsModel().headerData(section, Qt::Horizontal, role);
        };
        // Every column survives the round trip through its raw value.
        EXPECT_EQ(ListColumn::fromRawValue(c.column.rawValue()), c.column);
        EXPECT_EQ(headerData(Qt::DisplayRole).toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(headerData(Qt::ToolTipRole).toString(), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(headerData(Qt::AccessibleTextRole).toString(), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(Qt::Alignment(headerData(Qt::TextAlignmentRole).toInt()), c.alignment);
        // A column sorts exactly when it answers InitialSortOrderRole; the issues column does not.
        EXPECT_EQ(headerData(Qt::InitialSortOrderRole).isValid(), c.sorts);
        EXPECT_EQ(header().sectionResizeMode(section),
                  c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        // The name column's width depends on the room left over, which its own test checks.
        if (c.column != ListColumn::name) {
            // The width for the font, never below the column's own.
            EXPECT_EQ(header().sectionSize(section), list->fittedWidth(c.column));
            EXPECT_GE(header().sectionSize(section), c.width);
        }
        // Narrower than its minimum, or wider than the issues column's fixed width, is put back. The name
        // column's minimum is a whole name beside its thumbnail.
        const int minimum = c.column == ListColumn::name ? list->fittedWidth(c.column) : c.minimum;
        EXPECT_GE(minimum, c.minimum);
        // Resizing to 10 snaps back to the minimum. Resizing to 60 gives 24 for the fixed issues
        // column, and otherwise max(60, minimum): 60 for position, whose minimum is 40, and the
        // fitted width for the name column.
        header().resizeSection(section, 10);
        EXPECT_EQ(header().sectionSize(section), minimum);
        header().resizeSection(section, 60);
        EXPECT_EQ(header().sectionSize(section), c.column == ListColumn::issues ? 24 : std::max(60, minimum));
        // The nominal width is put back before the next column is tried.
        header().resizeSection(section, c.width);
        if (c.column.sortOrder()) {
            // A column with a sort order is found again from that order.
            EXPECT_EQ(ListColumn::from(*c.column.sortOrder()), c.column);
        }
    }
    // The title "Name" is not a raw value, so it finds no column.
    EXPECT_FALSE(ListColumn::fromRawValue(QStringLiteral("Name")));
    EXPECT_TRUE(list->verticalHeader()->isHidden());
    EXPECT_EQ(list->rowHeight(0), 28);
    EXPECT_TRUE(list->alternatingRowColors());
    EXPECT_FALSE(header().sectionsMovable());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Sorting in the view is off, because header clicks set the document model's order instead, as
    // the header test shows.
    EXPECT_FALSE(list->isSortingEnabled());
}

TEST_F(TextureListViewTest, CellsTellWhatEachLumpIs) {
    radidu::Palette::Colors colors{};
    // Only index 255 is coloured, red, so "{red" uses a red decal colour and "{blue" does not.
    colors[255] = {200, 10, 10};
    const radidu::Palette red(colors);
    showList({mipmapped("wall", 16, {1, 2, 3}), test::opaque("palette", 768),
              mipmapped("{red", 16, {255, 4}, red), mipmapped("+1wall", 32, {5}),
              mipmapped("{blue", 16, {255})},
             {1200, 400}, "halflife");
    documentModel->setRendering(
        texelforgekit::TextureRendering(documentModel->profilePointer(), 1.0, std::nullopt, "decals.wad"));
    // File order puts the rows at positions 1 to 5, matching the cases.
    documentModel->setSortOrder(GridSortOrder::fileOrder);
    settleList();
    struct Case {
        const char* name;
        std::vector<const char*> cells;
    };
    // Position, name, dimensions, surface, colours, size.
    const std::vector<Case> cases = {
        {"a texture", {"1", "wall", "16 × 16", "Solid", "3", "1 KB"}},
        {"an opaque lump", {"2", "palette", "", "Other", "", "768 bytes"}},
        {"a decal in a decal WAD", {"3", "{red", "16 × 16", "Decal", "2", "1 KB"}},
        {"an animation frame", {"4", "+1wall", "32 × 32", "Animated (frame 1)", "1", "2 KB"}},
        {"see-through, without a decal colour", {"5", "{blue", "16 × 16", "Transparent", "1", "1 KB"}},
    };
    const std::vector<ListColumn> columns = {ListColumn::position, ListColumn::name,   ListColumn::dimensions,
                                             ListColumn::kind,     ListColumn::colors, ListColumn::size};
    for (int row = 0; row < static_cast<int>(cases.size()); ++row) {
        SCOPED_TRACE(cases[static_cast<std::size_t>(row)].name);
        for (std::size_t c = 0; c < columns.size(); ++c)
            EXPECT_EQ(cell(row, columns[c]), QString::fromUtf8(cases[static_cast<std::size_t>(row)].cells[c]))
                << columns[c].rawValue().toStdString();
    }
    // The opaque lump has no picture and asks for none; the textures show theirs.
    EXPECT_TRUE(list->thumbnail(1).isNull());
    EXPECT_FALSE(list->thumbnail(0).isNull());
    const QModelIndex name = list->lumpsModel().index(0, ListColumn(ListColumn::name).index());
    // The accessible text of the name cell starts with the name and a comma.
    EXPECT_EQ(name.data(Qt::AccessibleTextRole).toString().left(6), QStringLiteral("wall, "));
    EXPECT_TRUE(test::saveScreenshot(*list, QStringLiteral("texture-list")));
}

TEST_F(TextureListViewTest, TheIssuesCellShowsTheBadgeAndItsWords) {
    // Two textures of one name: a warning for each; a third without issues.
    showList({mipmapped("wall", 16), mipmapped("wall", 16, {3}), mipmapped("floor", 16)});
    // Issues are derived again and the background work is allowed to finish before the cells are
    // read.
    documentModel->refreshDerived(true);
    test::finishBackgroundWork();
    settleList();
    const int issues = ListColumn(ListColumn::issues).index();
    const auto at = [&](int row, int role) { return list->lumpsModel().index(row, issues).data(role); };
    // In name order "floor" comes first, so row 0 has no issues and row 1 is one of the two "wall"
    // lumps.
    EXPECT_TRUE(at(0, Qt::ToolTipRole).toString().isEmpty()) << "floor";
    EXPECT_FALSE(at(1, Qt::ToolTipRole).toString().isEmpty());
    EXPECT_EQ(at(1, Qt::ToolTipRole), at(1, Qt::AccessibleTextRole));
    // The issues cell draws a badge and shows no text.
    EXPECT_TRUE(at(0, Qt::DisplayRole).toString().isEmpty());
}

TEST_F(TextureListViewTest, TheHeaderShowsTheModelsOrderAndClicksSetIt) {
    showList(textures(5));
    QSignalSpy orders(documentModel.get(), &DocumentModel::sortOrderChanged);
    QSignalSpy directions(documentModel.get(), &DocumentModel::sortAscendingChanged);
    // A new document starts sorted by name, ascending.
    EXPECT_EQ(sortSection(), ListColumn(ListColumn::name).index());
    EXPECT_EQ(sortDirection(), Qt::AscendingOrder);

    // From the menu: the indicator moves, nothing is written back.
    documentModel->setSortOrder(GridSortOrder::size);
    documentModel->setSortAscending(false);
    settleList();
    EXPECT_EQ(sortSection(), ListColumn(ListColumn::size).index());
    EXPECT_EQ(sortDirection(), Qt::DescendingOrder);
    // One signal each means the indicator's move in the view did not write a second change back to
    // the model.
    EXPECT_EQ(orders.count(), 1);
    EXPECT_EQ(directions.count(), 1);

    // "#" sorts in file order, first ascending; a second click flips it.
    clickHeader(ListColumn::position);
    EXPECT_EQ(documentModel->sortOrder(), GridSortOrder::fileOrder);
    EXPECT_TRUE(documentModel->sortAscending());
    clickHeader(ListColumn::position);
    EXPECT_EQ(documentModel->sortOrder(), GridSortOrder::fileOrder);
    EXPECT_FALSE(documentModel->sortAscending());
    // Descending file order puts the fifth lump first.
    EXPECT_EQ(cell(0, ListColumn::position), QStringLiteral("5"));
    EXPECT_EQ(sortSection(), ListColumn(ListColumn::position).index());

    // The issues header sorts by nothing: the indicator stays where it was.
    orders.clear();
    directions.clear();
    // The issues column has no sort order, so clicking it changes neither the model nor the
    // indicator.
    clickHeader(ListColumn::issues);
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_TRUE(directions.isEmpty());
    EXPECT_EQ(sortSection(), ListColumn(ListColumn::position).index());
    EXPECT_EQ(sortDirection(), Qt::DescendingOrder);
}

TEST_F(TextureListViewTest, PositionsAreInTheFileWhateverTheOrderShown) {
    std::vector<Lump> lumps = textures(15);
    // "aa", "ab" and "ac" sort before every "t…" name, and they sit at 1-based file positions 7, 2
    // and 15.
    lumps[6] = mipmapped("aa", 16);
    lumps[1] = mipmapped("ab", 16);
    lumps[14] = mipmapped("ac", 16);
    showList(lumps);
    EXPECT_EQ(cell(0, ListColumn::position), QStringLiteral("7"));
    EXPECT_EQ(cell(1, ListColumn::position), QStringLiteral("2"));
    EXPECT_EQ(cell(2, ListColumn::position), QStringLiteral("15"));
    // Filtered too.
    documentModel->setSearchText(QStringLiteral("ac"));
    settleList();
    // With the search "ac" only one row is shown, and it keeps its file position 15.
    EXPECT_EQ(cell(0, ListColumn::position), QStringLiteral("15"));
}

TEST_F(TextureListViewTest, TheNameColumnFillsTheRoomLeftButNotBelowAWholeName) {
    showList(textures(3), {900, 300});
    int others = 0;
    for (const ListColumn column : ListColumn::allCases)
        if (column != ListColumn::name) others += list->fittedWidth(column);
    const int name = ListColumn(ListColumn::name).index();
    // With enough room, the name column takes whatever the other columns leave.
    EXPECT_EQ(header().sectionSize(name), list->viewport()->width() - others);
    list->resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(header().sectionSize(name), list->viewport()->width() - others);
    list->resize(500, 300);
    QCoreApplication::processEvents();
    // At 500 points the room left is less than a whole name. The name stays at its fitted width
    // (at least 120) and the table scrolls.
    EXPECT_EQ(header().sectionSize(name), list->fittedWidth(ListColumn::name));
    EXPECT_GE(header().sectionSize(name), 120);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0) << "the other columns scroll";
}

TEST_F(TextureListViewTest, WhereTheRoomIsShortTheSurfaceGivesWayBeforeTheTableScrolls) {
    showList(textures(3), {900, 300});
    const int name = ListColumn(ListColumn::name).index();
    const int kind = ListColumn(ListColumn::kind).index();
    int others = 0;
    for (const ListColumn column : ListColumn::allCases)
        if (column != ListColumn::name && column != ListColumn::kind) others += list->fittedWidth(column);
    const int names = list->fittedWidth(ListColumn::name);
    const int surfaces = list->fittedWidth(ListColumn::kind);
    // The surface column can shrink to this width, narrower than its fitted width.
    const int least = list->leastKindWidth();
    ASSERT_LT(least, surfaces);
    struct Case {
        const char* what;
        int room;
        int surface;
        int name;
        bool scrolls;
    };
    // Midway between the fitted and the least surface widths, to test a width the surface takes in
    // between.
    const int between = (surfaces + least) / 2;
    const Case cases[] = {
        {"room to spare: the names take it", others + names + surfaces + 50, surfaces, names + 50, false},
        {"just enough", others + names + surfaces, surfaces, names, false},
        {"short: the surface gives", others + names + between, between, names, false},
        {"down to its header", others + names + least, least, names, false},
        {"shorter still: the table scrolls, the surface whole again", others + names + least - 1, surfaces,
         names, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->resize(c.room, 300);
        QCoreApplication::processEvents();
        // The room figures hold only if the viewport is as wide as the widget.
        ASSERT_EQ(list->viewport()->width(), c.room);
        EXPECT_EQ(header().sectionSize(kind), c.surface);
        EXPECT_EQ(header().sectionSize(name), c.name);
        EXPECT_EQ(list->horizontalScrollBar()->maximum() > 0, c.scrolls);
    }

    // A width the person gives the surface, by dragging its edge, stays when the room changes.
    list->resize(others + names + surfaces, 300);
    QCoreApplication::processEvents();
    // The drag starts on the last pixel of the surface section, at its right edge, and moves 30
    // points left.
    const QPoint edge(header().sectionViewportPosition(kind) + surfaces - 1, header().height() / 2);
    QTest::mousePress(header().viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header().viewport(), edge - QPoint(30, 0));
    QTest::mouseRelease(header().viewport(), Qt::LeftButton, {}, edge - QPoint(30, 0));
    ASSERT_EQ(header().sectionSize(kind), surfaces - 30);
    for (const int room : {others + names + least, others + names + surfaces + 80}) {
        list->resize(room, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(header().sectionSize(kind), surfaces - 30);
        // A dragged width is kept at any room. For example, at the least room the name gets
        // max(names, names + least − surfaces + 30).
        EXPECT_EQ(header().sectionSize(name), std::max(names, room - others - (surfaces - 30)));
    }
}

TEST_F(TextureListViewTest, ARenameKeepsTheSelectionAndTheScrollPosition) {
    showList(textures(200));
    QScrollBar& bar = *list->verticalScrollBar();
    // Each row is 28 points high, so the view is scrolled to row 100.
    bar.setValue(28 * 100);
    const int row = list->rowAt(list->viewport()->height() / 2);
    const UUID id = list->lumpsModel().lump(row)->id();
    documentModel->setSelection({id});
    settleList();
    ASSERT_EQ(listSelection().size(), 1u);
    const auto name = list->lumpsModel().lump(row)->name();

    test::LogCapture failures("qt.modeltest");
    // The tester reports failures as warnings in the qt.modeltest log category, which the capture
    // collects and the last line checks.
    QAbstractItemModelTester tester(&list->lumpsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&list->lumpsModel(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&list->lumpsModel(), &QAbstractItemModel::layoutChanged);
    documentModel->rename(id, name + "b");
    settleList();
    // No reset and no layout change: the rename updates the row in place, so the scroll position
    // and the selection stay.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(bar.value(), 28 * 100);
    EXPECT_EQ(listSelection(), std::vector<std::string>{name + "b"});
    // The new name stays in the same row, because "t0xxxb" sorts after "t0xxx" and before the next
    // name.
    EXPECT_EQ(cell(row, ListColumn::name), QString::fromStdString(name + "b"));
    EXPECT_TRUE(failures.messages().empty());
}

TEST_F(TextureListViewTest, ALateThumbnailNeverLandsInARowThatShowsAnotherTexture) {
    showList({mipmapped("a", 16, {1}), mipmapped("b", 32, {2})});
    std::vector<std::pair<int, std::int64_t>> asked;
    list->setRequestObserver(
        [&](int row, const UUID&, std::int64_t pixels) { asked.emplace_back(row, pixels); });
    ASSERT_EQ(list->thumbnail(0).size(), QSize(16, 16));

    // The same texture refreshed keeps its picture until the new one comes.
    documentModel->setViewGamma(0.8);
    list->updateFromModel();
    EXPECT_EQ(list->thumbnail(0).size(), QSize(16, 16));
    // A gamma change asks again for both rows at 48 pixels, while the old pictures stay until the
    // answers arrive.
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::int64_t>>{{0, 48}, {1, 48}}));
    // Before that answer comes, the row shows another texture: its picture goes at once, and the late
    // answer for the first texture is dropped.
    documentModel->setSortAscending(false);
    list->updateFromModel();
    // Descending order puts "b" in row 0, so the picture of "a" is cleared at once.
    EXPECT_TRUE(list->thumbnail(0).isNull());
    settleList();
    EXPECT_EQ(list->lumpsModel().lump(0)->name(), "b");
    EXPECT_EQ(list->thumbnail(0).size(), QSize(32, 32));
    // Once the requests settle, each row holds its own texture's size: 32 for "b" and 16 for "a".
    EXPECT_EQ(list->thumbnail(1).size(), QSize(16, 16));
}

TEST_F(TextureListViewTest, SwitchingBetweenGridAndListKeepsTheSelection) {
    show(textures(30));
    documentModel->setSelection({named("t0003").id(), named("t0021").id()});
    settle();
    EXPECT_EQ(gridSelection(), (std::vector<std::string>{"t0003", "t0021"}));
    // The grid from BrowserTest is dropped before the list is made from the same model.
    grid.reset();

    std::unique_ptr<QWidget> browser(TextureBrowserFactory::make(*documentModel, BrowserLayout::list));
    auto* shownList = qobject_cast<TextureListView*>(browser.get());
    ASSERT_TRUE(shownList);
    browser->show();
    QCoreApplication::processEvents();
    std::vector<int> rows;
    for (const QModelIndex& index : shownList->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{3, 21}));
    // Picked anew in the list, and back in a grid.
    shownList->selectRow(5);
    // Replacing the browser destroys the list. The new grid must show the row picked in the list,
    // which was kept in the document model.
    browser.reset(TextureBrowserFactory::make(*documentModel, BrowserLayout::grid));
    ASSERT_TRUE(qobject_cast<TextureGridView*>(browser.get()));
    auto* shownGrid = static_cast<TextureGridView*>(browser.get());
    EXPECT_EQ(shownGrid->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(shownGrid->selectionModel()->selectedIndexes().front().row(), 5);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"t0005"});
}

TEST_F(TextureListViewTest, KeysClicksAndTheMenuGoThroughTheSharedActions) {
    showList(textures(6), {900, 400});
    const auto contextMenu = [this](QContextMenuEvent::Reason reason, QPoint at) -> QMenu* {
        QContextMenuEvent event(reason, at, list->viewport()->mapToGlobal(at));
        // Mouse events go to the viewport and keyboard events to the list itself. The menu is
        // found by object name, then closed and deleted, so a later lookup cannot find a stale
        // menu.
        QApplication::sendEvent(reason == QContextMenuEvent::Mouse ? list->viewport() : list.get(), &event);
        auto* menu = list->findChild<QMenu*>(QStringLiteral("textureContextMenu"));
        if (menu) {
            menu->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return menu;
    };
    const auto rowCentre = [this](int row) {
        return list->visualRect(list->lumpsModel().index(row, ListColumn(ListColumn::name).index())).center();
    };
    // Below the rows: no menu; on a row not selected: it alone, first.
    EXPECT_FALSE(contextMenu(QContextMenuEvent::Mouse, QPoint(300, 380)));
    documentModel->setSelection({named("t0000").id(), named("t0001").id()});
    settleList();
    // A right click on a selected row keeps the whole selection; a click on an unselected row
    // selects that row alone.
    EXPECT_TRUE(contextMenu(QContextMenuEvent::Mouse, rowCentre(1)));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"t0000", "t0001"}));
    EXPECT_TRUE(contextMenu(QContextMenuEvent::Mouse, rowCentre(4)));
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"t0004"});
    // A keyboard menu opens at the selection, with no point given.
    EXPECT_TRUE(contextMenu(QContextMenuEvent::Keyboard, QPoint()));

    // Double-clicks: on the header and below the rows nothing, on a row the preview.
    preview.calls.clear();
    // A double-click on the header or on empty space must not open the preview.
    QTest::mouseDClick(header().viewport(), Qt::LeftButton, {}, QPoint(100, header().height() / 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(300, 380));
    EXPECT_TRUE(preview.calls.empty());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"t0002"});
    EXPECT_EQ(preview.calls, std::vector<std::string>{"show"});

    // Type-select, then Ctrl-Backspace deletes what it found.
    list->setFocus();
    QTest::keyClicks(list.get(), "t0003");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"t0003"});
    // The list settles so the selection from type-select has reached the model before the delete.
    settleList();
    QTest::keyClick(list.get(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(names(documentModel->container().lumps),
              (std::vector<std::string>{"t0000", "t0001", "t0002", "t0004", "t0005"}));

    // select() of a texture the list does not show selects it in the model only.
    documentModel->setSearchText(QStringLiteral("t0001"));
    settleList();
    // The search "t0001" hides t0004.
    const UUID hidden = named("t0004").id();
    list->select(hidden);
    settleList();
    EXPECT_EQ(documentModel->selection(), DocumentModel::Selection{hidden});
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    // A drag takes its game from the document model's profile.
    EXPECT_EQ(list->draggedGame(), documentModel->profilePointer());
}
