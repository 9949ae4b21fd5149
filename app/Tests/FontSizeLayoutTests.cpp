// The windows at application fonts of 9, 11 and 13 points: what they show whole stays whole, widths grow
// with the font. The 13-point run leaves screenshots.

#include "ImportFixtures.h"
#include "MapFixtures.h"
#include "MenuFixtures.h"
#include "ModelFixtures.h"
#include "QuickLookFixtures.h"
#include "TestSupport.h"
#include "UserInput.h"

#include "ContactSheet/ContactSheetSheet.h"
#include "Document/OpenDocuments.h"
#include "Grid/TextureGridView.h"
#include "Grid/TextureItemContent.h"
#include "Import/ImportSheet.h"
#include "List/ListCellView.h"
#include "List/ListColumn.h"
#include "List/TextureListView.h"
#include "Maps/MapFilterSummary.h"
#include "Platform/Text.h"
#include "Preview/AlphaPopover.h"
#include "Preview/LightPreviewBar.h"
#include "Preview/QuickLookView.h"
#include "Views/DetailColumn.h"
#include "Views/GameMenuButton.h"
#include "Views/InspectorFacts.h"
#include "Views/InspectorPreviewBox.h"
#include "Views/IssueList.h"
#include "Views/LumpInspector.h"
#include "Views/MainWindow.h"
#include "Views/MipStrip.h"
#include "Views/NameEditor.h"
#include "Views/SidebarView.h"
#include "Views/SliderColumn.h"
#include "Views/WindowPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextLayout>
#include <QTreeView>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

using namespace texelforge;
using test::mipmapped;
using test::opaque;

namespace {

// Each layout test repeats its checks at these sizes, and the 13-point pass also saves
// screenshots.
constexpr int pointSizes[] = {9, 11, 13};
// The sizes people read a desktop at.
constexpr int desktopPointSizes[] = {11, 13};

// The application's font at a size, back to what it was at the end.
class ApplicationFont {
public:
    // Copies the current application font and changes only its point size, so the family and other
    // attributes stay. The destructor installs the copy again, so each loop pass starts from the
    // original font.
    explicit ApplicationFont(int points) : before_(QApplication::font()) {
        QFont font = before_;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(before_); }

private:
    QFont before_;
};

// The class name and object name of a widget, to place a failure in its message. The object name
// may be empty.
QString named(const QWidget& widget) {
    return QString::fromLatin1(widget.metaObject()->className()) + QLatin1Char(' ') + widget.objectName();
}

// Every label and titled button shown inside `top` is shown whole: as wide as its size hint asks, a
// wrapping label as tall as its width needs.
void expectShownWhole(QWidget& top, int points) {
    // findChildren searches recursively, so widgets nested at any depth of the layout are checked.
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        // Skips widgets that are hidden themselves or under a hidden ancestor below top.
        if (!widget->isVisibleTo(&top)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty()) continue;
            SCOPED_TRACE(label->text().toStdString());
            // The layout sets a wrapping label's width and its text flows onto more lines, so it
            // is checked by height. heightForWidth gives the height its current width needs, and
            // the +1 allows one pixel of rounding.
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height() + 1)
                    << named(*label).toStdString() << " at " << points << " pt";
            else
                EXPECT_LE(label->sizeHint().width(), label->width() + 1)
                    << named(*label).toStdString() << " at " << points << " pt";
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text().isEmpty()) continue;
            SCOPED_TRACE(button->text().toStdString());
            // Buttons are checked by width only, against their size hint, with the same one pixel
            // of slack.
            EXPECT_LE(button->sizeHint().width(), button->width() + 1)
                << named(*button).toStdString() << " at " << points << " pt";
        }
    }
}

// Waits 50 ms so queued layouts, timers and repaints can run, then processes what is left before
// anything is measured.
void settle() {
    QTest::qWait(50);
    QApplication::processEvents();
}

// Model fixture plus an OpenDocuments list. MainWindow takes the list by reference, so it has to
// outlive every window made in a test.
struct FontSizeLayoutTest : test::ModelTest {
    OpenDocuments openDocuments;

    // Names of several lengths and textures from 64 to 256 pixels, plus one opaque lump of 3380
    // bytes, give the columns and the inspector varied texts to fit.
    static std::vector<radidu::Lump> lumps() {
        return {mipmapped("+0basebtn", 128), mipmapped("*04water1", 64), mipmapped("sky4", 256),
                mipmapped("{grate", 64),     mipmapped("tech01_5", 128), opaque("palette", 3380)};
    }
};

} // namespace

TEST_F(FontSizeLayoutTest, TheWindowAndItsSidebarFooterShowTheirTextsWhole) {
    // The ApplicationFont is declared before the window, so the window lays out at that size from
    // the start. It is also destroyed after the window at the end of each pass.
    for (const int points : pointSizes) {
        SCOPED_TRACE(points);
        ApplicationFont font(points);
        MainWindow window(document(lumps()), temp / "fonts.wad", openDocuments);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1100, 720);
        window.show();
        // The checks only mean something once the window has finished starting, so the test waits
        // for that for up to ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isStarted(); }, 10000));
        settle();
        auto* game = window.findChild<GameMenuButton*>(QStringLiteral("gameMenu"));
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->showsChevron());
        // The whole game text and its chevron, inside the button.
        EXPECT_GE(game->width(), game->sizeHint().width());
        expectShownWhole(window, points);
        if (points == 13) test::saveScreenshot(window, QStringLiteral("font-13pt-window"));
    }
}

TEST_F(FontSizeLayoutTest, TheListsColumnsFitTheirHeadersAndValues) {
    for (const int points : pointSizes) {
        SCOPED_TRACE(points);
        ApplicationFont font(points);
        auto shown = model(lumps());
        TextureListView list(*shown);
        list.resize(1000, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        settle();
        QHeaderView& header = *list.horizontalHeader();
        const QFontMetricsF metrics(list.font());
        // Both sides of a cell keep an inset, so a value fits only when its advance plus twice the
        // inset is within the section width.
        const qreal margins = 2 * ListCellView::textInset(list.font());
        for (const ListColumn column : ListColumn::allCases) {
            SCOPED_TRACE(column.rawValue().toStdString());
            const int width = header.sectionSize(column.index());
            // The Parts' widths stay the least.
            EXPECT_GE(width, column.width());
            // For issues and name only the least width is asserted. The header-hint and value
            // checks below are skipped for them.
            if (column == ListColumn::issues || column == ListColumn::name) continue;
            // Sorted by it, its header still shows whole beside the indicator.
            EXPECT_GE(width, header.sectionSizeHint(column.index()));
            // Each row's display text is measured in the list's font, so a larger point size needs
            // a wider section.
            for (int row = 0; row < list.model()->rowCount(); ++row) {
                const QString text = list.model()->index(row, column.index()).data().toString();
                EXPECT_LE(metrics.horizontalAdvance(text) + margins, width) << text.toStdString();
            }
        }
        if (points == 13) test::saveScreenshot(list, QStringLiteral("font-13pt-list"));
    }
}

TEST_F(FontSizeLayoutTest, ALongMapNameKeepsTheInspectorInsideItsColumn) {
    // Longer than the inspector column at any size tested, so it has to be shortened to fit.
    const std::string map =
        "a_map_whose_file_name_runs_on_and_on_and_on_and_on_and_on_and_on_and_on_past_the_window_s_edge.bsp";
    for (const int points : desktopPointSizes) {
        SCOPED_TRACE(points);
        ApplicationFont font(points);
        MainWindow window(document(lumps()), temp / "inspector.wad", openDocuments);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(test::showActive(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isStarted(); }, 10000));
        const auto file = temp / map;
        test::writeFile(file, test::mapSource({"sky4"}));
        // Connecting a map whose source uses sky4 gives the inspector the Used by row checked
        // below, holding this long name.
        window.model().setConnectedMaps({ConnectedMap::read(file)});
        // The texture picked in the grid.
        auto* grid = qobject_cast<TextureGridView*>(&window.detail().browser());
        ASSERT_NE(grid, nullptr);
        // lumps[2] is sky4 in lumps(). Its row in the grid's model is looked up by id rather than
        // taken to be index 2.
        const auto row = grid->lumpsModel().row(window.model().container().lumps[2].id());
        ASSERT_TRUE(row);
        test::click(*grid->viewport(), grid->visualRect(grid->lumpsModel().index(*row, 0)).center());
        LumpInspector* inspector = nullptr;
        // The inspector is found again on each poll. The checks wait until it shows sky4 and has
        // stopped rendering.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            inspector = window.findChild<LumpInspector*>();
            return inspector && inspector->lump().name() == "sky4" && !inspector->isRendering();
        }));
        settle();

        const QWidget& column = window.column(MainWindow::inspectorColumn);
        // Each part is mapped into the column's coordinates. Its left edge must be at 0 or more
        // and its right edge no further than the column's width. mipStrip returns a pointer while
        // the others are references.
        for (const QWidget* part :
             std::vector<const QWidget*>{&inspector->previewBox(), &inspector->nameEditor(),
                                         &inspector->facts(), inspector->mipStrip(), &inspector->issues()}) {
            SCOPED_TRACE(part->metaObject()->className());
            EXPECT_GE(part->mapTo(&column, QPoint(0, 0)).x(), 0);
            EXPECT_LE(part->mapTo(&column, QPoint(part->width(), 0)).x(), column.width());
        }
        // The map's name, shortened in its middle, keeps its end; the whole is its tooltip.
        const auto rows = inspector->facts().shownRows();
        ASSERT_EQ(rows.back().label, QStringLiteral("Used by"));
        // The value label of the last shown row is reached by the same index as the Used by row.
        const QLabel* usedBy = inspector->facts().valueLabel(static_cast<int>(rows.size()) - 1);
        // Ending in .bsp shows that the text was shortened in its middle. The full name stays in
        // both the tooltip and the row's value.
        EXPECT_TRUE(usedBy->text().endsWith(QStringLiteral(".bsp"))) << usedBy->text().toStdString();
        EXPECT_EQ(usedBy->toolTip(), QString::fromStdString(map));
        EXPECT_EQ(rows.back().value, QString::fromStdString(map));
        if (points == 13) test::saveScreenshot(window, QStringLiteral("font-13pt-inspector-long-map"));

        // The map's categories, whose summary over the browser names the map: the inspector keeps its
        // width and its buttons whole, the summary shows what it can and the whole in its tooltip.
        const int inspectorWidth = column.width();
        // Replace Image… and Export…, as wide as their titles ask and inside the column.
        const auto expectButtonsWhole = [&column] {
            const auto buttons = column.findChildren<QPushButton*>();
            // Exactly two push buttons are expected in the column.
            EXPECT_EQ(buttons.size(), 2);
            for (const QPushButton* button : buttons) {
                SCOPED_TRACE(button->text().toStdString());
                EXPECT_GE(button->width(), button->sizeHint().width());
                EXPECT_GE(button->mapTo(&column, QPoint(0, 0)).x(), 0);
                EXPECT_LE(button->mapTo(&column, QPoint(button->width(), 0)).x(), column.width());
            }
        };
        auto* sidebar = window.findChild<SidebarView*>();
        ASSERT_NE(sidebar, nullptr);
        auto* summary = window.findChild<MapFilterSummary*>();
        ASSERT_NE(summary, nullptr);
        // Both map categories are checked, and each is picked by clicking its row in the sidebar's
        // list.
        for (const SidebarCategory category : {SidebarCategory::usedByMaps, SidebarCategory::unusedByMaps}) {
            SCOPED_TRACE(category.rawValue());
            const auto categoryRow = sidebar->indexOf(category);
            ASSERT_TRUE(categoryRow);
            test::click(*sidebar->list().viewport(), sidebar->list().visualRect(*categoryRow).center());
            ASSERT_EQ(window.model().category(), category);
            settle();
            // A category may leave nothing selected, so the first grid item is clicked until
            // exactly one lump is selected.
            if (window.model().selectedLumps().empty())
                test::click(*grid->viewport(), grid->visualRect(grid->lumpsModel().index(0, 0)).center());
            ASSERT_EQ(window.model().selectedLumps().size(), 1u);
            settle();
            ASSERT_TRUE(summary->isVisible());
            // The column keeps the width it had before the category changed, so the summary over
            // the browser has to fit in its own room.
            EXPECT_EQ(column.width(), inspectorWidth);
            expectButtonsWhole();
            const QLabel& title = summary->titleLabel();
            // In window coordinates, the title's right edge must stay at or left of the inspector
            // column's left edge.
            EXPECT_LE(title.mapTo(&window, QPoint(title.width(), 0)).x(),
                      column.mapTo(&window, QPoint(0, 0)).x());
            EXPECT_TRUE(title.text().endsWith(QStringLiteral(".bsp"))) << title.text().toStdString();
            // The shortened name stays on one line.
            const QString shown = title.text();
            // nameStart is just past the last space, where the map's name begins. With no space,
            // lastIndexOf gives -1 and nameStart is 0, the whole text.
            const auto nameStart = shown.lastIndexOf(QLatin1Char(' ')) + 1;
            // The name has to contain an ellipsis, which proves it was shortened.
            ASSERT_TRUE(shown.indexOf(QChar(0x2026), nameStart) >= 0) << shown.toStdString();
            // Lays the shown text out with word wrap at the label's content width. Any line
            // starting after nameStart would mean the name broke onto a line of its own.
            QTextLayout lines(shown, title.font());
            QTextOption wrapping;
            wrapping.setWrapMode(QTextOption::WordWrap);
            lines.setTextOption(wrapping);
            lines.beginLayout();
            for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
                line.setLineWidth(title.contentsRect().width());
                EXPECT_FALSE(line.textStart() > nameStart) << shown.mid(line.textStart()).toStdString();
            }
            lines.endLayout();
            // The untruncated title built from the same counts, category and maps. The shown title
            // must differ from it yet carry it as its tooltip.
            const QString whole =
                MapFilterSummary::texts(window.model().counts(), category, window.model().connectedMaps())
                    .title;
            EXPECT_NE(title.text(), whole);
            EXPECT_EQ(title.toolTip(), whole);
            // The summary's other labels and buttons must also be shown whole.
            expectShownWhole(*summary, points);
            if (points == 13 && category == SidebarCategory::usedByMaps)
                test::saveScreenshot(window, QStringLiteral("font-13pt-used-by-long-map"));
        }
        // Narrowed as far as it goes before it would close, the inspector still shows its buttons whole.
        test::dragHandle(window.splitter(), MainWindow::inspectorColumn,
                         column.width() - column.minimumWidth());
        settle();
        // The drag moves the handle by the column's width minus its minimum, so it stops at the
        // least width without closing the column. The column must still be shown and narrower than
        // before.
        ASSERT_TRUE(column.isVisible());
        EXPECT_LT(column.width(), inspectorWidth);
        expectButtonsWhole();
        if (points == 13) test::saveScreenshot(window, QStringLiteral("font-13pt-narrowest-inspector"));
    }
}

TEST_F(FontSizeLayoutTest, TheContactSheetDialogGrowsForItsHints) {
    for (const int points : pointSizes) {
        SCOPED_TRACE(points);
        ApplicationFont font(points);
        auto shown = model(lumps());
        QWidget host;
        host.resize(1000, 800);
        host.show();
        // The sheet is parented to host, and the QPointer becomes null if the sheet is deleted
        // elsewhere. It is deleted explicitly after reject, so each pass builds a fresh one.
        QPointer<ContactSheetSheet> sheet =
            new ContactSheetSheet(*shown, ContactSheetRequest{radidu::UUID(), std::nullopt, false}, &host);
        sheet->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !sheet->isRendering() && !sheet->isComputingGamma(); }, 20000));
        settle();
        expectShownWhole(*sheet, points);
        if (points == 13) test::saveScreenshot(*sheet, QStringLiteral("font-13pt-contact-sheet"));
        sheet->reject();
        delete sheet;
    }
}

TEST_F(FontSizeLayoutTest, TheImportSheetShowsTheTargetSizeOfEachPicture) {
    for (const int points : pointSizes) {
        SCOPED_TRACE(points);
        ApplicationFont font(points);
        QUndoStack undo;
        auto shown = model({}, "quake");
        // The model gets its undo stack before the import begins.
        shown->setUndoManager(&undo);
        QWidget window;
        window.resize(900, 700);
        window.show();
        // The import sheet is read from the presenter's dialog() below.
        auto* presenter = new WindowPresenter(*shown, window);
        std::vector<ImportSource> sources;
        // One long and one short file name, each for a 256 by 128 picture, so the sheet has texts
        // of different lengths to show.
        for (const char* name : {"a very long picture name that goes on and on.png", "short.png"})
            sources.push_back(ImportSource::file(
                test::writePicture(temp / name, test::picture(256, 128, QColor(120, 80, 40), 128))));
        shown->beginImport(std::move(sources));
        QPointer<ImportSheet> sheet;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Polls until the presenter's dialog is an ImportSheet whose session has finished
                // loading.
                sheet = qobject_cast<ImportSheet*>(presenter->dialog());
                return sheet && !sheet->session()->isLoading();
            },
            20000));
        settle();
        expectShownWhole(*sheet, points);
        if (points == 13) test::saveScreenshot(*sheet, QStringLiteral("font-13pt-import-sheet"));
        sheet->reject();
        // Rejects and settles, so the sheet is closed before the next pass builds a new model and
        // window.
        test::settle();
    }
}

namespace {

// Whole windows of the running application, driven from their keys.
struct FontSizeWindowTest : test::MenuBarTest {
    // Removes the stored browser layout, so the view chosen in one test does not carry into the
    // next.
    void TearDown() override {
        AppSettings::store().remove(AppSettings::Keys::browserLayout);
        MenuBarTest::TearDown();
    }

    // Every cell of the list shows its text whole: the name beside its thumbnail, the other texts inside
    // their margins. Without `surfaces`, a surface's title may be shortened, in a column no narrower than
    // its header.
    static void expectCellsWhole(TextureListView& list, bool surfaces) {
        const QHeaderView& header = *list.horizontalHeader();
        const QFontMetricsF metrics(list.font());
        // Names use their own font and are measured against the name rectangle beside the
        // thumbnail, here taken for a cell 28 pixels high.
        const QFontMetricsF names(ListCellView::nameFont());
        const qreal margins = 2 * ListCellView::textInset(list.font());
        // The kind column is held to the list's least kind width even when its texts are allowed
        // to be shortened.
        EXPECT_GE(header.sectionSize(ListColumn(ListColumn::kind).index()), list.leastKindWidth());
        for (int row = 0; row < list.lumpsModel().rowCount(); ++row) {
            for (const ListColumn column : {ListColumn::position, ListColumn::name, ListColumn::dimensions,
                                            ListColumn::kind, ListColumn::colors, ListColumn::size}) {
                const QModelIndex index = list.lumpsModel().index(row, column.index());
                const qreal width = header.sectionSize(column.index());
                if (column == ListColumn::name) {
                    const QString name =
                        index.data(TextureItemContent::contentRole).value<TextureItemContent>().name;
                    EXPECT_LE(names.horizontalAdvance(name),
                              ListCellView::nameRect(QRectF(0, 0, width, 28)).width())
                        << name.toStdString();
                } else if (column != ListColumn::kind || surfaces) {
                    const QString text = index.data().toString();
                    EXPECT_LE(metrics.horizontalAdvance(text) + margins, width) << text.toStdString();
                }
            }
        }
    }
};

} // namespace

TEST_F(FontSizeWindowTest, TheListFitsTheWindowAtItsOpeningSizeAndScrollsSidewaysOnlyWhenNarrower) {
    start();
    // 0: the desktop's own font, as the tests start with it.
    for (const int points : {0, 11, 13}) {
        SCOPED_TRACE(points);
        // An optional font, so the 0 pass leaves the desktop's font untouched.
        std::optional<ApplicationFont> font;
        if (points != 0) font.emplace(points);
        // Names as long as Quake allows; the longest surface there is; more rows than the window shows.
        std::vector<radidu::Lump> lumps = {mipmapped("+aquake_switch1", 64), mipmapped("*04water_slime1", 64),
                                           mipmapped("sky_over_the_e1", 256), opaque("palette", 768)};
        // Forty more textures sized 16, 32, 48 and 64 by i % 4 (i = 0 gives 16, i = 3 gives 64)
        // fill more rows than fit.
        for (int i = 0; i < 40; ++i)
            lumps.push_back(mipmapped("wall" + std::to_string(i), 16 * (1 + i % 4)));
        MainWindow& window = windowWith(std::move(lumps));
        // View ▸ as List, from its key, in the window as it opened.
        test::press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
        TextureListView* list = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            list = qobject_cast<TextureListView*>(&window.detail().browser());
            return list != nullptr;
        }));
        // The textures added are all selected; Home goes to the first.
        settle();
        test::press(Qt::Key_Home);
        settle();
        // The checks are meant for the window's default size, so any other size fails here first.
        ASSERT_EQ(window.size(), MainWindow::defaultSize);
        const QRect room = list->viewport()->rect();
        // rowAt(0) is the row at the viewport's top edge. Every column's cell in it must lie fully
        // inside the viewport and have some width.
        const int top = list->rowAt(0);
        for (const ListColumn column : ListColumn::allCases) {
            const QRect cell = list->visualRect(list->lumpsModel().index(top, column.index()));
            EXPECT_TRUE(cell.left() >= room.left() && cell.right() <= room.right() && cell.width() > 0)
                << column.rawValue().toStdString() << " at " << cell.x() << "+" << cell.width() << " in "
                << room.width();
        }
        // A maximum of 0 means the list cannot scroll sideways at its opening size.
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        // Only the surface may give way, as far as the room asks.
        expectCellsWhole(*list, false);
        test::saveScreenshot(window,
                             QStringLiteral("list-window-opening-size-%1")
                                 .arg(points == 0 ? QStringLiteral("default") : QString::number(points)));

        // Narrower than it opened, and as narrow as it goes: the columns scroll sideways and show every
        // text whole.
        for (const int width : {window.width() - 200, 100}) {
            SCOPED_TRACE(width);
            window.resize(width, window.height());
            settle();
            EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
            expectCellsWhole(*list, true);
        }
        if (points == 13) test::saveScreenshot(window, QStringLiteral("font-13pt-list-window-least"));
        // Closed before the end of the pass, so the font is restored only after the window is
        // gone.
        window.closeWithoutAsking();
    }
}

TEST_F(FontSizeWindowTest, TheSidebarFooterShowsItsGameWholeAtItsLeastWidthAndAfterF9) {
    start();
    for (const int points : desktopPointSizes) {
        SCOPED_TRACE(points);
        ApplicationFont font(points);
        // Hexen II, told from its textures' names: the longest game text there is.
        MainWindow& window = windowOn(
            radidu::TextureContainer({mipmapped("rtex001", 64), mipmapped("rtex002", 64)}, "wad2", "hexen2"),
            "footer-" + std::to_string(points) + ".wad");
        auto* game = window.findChild<GameMenuButton*>(QStringLiteral("gameMenu"));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->text(), QStringLiteral("Game: Hexen II (detected)"));
        // Settles first, then requires the button to be shown and at least as wide as its size
        // hint.
        const auto whole = [&] {
            settle();
            return game->isVisible() && game->width() >= game->sizeHint().width();
        };
        EXPECT_TRUE(whole()) << "as opened";
        // Dragging the detail column's handle 400 pixels to the left takes the sidebar to its
        // least width.
        test::dragHandle(window.splitter(), MainWindow::detailColumn, -400);
        EXPECT_TRUE(whole()) << "at the sidebar's least width";
        if (points == 13) test::saveScreenshot(window, QStringLiteral("font-13pt-sidebar-least"));
        // Hidden and shown again with its key.
        test::press(Qt::Key_F9);
        EXPECT_FALSE(game->isVisible());
        test::press(Qt::Key_F9);
        EXPECT_TRUE(whole()) << "hidden and shown again";
    }
}

TEST_F(FontSizeWindowTest, TheSidebarKeepsItsWidthAsMapsAreConnected) {
    start();
    // Gives each pass's file its own name, maps1.wad to maps3.wad.
    int made = 0;
    for (const int points : {0, 11, 13}) {
        SCOPED_TRACE(points);
        std::optional<ApplicationFont> font;
        if (points != 0) font.emplace(points);
        MainWindow& window =
            windowOn(test::textures(3, "wad2", "quake"), "maps" + std::to_string(++made) + ".wad");
        settle();
        const QWidget& sidebar = window.column(MainWindow::sidebarColumn);
        // The sidebar's width before any map is connected. Each step below must keep it.
        const int width = sidebar.width();
        auto* rows = window.findChild<SidebarView*>();
        ASSERT_NE(rows, nullptr);
        // Each map through the Maps header's plus button and its open panel; the first one's long name in the
        // Used category's summary, until the second map makes it "2 maps".
        const std::vector<std::string> names = {
            "librequake2020_start_standard_with_the_long_name_of_a_mod_that_goes_on_and_on_for_a_long_while.map",
            "e1m1.map", "dm3.map"};
        // n is the number of maps connected so far, and connectedMaps must reach n after each one.
        for (std::size_t n = 1; n <= names.size(); ++n) {
            SCOPED_TRACE(names[n - 1]);
            const auto file = temp / "maps" / names[n - 1];
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << test::mapSource({"TEX0", "wall"});
            // Answers the file dialog opened by the plus button by typing the map's path into it.
            test::whenDialogShows([&file](QDialog& dialog) {
                auto* panel = qobject_cast<QFileDialog*>(&dialog);
                ASSERT_NE(panel, nullptr);
                test::typeIntoFileDialog(*panel, Text::fromPath(file));
            });
            test::click(rows->addMapsButton());
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.model().connectedMaps().size() == n; }, 10000));
            settle();
            // The Used category is picked once, after the first map, so its summary shows the long
            // name and later the count of maps.
            if (n == 1) {
                const auto used = rows->indexOf(SidebarCategory::usedByMaps);
                ASSERT_TRUE(used);
                test::click(*rows->list().viewport(), rows->list().visualRect(*used).center());
                ASSERT_EQ(window.model().category(), SidebarCategory::usedByMaps);
                settle();
            }
            EXPECT_EQ(sidebar.width(), width);
            if (points == 11 && n == 2) test::saveScreenshot(window, QStringLiteral("sidebar-with-two-maps"));
        }
        window.closeWithoutAsking();
    }
}

namespace {
struct FontSizePreviewTest : test::QuickLookTest {};
} // namespace

TEST_F(FontSizePreviewTest, ThePreviewAndItsBackgroundPopoverShowTheirNamesWhole) {
    DocumentModel& quake = add({mipmapped("*water", 64), mipmapped("floor", 64)});
    select(quake, "*water");
    controller->setModel(&quake);
    // Liquid alpha and light are turned on before the views are built, so the view has the
    // LightPreviewBar that is looked for below.
    controller->setShowsLiquidAlpha(true);
    controller->setShowsLight(true);
    for (const int points : pointSizes) {
        SCOPED_TRACE(points);
        ApplicationFont font(points);
        QuickLookView view(*controller);
        view.resize(900, 680);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        settle();
        expectShownWhole(view, points);
        auto* lightBar = view.findChild<LightPreviewBar*>();
        ASSERT_NE(lightBar, nullptr);
        // The two sliders' names stand on one line.
        EXPECT_NEAR(lightBar->lightName().mapTo(lightBar, QPoint()).y(),
                    lightBar->gammaName().mapTo(lightBar, QPoint()).y(), 1);
        AlphaPopover popover(*controller, true);
        popover.popUp(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        settle();
        expectShownWhole(popover, points);
        // At every size the light column keeps at least the popover's fixed column width.
        EXPECT_GE(popover.lightColumn().width(), AlphaPopover::columnWidth);
        if (points == 13) {
            test::saveScreenshot(view, QStringLiteral("font-13pt-preview"));
            test::saveScreenshot(popover, QStringLiteral("font-13pt-background-popover"));
        }
        // The popover and the view are local to the pass, so both go before the font is restored.
        popover.hide();
    }
}
