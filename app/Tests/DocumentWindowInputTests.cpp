// Document windows driven as a person drives them, with the desktop's own dialogs: the keyboard from the
// window's first show, the arrows in the browser, the edited mark after every kind of save, Paste and Import
// in an empty WAD, the toolbar that no context menu hides, Escape in the search field, Return on the empty
// WAD's button, and a focus that every Tab stop shows, in light and dark palettes.

#include "AppFixtures.h"
#include "ImportFixtures.h"
#include "TestSupport.h"
#include "UserInput.h"
#include "WADFixtures.h"

#include "App/AppCommands.h"
#include "Grid/TextureGridView.h"
#include "Grid/TextureItemLayout.h"
#include "Import/ImportSheet.h"
#include "List/ListCellView.h"
#include "List/ListColumn.h"
#include "List/TextureListView.h"
#include "Platform/Text.h"
#include "Style/ReadableStyle.h"
#include "Style/Theme.h"
#include "Views/DetailColumn.h"
#include "Views/EmptyStateView.h"
#include "Views/ImportPanel.h"
#include "Views/WindowPresenter.h"

#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace texelforge;
using test::AppTest;
namespace fs = std::filesystem;

namespace {

// How the keyboard's mark on a Tab stop stands out, from pictures of the window with the stop having the
// keyboard and without it, inside `area`, the stop's: the pixels that changed frame a rectangle, and a line
// runs along its sides, at most a few pixels in, that stands out from the colours most of its outer and
// inner neighbours have. The weakest side's contrast, as nine in ten of its pixels reach it (past the
// rounded corners); 1 where nothing changed.
double markContrast(const QImage& focused, const QImage& unfocused, const QRect& area) {
    // Grows to the bounding box of every pixel that differs. If nothing differs it stays empty,
    // the depth loop breaks at once and the result is 1.
    QRect changed;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    // 1 is the ratio of a colour against itself, the floor for "no mark".
    double best = 1;
    // Pixels skipped at each end of a side, so rounded corners do not drag the score down.
    constexpr int corner = 3;
    // Tries lines from the changed box's edge to four pixels inward and keeps the best, because a
    // mark may sit a little inside the area that changed.
    for (int depth = 0; depth <= 4; ++depth) {
        const QRect line = changed.adjusted(depth, depth, -depth, -depth);
        // Stops when too little is left between the corners. For example, a 10×10 box at depth 2
        // gives 6×6, which is no more than 2×3, so the loop ends.
        if (line.width() <= 2 * corner || line.height() <= 2 * corner) break;
        struct Side {
            std::vector<QPoint> pixels;
            QPoint outwards;
        };
        // Top, bottom, left and right, each with the unit step pointing away from the box.
        std::array<Side, 4> sides{Side{{}, {0, -1}}, Side{{}, {0, 1}}, Side{{}, {-1, 0}}, Side{{}, {1, 0}}};
        for (int x = line.left() + corner; x <= line.right() - corner; ++x) {
            sides[0].pixels.emplace_back(x, line.top());
            sides[1].pixels.emplace_back(x, line.bottom());
        }
        for (int y = line.top() + corner; y <= line.bottom() - corner; ++y) {
            sides[2].pixels.emplace_back(line.left(), y);
            sides[3].pixels.emplace_back(line.right(), y);
        }
        // One pixel beyond and one pixel within each side pixel, gathered over all four sides.
        std::vector<QPoint> outside;
        std::vector<QPoint> inside;
        for (const Side& side : sides)
            for (const QPoint& pixel : side.pixels) {
                outside.push_back(pixel + side.outwards);
                inside.push_back(pixel - side.outwards);
            }
        // The dominant colours around the line in the focused picture, standing for what the mark
        // is drawn against.
        const QColor out = test::mostCommonColour(focused, outside);
        const QColor in = test::mostCommonColour(focused, inside);
        // Starts high so the first side's value replaces it; it falls to the weakest side's value.
        double weakest = 21;
        for (const Side& side : sides) {
            std::vector<double> contrasts;
            for (const QPoint& pixel : side.pixels) {
                const QColor colour = focused.pixelColor(pixel);
                // A pixel unchanged by focus scores 1. A changed pixel takes the smaller of its
                // contrasts against the outer and the inner colour, so it must stand out from
                // both.
                contrasts.push_back(
                    focused.pixel(pixel) == unfocused.pixel(pixel)
                        ? 1.0
                        : std::min(Theme::contrast(colour, out), Theme::contrast(colour, in)));
            }
            std::sort(contrasts.begin(), contrasts.end());
            // After an ascending sort, index size/10 is the value nine pixels in ten reach. For
            // example, with 25 pixels the index is 2, so the two weakest pixels are ignored.
            weakest = std::min(weakest, contrasts[contrasts.size() / 10]);
        }
        // The best depth wins, because only one of the tried lines needs to be the mark.
        best = std::max(best, weakest);
    }
    return best;
}

// Thumbnails the window's browser still waits for.
int pendingThumbnails(MainWindow& window) {
    // A browser that is neither grid nor list counts as waiting for nothing.
    if (auto* grid = qobject_cast<TextureGridView*>(&window.detail().browser()))
        return grid->pendingThumbnails();
    if (auto* list = qobject_cast<TextureListView*>(&window.detail().browser()))
        return list->pendingThumbnails();
    return 0;
}

// The application's own style, as its start installs it over the desktop's (Qt's default, or one that
// `desktopStyle` names), under a palette as a desktop gives it; both as they were at the end.
class AppLook {
public:
    // Saves the current style's name and palette before anything changes, so the destructor can
    // put them back.
    explicit AppLook(const QPalette& palette, const QString& desktopStyle = QString())
        : style_(QApplication::style()->name()), palette_(QApplication::palette()) {
        // The desktop's style goes in first, so ReadableStyle installs over it, as at the
        // application's start. The palette comes last.
        if (!desktopStyle.isEmpty()) QApplication::setStyle(QStyleFactory::create(desktopStyle));
        ReadableStyle::install();
        QApplication::setPalette(palette);
    }
    ~AppLook() {
        QApplication::setPalette(palette_);
        // Recreates the saved style by name rather than keeping the old style object.
        QApplication::setStyle(QStyleFactory::create(style_));
    }
    // Not copyable, so the look is restored exactly once.
    AppLook(const AppLook&) = delete;
    AppLook& operator=(const AppLook&) = delete;

private:
    QString style_;
    QPalette palette_;
};

struct DocumentWindowInputTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        // Has the windows use the desktop's own dialogs; the clipboard starts empty so that Paste
        // has nothing left from an earlier test.
        desktopPanels = true;
        QApplication::clipboard()->clear();
    }
    void TearDown() override {
        test::closeMenus();
        // Removes the layout choice that several tests store, so the next test opens in the
        // default layout.
        AppSettings::store().remove(AppSettings::Keys::browserLayout);
        AppTest::TearDown();
    }

    MainWindow& openWAD(int textures, const std::string& name = "walls.wad") {
        return openWAD(test::textures(textures), name);
    }

    MainWindow& openWAD(const radidu::TextureContainer& container, const std::string& name) {
        // Written into the test's temp folder, then opened and shown.
        const auto file = temp / name;
        test::writeWAD(file, container);
        return openShown(file);
    }

    // A new, empty window, made from the keyboard and active.
    MainWindow& newWindow() {
        // The count of windows before Ctrl+N, so the wait can look for exactly one more, up to
        // five seconds.
        const std::size_t before = windows().size();
        test::press(QKeySequence(Qt::CTRL | Qt::Key_N));
        EXPECT_TRUE(QTest::qWaitFor([&] { return windows().size() == before + 1; }, 5000));
        MainWindow& window = *windows().back();
        waitUntilStarted(window);
        EXPECT_TRUE(test::showActive(window));
        return window;
    }

    // Answers the next save panel by typing a name into it.
    static void saveAsWhenAsked(const QString& name) {
        // Registered before the save is triggered. It fails unless the next dialog is a file
        // dialog in save mode.
        test::whenDialogShows([name](QDialog& dialog) {
            auto* panel = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_TRUE(panel) << dialog.metaObject()->className();
            EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
            test::typeIntoFileDialog(*panel, name);
        });
    }

    static void waitForImportSheet(MainWindow& window) {
        ImportSheet* sheet = nullptr;
        // Waits up to ten seconds for the sheet and twenty for its Import button to become
        // enabled, then for the sheet to be active, so Return reaches it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (sheet = qobject_cast<ImportSheet*>(window.presenter().dialog())) != nullptr; },
            10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->importButton().isEnabled(); }, 20000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    }

    static QAbstractItemView& browser(const MainWindow& window) {
        return *qobject_cast<QAbstractItemView*>(&window.detail().browser());
    }

    // Clicks the tile or row of the texture, as a person picks it.
    static void clickTexture(const MainWindow& window, const std::string& name) {
        QAbstractItemView& view = browser(window);
        const auto& visible = window.model().visibleLumps();
        const auto found = std::find_if(visible.begin(), visible.end(),
                                        [&](const radidu::Lump& lump) { return lump.name() == name; });
        ASSERT_NE(found, visible.end()) << name;
        // The row is the lump's position among visibleLumps, which these tests take as the
        // browser's row order.
        const QModelIndex index = view.model()->index(static_cast<int>(found - visible.begin()), 0);
        test::click(*view.viewport(), view.visualRect(index).center());
    }

    // Walks an open menu with the arrow keys to the item and presses Return, as for an item whose mnemonic
    // another one shares or that has none.
    static void choose(QMenu* menu, const QString& title) {
        ASSERT_TRUE(menu);
        QAction* item = test::menuItem(*menu, title);
        ASSERT_TRUE(item) << title.toStdString();
        // At most thirty Down presses, then the assert reports a menu where the item was never
        // reached.
        for (int i = 0; i < 30 && menu->activeAction() != item; ++i)
            test::press(Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item);
        test::press(Qt::Key_Return);
        test::closeMenus();
    }

    // Whether Edit, opened from the keyboard, shows the item enabled.
    static bool editItemEnabled(const QString& title) {
        // Opened by the E mnemonic, as from the keyboard; a missing menu yields a null item and
        // counts as disabled.
        QMenu* menu = test::openMenu(QLatin1Char('E'));
        QAction* item = menu ? test::menuItem(*menu, title) : nullptr;
        const bool enabled = item && item->isEnabled();
        EXPECT_TRUE(item) << title.toStdString();
        test::closeMenus();
        return enabled;
    }

    void everyTabStopShowsThatItHasTheKeyboard(const std::string& name, const QPalette& palette,
                                               const QString& style = QString());

    static std::vector<std::string> selectedNames(const MainWindow& window) {
        std::vector<std::string> names;
        for (const auto& lump : window.model().selectedLumps())
            names.push_back(lump.name());
        return names;
    }
};

} // namespace

TEST_F(DocumentWindowInputTest, TheBrowserHasTheKeyboardFromTheFirstShowAndAfterTheLayoutChanges) {
    MainWindow& window = openWAD(3);
    // The browser has focus right after the window opens, and Select All reaches it.
    EXPECT_EQ(QApplication::focusWidget(), &window.detail().browser());
    test::press(QKeySequence::SelectAll);
    EXPECT_EQ(window.model().selection().size(), 3u);
    test::saveScreenshot(window, QStringLiteral("window-first-focus"));

    // Chosen from the search field, the list takes the keyboard; then the grid again.
    test::click(window.searchField());
    // Ctrl+Alt+2 switches to the list and Ctrl+Alt+1 back to the grid, both while the search field
    // has focus.
    test::press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
    ASSERT_TRUE(qobject_cast<TextureListView*>(&window.detail().browser()));
    EXPECT_EQ(QApplication::focusWidget(), &window.detail().browser());
    test::press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    ASSERT_TRUE(qobject_cast<TextureGridView*>(&window.detail().browser()));
    EXPECT_EQ(QApplication::focusWidget(), &window.detail().browser());
}

TEST_F(DocumentWindowInputTest, TheFirstArrowOrHomeInAFreshWindowSelectsTheFirstTexture) {
    // Gives each window its own file name. Two layouts, three keys and two sizes make twelve
    // windows, and window 12 is the list with Down and five textures.
    int made = 0;
    for (const QString& layout : {QStringLiteral("grid"), QStringLiteral("list")}) {
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Down}) {
            for (const int textures : {1, 5}) {
                SCOPED_TRACE(layout.toStdString() + ", key " + QKeySequence(key).toString().toStdString() +
                             ", " + std::to_string(textures) + " textures");
                AppSettings::store().setValue(AppSettings::Keys::browserLayout, layout);
                MainWindow& window = openWAD(textures, "first" + std::to_string(++made) + ".wad");
                ASSERT_EQ(QApplication::focusWidget(), &window.detail().browser());
                // With nothing selected yet, Delete is disabled; a single key press must enable it
                // by selecting TEX0.
                EXPECT_FALSE(editItemEnabled(QStringLiteral("Delete")));

                test::press(key);
                EXPECT_EQ(selectedNames(window), std::vector<std::string>{"TEX0"});
                EXPECT_TRUE(editItemEnabled(QStringLiteral("Delete")));
                if (made == 12) test::saveScreenshot(window, QStringLiteral("list-first-arrow"));
                window.close();
            }
        }
    }
}

TEST_F(DocumentWindowInputTest, ArrowsGoOnFromWhatTheProgramSelected) {
    const auto editMenu = [](const char* item) {
        return [item](MainWindow&) { choose(test::openMenu(QLatin1Char('E')), QString::fromLatin1(item)); };
    };
    const auto viewMenu = [](const char* item) {
        return [item](MainWindow&) { choose(test::openMenu(QLatin1Char('V')), QString::fromLatin1(item)); };
    };
    struct Case {
        const char* what;
        const char* layout;
        // The person's own choice first, then what makes the program select.
        std::function<void(MainWindow&)> before;
        std::function<void(MainWindow&)> programSelects;
        QKeyCombination key;
        // Where the selection lands, counted in display order from the texture the program selected last
        // and showed.
        std::vector<int> expected;
    };
    // A click by the person, before the program changes the selection.
    const auto pick = [](const char* name) {
        return [name](MainWindow& window) { clickTexture(window, name); };
    };
    // Textures with these names copied from a window of their own, then a texture clicked here.
    const auto copyThenPick = [this](std::vector<std::string> copied, const char* name) {
        return [this, copied, name](MainWindow& window) {
            radidu::TextureContainer others =
                test::textures(static_cast<int>(copied.size()), "wad3", "halflife", 16, 7);
            for (std::size_t i = 0; i < copied.size(); ++i)
                others.lumps[i].setName(copied[i]);
            MainWindow& source = openWAD(others, "others.wad");
            test::press(QKeySequence::SelectAll);
            test::press(QKeySequence::Copy);
            source.close();
            ASSERT_TRUE(test::showActive(window));
            clickTexture(window, name);
        };
    };
    const Case cases[] = {
        {"duplicate", "grid", pick("TEX1"), editMenu("Duplicate"), QKeyCombination(Qt::Key_Left), {-1}},
        {"duplicate, then Shift",
         "grid",
         pick("TEX1"),
         editMenu("Duplicate"),
         QKeyCombination(Qt::SHIFT | Qt::Key_Right),
         {0, 1}},
        {"paste",
         "list",
         copyThenPick({"TEX3A"}, "TEX3"),
         editMenu("Paste"),
         QKeyCombination(Qt::Key_Up),
         {-1}},
        // Several pasted: the keyboard goes on from the last, which the browser scrolled to.
        {"paste of several",
         "grid",
         copyThenPick({"TEX1A", "TEX2A", "TEX3A"}, "TEX0"),
         editMenu("Paste"),
         QKeyCombination(Qt::Key_Left),
         {-1}},
        {"grid to list", "grid", pick("TEX3"), viewMenu("as List"), QKeyCombination(Qt::Key_Down), {1}},
        {"list to grid", "list", pick("TEX3"), viewMenu("as Grid"), QKeyCombination(Qt::Key_Right), {1}},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings::store().setValue(AppSettings::Keys::browserLayout, QString::fromLatin1(c.layout));
        MainWindow& window = openWAD(5, "program" + std::to_string(++made) + ".wad");
        c.before(window);
        c.programSelects(window);
        // Waits until the program's selection has reached the browser's selection model.
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser(window).selectionModel()->hasSelection(); }));
        ASSERT_EQ(test::keyTarget(), &window.detail().browser());
        const std::vector<radidu::Lump> visible = window.model().visibleLumps();
        const std::vector<radidu::Lump> selected = window.model().selectedLumps();
        ASSERT_FALSE(selected.empty());
        // Position, in display order, of the last texture the program selected.
        const auto from =
            std::find_if(visible.begin(), visible.end(),
                         [&](const radidu::Lump& lump) { return lump.id() == selected.back().id(); }) -
            visible.begin();
        // Turns each case's offsets into names. For example, {-1} is the texture just before that
        // one, and at() fails the test if an offset runs off the list.
        std::vector<std::string> expected;
        for (const int step : c.expected)
            expected.push_back(visible.at(static_cast<std::size_t>(from + step)).name());

        test::press(c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(selectedNames(window), expected);
        window.close();
    }
}

TEST_F(DocumentWindowInputTest, HomeEndAndTheArrowsGoFromTextureToTextureInTheGridAndTheList) {
    struct Case {
        const char* layout;
        // Typed to select a texture first.
        const char* from;
        QKeyCombination key;
        // The selection, in display order; -1 counts from the end.
        int first;
        int last;
    };
    // Shown in the order of their numbers.
    const Case cases[] = {
        {"list", "tex30", QKeyCombination(Qt::Key_Home), 0, 0},
        {"list", "tex30", QKeyCombination(Qt::CTRL | Qt::Key_Home), 0, 0},
        {"list", "tex5", QKeyCombination(Qt::Key_End), -1, -1},
        {"list", "tex5", QKeyCombination(Qt::CTRL | Qt::Key_End), -1, -1},
        {"list", "tex5", QKeyCombination(Qt::SHIFT | Qt::Key_End), 5, -1},
        {"list", "tex30", QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Home), 0, 30},
        {"list", "tex5", QKeyCombination(Qt::Key_Left), 5, 5},
        {"list", "tex5", QKeyCombination(Qt::Key_Right), 5, 5},
        {"list", "tex5", QKeyCombination(Qt::Key_Down), 6, 6},
        {"grid", "tex30", QKeyCombination(Qt::CTRL | Qt::Key_Home), 0, 0},
        {"grid", "tex5", QKeyCombination(Qt::CTRL | Qt::Key_End), -1, -1},
        {"grid", "tex30", QKeyCombination(Qt::Key_Home), 0, 0},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ", " + c.from + ", " +
                     QKeySequence(c.key).toString().toStdString());
        AppSettings::store().setValue(AppSettings::Keys::browserLayout, QString::fromLatin1(c.layout));
        // Sixty textures, so Home, End and the page of the list differ from each other.
        MainWindow& window = openWAD(60, "ends" + std::to_string(++made) + ".wad");
        const std::vector<radidu::Lump> visible = window.model().visibleLumps();
        // Negative positions count from the end: -1 is position 59 of 60.
        const auto name = [&](int at) {
            return visible.at(static_cast<std::size_t>(at < 0 ? static_cast<int>(visible.size()) + at : at))
                .name();
        };
        // Checks that display order follows the numbers, which every case's first and last depend
        // on.
        ASSERT_EQ(name(30), "TEX30");
        // Typing a name selects that texture, which shows under its upper-case name, e.g. "tex5"
        // selects TEX5.
        test::type(QString::fromLatin1(c.from));
        ASSERT_EQ(selectedNames(window),
                  std::vector<std::string>{QString::fromLatin1(c.from).toUpper().toStdString()});

        test::press(c.key.key(), c.key.keyboardModifiers());
        std::vector<std::string> expected;
        // For example, Shift+End from tex5 expects positions 5 through 59, and Ctrl+Shift+Home
        // from tex30 expects 0 through 30.
        const int last = c.last < 0 ? static_cast<int>(visible.size()) + c.last : c.last;
        for (int at = c.first < 0 ? static_cast<int>(visible.size()) + c.first : c.first; at <= last; ++at)
            expected.push_back(name(at));
        EXPECT_EQ(selectedNames(window), expected);
        // The keyboard is on the texture it went to, which shows.
        QAbstractItemView& view = browser(window);
        const QModelIndex current = view.currentIndex();
        // The current index must lie at least partly inside the viewport.
        EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(current)));
        // In the list, the keyboard stays on the name column.
        if (auto* list = qobject_cast<TextureListView*>(&view))
            EXPECT_EQ(current.column(), ListColumn(ListColumn::name).index());
        window.close();
    }
}

TEST_F(DocumentWindowInputTest, NoKeyAndNoClickSlidesTheListSidewaysSoThatTheNamesVanish) {
    AppSettings::store().setValue(AppSettings::Keys::browserLayout, QStringLiteral("list"));
    MainWindow& window = openWAD(60);
    // Narrow enough that the columns scroll sideways.
    window.resize(MainWindow::minimumContentSize.width(), window.height());
    QCoreApplication::processEvents();
    auto* list = qobject_cast<TextureListView*>(&window.detail().browser());
    ASSERT_TRUE(list);
    QScrollBar& sideways = *list->horizontalScrollBar();
    ASSERT_GT(sideways.maximum(), 0);
    const int name = ListColumn(ListColumn::name).index();
    // True when the name cell of the top row lies wholly inside the viewport's width.
    const auto namesShown = [&] {
        const QRect cell = list->visualRect(list->model()->index(list->rowAt(0), name));
        return cell.left() >= 0 && cell.right() < list->viewport()->width();
    };
    clickTexture(window, "TEX1");
    // In the list, Right and Left do not change the selection; only Down moves TEX1 to TEX2, and
    // none of the keys may scroll sideways.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
        test::press(key);
        EXPECT_EQ(sideways.value(), 0);
    }
    EXPECT_EQ(selectedNames(window), std::vector<std::string>{"TEX2"});
    EXPECT_EQ(list->currentIndex().column(), name);

    // Scrolled to the Size column, a click on one of its cells, then back: the arrows keep the names in view.
    for (int turns = 0; turns < 20 && sideways.value() < sideways.maximum(); ++turns)
        test::wheel(*list->viewport(), 1, true);
    ASSERT_EQ(sideways.value(), sideways.maximum());
    const int size = ListColumn(ListColumn::size).index();
    // Clicks the Size cell of the top row, after which the arrow keys must still bring the names
    // back into view.
    test::click(*list->viewport(), list->visualRect(list->model()->index(list->rowAt(0), size)).center());
    for (int turns = 0; turns < 20 && sideways.value() > 0; ++turns)
        test::wheel(*list->viewport(), -1, true);
    ASSERT_EQ(sideways.value(), 0);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown}) {
        test::press(key);
        EXPECT_EQ(sideways.value(), 0);
        EXPECT_TRUE(namesShown());
    }
    test::saveScreenshot(window, QStringLiteral("list-narrow-after-keys"));
}

TEST_F(DocumentWindowInputTest, WithNothingSelectedThePageKeysStartFromTheFirstTextureShown) {
    struct Case {
        const char* layout;
        // Wheel notches down before the key.
        int notches;
        Qt::Key key;
    };
    const Case cases[] = {
        {"list", 0, Qt::Key_PageDown}, {"list", 6, Qt::Key_PageDown}, {"list", 6, Qt::Key_PageUp},
        {"grid", 0, Qt::Key_PageDown}, {"grid", 4, Qt::Key_PageDown}, {"grid", 4, Qt::Key_PageUp},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ", " + std::to_string(c.notches) + " notches, " +
                     QKeySequence(c.key).toString().toStdString());
        AppSettings::store().setValue(AppSettings::Keys::browserLayout, QString::fromLatin1(c.layout));
        // Two hundred textures, so that the wheel can scroll well past the first page.
        MainWindow& window = openWAD(200, "pages" + std::to_string(++made) + ".wad");
        QAbstractItemView& view = browser(window);
        ASSERT_EQ(QApplication::focusWidget(), &view);
        ASSERT_TRUE(window.model().selection().empty());
        test::wheel(*view.viewport(), c.notches);
        QCoreApplication::processEvents();
        // Scrolled only when there were notches.
        EXPECT_EQ(view.verticalScrollBar()->value() > 0, c.notches > 0);
        // The first tile or row wholly in view.
        const QRect room = view.viewport()->rect();
        int shown = 0;
        // The first row or tile that lies wholly inside the viewport; a partly hidden one at the
        // top is skipped.
        while (!room.contains(view.visualRect(view.model()->index(shown, 0))))
            ++shown;
        const std::string expected = window.model().visibleLumps().at(static_cast<std::size_t>(shown)).name();
        const int scrolled = view.verticalScrollBar()->value();

        test::press(c.key);
        EXPECT_EQ(selectedNames(window), std::vector<std::string>{expected});
        // The key selects that texture without scrolling.
        EXPECT_EQ(view.verticalScrollBar()->value(), scrolled) << "what was shown stays";
        // Case five is the grid with four notches and Page Down.
        if (made == 5) test::saveScreenshot(window, QStringLiteral("grid-page-down-from-nothing"));
        window.close();
    }
}

TEST_F(DocumentWindowInputTest, TheEditedMarkIsRightTheMomentEveryKindOfSaveEndsAndStaysSo) {
    test::writePicture(temp / "pictures" / "brick.png");
    struct Case {
        const char* kind;
        std::function<void(MainWindow&)> edit;
        // Typed into the save panel; none for a save in place.
        QString savedAs;
    };
    const auto rename = [](MainWindow& window) {
        window.model().rename(window.model().container().lumps.front().id(), "renamed");
    };
    const auto importPicture = [this](MainWindow& window) {
        // The import panel is answered by typing the folder, then the file name.
        test::whenDialogShows([this](QDialog& dialog) {
            auto* panel = qobject_cast<ImportPanel*>(&dialog);
            ASSERT_TRUE(panel);
            test::typeIntoFileDialog(*panel, Text::fromPath(temp / "pictures"));
            test::typeIntoFileDialog(*panel, QStringLiteral("brick.png"));
        });
        test::press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
        waitForImportSheet(window);
        test::press(Qt::Key_Return);
        // Two textures plus the imported one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.model().container().lumps.size() == 3; }, 10000));
    };
    const auto removeFirst = [](MainWindow& window) {
        window.model().deleteLumps({window.model().container().lumps.front().id()});
    };
    const Case cases[] = {
        {"rename", rename, {}},
        {"import", importPicture, {}},
        {"delete", removeFirst, {}},
        {"save as", rename, QStringLiteral("copy")},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MainWindow& window = openWAD(2, "case" + std::to_string(++made) + ".wad");
        c.edit(window);
        ASSERT_TRUE(window.isWindowModified());

        // Listening starts before the save, so the check that follows it is caught.
        QSignalSpy checked(&window.model(), &DocumentModel::fileChecked);
        std::vector<bool> marks;
        // Records the mark at each change of the edited state, so a brief return to edited would
        // show up.
        const auto recording =
            QObject::connect(&window, &MainWindow::editedStateChanged, &window,
                             [&marks, &window] { marks.push_back(window.isWindowModified()); });
        if (c.savedAs.isEmpty()) {
            test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
        } else {
            saveAsWhenAsked(c.savedAs);
            test::press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isWindowModified(); }, 10000));
        // The check that finds the window's own save moves the lumps onto the file written.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& arguments : checked)
                    if (arguments.at(0).value<DocumentModel::FileCheckResult>() ==
                        DocumentModel::FileCheckResult::movedOntoSave)
                        return true;
                return false;
            },
            10000));
        // A short wait for any late change of the mark to arrive.
        QTest::qWait(50);
        EXPECT_FALSE(window.isWindowModified());
        // Exactly one change of the mark during the save, to not edited.
        EXPECT_EQ(marks, std::vector<bool>{false});
        if (!c.savedAs.isEmpty()) {
            // The typed name gains the .wad suffix in the temp folder.
            EXPECT_EQ(window.fileURL().value_or(""), temp / (c.savedAs.toStdString() + ".wad"));
        }
        QObject::disconnect(recording);
        window.close();
    }
}

TEST_F(DocumentWindowInputTest, ANewWADSavedForTheFirstTimeLosesItsMark) {
    openWAD(2);
    test::press(QKeySequence::SelectAll);
    test::press(QKeySequence::Copy);
    MainWindow& window = newWindow();
    test::press(QKeySequence::Paste);
    ASSERT_EQ(window.model().container().lumps.size(), 2u);
    ASSERT_TRUE(window.isWindowModified());

    // A new WAD has no folder of its own: the whole path is typed.
    QSignalSpy checked(&window.model(), &DocumentModel::fileChecked);
    // Ctrl+S on a file never saved asks for a name, like Save As.
    saveAsWhenAsked(Text::fromPath(temp / "new"));
    test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.fileURL().has_value(); }, 10000));
    EXPECT_EQ(window.fileURL().value_or(""), temp / "new.wad");
    EXPECT_FALSE(window.isWindowModified());
    // Nor does the check that then finds the window's own save bring the mark back.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(checked.begin(), checked.end(), [](const QList<QVariant>& arguments) {
                return arguments.at(0).value<DocumentModel::FileCheckResult>() ==
                       DocumentModel::FileCheckResult::movedOntoSave;
            });
        },
        10000));
    EXPECT_FALSE(window.isWindowModified());
}

TEST_F(DocumentWindowInputTest, PasteAndImportWorkInAnEmptyNewWAD) {
    MainWindow& source = openWAD(2);
    test::press(QKeySequence::SelectAll);
    test::press(QKeySequence::Copy);

    MainWindow& window = newWindow();
    // A new window shows the empty-state pane, not a browser.
    EXPECT_EQ(window.detail().pane(), DetailColumn::emptyStatePane);
    QMenu* edit = test::openMenu(QLatin1Char('E'));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(test::menuItem(*edit, QStringLiteral("Paste")));
    EXPECT_TRUE(test::menuItem(*edit, QStringLiteral("Paste"))->isEnabled());
    EXPECT_FALSE(test::menuItem(*edit, QStringLiteral("Copy"))->isEnabled());
    test::saveScreenshot(window, QStringLiteral("empty-wad-edit-menu"));
    // P picks Paste in the open Edit menu.
    test::press(Qt::Key_P);
    ASSERT_EQ(window.model().container().lumps.size(), 2u);
    // The keyboard went on into the browser the paste brought.
    EXPECT_EQ(QApplication::focusWidget(), &window.detail().browser());
    // The paste went into the new window, not back into the source.
    EXPECT_NE(&source, &window);

    // Import Images… from the keyboard in another empty one.
    MainWindow& other = newWindow();
    QMenu* file = test::openMenu(QLatin1Char('F'));
    ASSERT_TRUE(file);
    ASSERT_TRUE(test::menuItem(*file, QStringLiteral("Import Images…")));
    EXPECT_TRUE(test::menuItem(*file, QStringLiteral("Import Images…"))->isEnabled());
    test::closeMenus();
    test::writePicture(temp / "brick.png");
    test::whenDialogShows([this](QDialog& dialog) {
        auto* panel = qobject_cast<ImportPanel*>(&dialog);
        ASSERT_TRUE(panel);
        test::typeIntoFileDialog(*panel, Text::fromPath(temp / "brick.png"));
    });
    test::press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    waitForImportSheet(other);
    // Return confirms the import sheet; the empty WAD then holds the single picture.
    test::press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.model().container().lumps.size() == 1; }, 10000));
}

TEST_F(DocumentWindowInputTest, NoContextMenuHidesTheToolbar) {
    MainWindow& window = openWAD(1);
    for (QWidget* bar : {static_cast<QWidget*>(&window.toolbar()), static_cast<QWidget*>(window.menuBar())}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        // A spot of the bar no button or field covers.
        test::contextClick(*bar, QPoint(bar->width() / 2, 2));
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        test::closeMenus();
    }
    EXPECT_TRUE(window.toolbar().isVisible());
}

TEST_F(DocumentWindowInputTest, EscapeInTheSearchFieldClearsItThenHandsTheKeyboardToTheBrowser) {
    MainWindow& window = openWAD(3);
    test::press(QKeySequence(Qt::CTRL | Qt::Key_F));
    ASSERT_EQ(QApplication::focusWidget(), &window.searchField());
    test::type(QStringLiteral("tex1"));
    ASSERT_EQ(window.model().visibleLumps().size(), 1u);
    // The first Escape clears the search and restores all three textures, but keeps focus in the
    // field.
    test::press(Qt::Key_Escape);
    EXPECT_EQ(window.searchField().text(), QString());
    EXPECT_EQ(window.model().visibleLumps().size(), 3u);
    EXPECT_EQ(QApplication::focusWidget(), &window.searchField());

    // The second Escape hands the keyboard to the browser, where Select All then works.
    test::press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), &window.detail().browser());
    test::press(QKeySequence::SelectAll);
    EXPECT_EQ(window.model().selection().size(), 3u);
}

TEST_F(DocumentWindowInputTest, ReturnOrEnterPressesTheEmptyWADsImportButton) {
    openWAD(1);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        MainWindow& window = newWindow();
        ASSERT_EQ(window.detail().pane(), DetailColumn::emptyStatePane);
        QPushButton& button = window.detail().emptyState().importButton();
        // Tabbed to, as a person reaches it.
        for (int i = 0; i < 40 && QApplication::focusWidget() != &button; ++i)
            test::press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), &button);
        bool asked = false;
        // The button must open the import panel, which the handler then closes with Escape.
        test::whenDialogShows([&asked](QDialog& dialog) {
            EXPECT_NE(qobject_cast<ImportPanel*>(&dialog), nullptr);
            asked = true;
            EXPECT_TRUE(test::showActive(dialog));
            test::press(Qt::Key_Escape);
        });
        test::press(key, modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 5000));
        // Waits until no modal dialog is left before closing the window.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
        window.close();
    }
}

TEST_F(DocumentWindowInputTest, TabGoesTheSameWayAfterTheBrowserChangesLayout) {
    MainWindow& window = openWAD(3);
    test::press(Qt::Key_Right);
    ASSERT_EQ(window.model().selection().size(), 1u);
    // The stops Tab, or Shift+Tab, goes through from the browser until it comes round to it.
    const auto stops = [&window](Qt::KeyboardModifiers modifiers) {
        std::vector<std::string> passed;
        for (int step = 0; step < 60; ++step) {
            test::press(Qt::Key_Tab, modifiers);
            const QWidget* now = QApplication::focusWidget();
            if (!now) break;
            if (now == &window.detail().browser()) return passed;
            passed.push_back(std::string(now->metaObject()->className()) + " " +
                             now->objectName().toStdString() + " " + now->accessibleName().toStdString() +
                             " " + std::to_string(reinterpret_cast<std::uintptr_t>(now)));
        }
        ADD_FAILURE() << "Tab never came round to the browser";
        return passed;
    };
    ASSERT_EQ(QApplication::focusWidget(), &window.detail().browser());
    const std::vector<std::string> forward = stops({});
    const std::vector<std::string> backward = stops(Qt::ShiftModifier);
    ASSERT_GE(forward.size(), 3u);
    // The thumbnail size is the grid's alone: the list passes over its slider.
    const auto inList = [](std::vector<std::string> passed) {
        std::erase_if(passed, [](const std::string& stop) { return stop.starts_with("QSlider "); });
        return passed;
    };
    // The grid's order must actually contain a slider, or the list comparison would prove nothing.
    ASSERT_NE(inList(forward), forward);
    for (const auto& [layout, keys] : {std::pair{"list", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2)},
                                       std::pair{"grid", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1)}}) {
        SCOPED_TRACE(layout);
        test::press(keys);
        ASSERT_EQ(QApplication::focusWidget(), &window.detail().browser());
        const bool list = layout == std::string("list");
        // After each switch, the forward and backward orders match those recorded at the start.
        EXPECT_EQ(stops({}), list ? inList(forward) : forward);
        EXPECT_EQ(stops(Qt::ShiftModifier), list ? inList(backward) : backward);
    }
}

// Under the look, every stop that Tab reaches in a Quake WAD's window, in the grid and in the list, shows
// that it has the keyboard by a mark of at least three to one against what it stands on.
void DocumentWindowInputTest::everyTabStopShowsThatItHasTheKeyboard(const std::string& name,
                                                                    const QPalette& palette,
                                                                    const QString& style) {
    SCOPED_TRACE(name);
    // Focus on a widget, its ancestor or its descendant counts as the same stop for the unfocused
    // picture.
    const auto related = [](const QWidget* a, const QWidget* b) {
        return a == b || a->isAncestorOf(b) || b->isAncestorOf(a);
    };
    const auto described = [](const QWidget* stop) {
        return std::string(stop->metaObject()->className()) + " " + stop->objectName().toStdString();
    };
    AppLook look(palette, style);
    // A Quake WAD, whose sidebar footer offers the format's other game, with a texture chosen.
    MainWindow& window = openWAD(test::textures(3, "wad2", "quake"), std::string(name) + ".wad");
    for (const auto& [layout, keys] : {std::pair{"grid", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1)},
                                       std::pair{"list", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2)}}) {
        SCOPED_TRACE(layout);
        test::press(keys);
        ASSERT_EQ(QApplication::focusWidget(), &window.detail().browser());
        // Selects a texture only if none is chosen yet, so the browser shows a current item.
        if (window.model().selection().empty()) test::press(Qt::Key_Right);
        ASSERT_EQ(window.model().selection().size(), 1u);
        // Thumbnails that arrive later would change the window between its pictures.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pendingThumbnails(window) == 0; }, 10000));

        // The window with each stop reached by Tab, and with an unrelated stop having the keyboard.
        std::vector<QWidget*> stops;
        std::map<QWidget*, QImage> focused;
        std::map<QWidget*, QImage> unfocused;
        // Takes a picture after each Tab, at most a hundred times. A widget's first focus gives
        // its focused picture, and any picture with focus on an unrelated widget gives its
        // unfocused one.
        for (int step = 0; step < 100; ++step) {
            test::press(Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            const QImage shown = window.grab().toImage();
            if (!focused.contains(now)) {
                EXPECT_TRUE(now->isVisible() && !now->rect().isEmpty()) << described(now);
                stops.push_back(now);
                focused[now] = shown;
                if (stops.size() == 1)
                    test::saveScreenshot(shown, "window-tab-" + std::string(name) + "-" + layout);
            }
            for (QWidget* stop : stops)
                if (!related(stop, now) && !unfocused.contains(stop)) unfocused[stop] = shown;
            // Stops once Tab is back at the browser and every stop has both pictures.
            if (now == &window.detail().browser() && unfocused.size() == stops.size()) break;
        }
        ASSERT_TRUE(focused.contains(&window.detail().browser())) << "Tab comes round to the browser";
        for (QWidget* stop : stops) {
            ASSERT_TRUE(unfocused.contains(stop)) << described(stop);
            // The stop's rectangle in window coordinates, where the grabbed pictures are drawn.
            const QRect area(stop->mapTo(&window, QPoint(0, 0)), stop->size());
            // Three to one: the least contrast by which a mark that is no text can be seen.
            EXPECT_GE(markContrast(focused[stop], unfocused[stop], area), 3.0) << described(stop);
        }
    }
    window.close();
}

TEST_F(DocumentWindowInputTest, EveryTabStopShowsThatItHasTheKeyboardThreeToOneInLightAndDarkPalettes) {
    const std::pair<const char*, QPalette> looks[] = {{"light", test::lightPalette()},
                                                      {"dark", test::darkPalette()},
                                                      {"fusion-dark", test::fusionDarkPalette()},
                                                      {"darker-scheme", test::darkerSchemePalette()},
                                                      {"waves-scheme", test::wavesSchemePalette()},
                                                      {"dusk-scheme", test::duskSchemePalette()}};
    // Each palette runs with Qt's default style under ReadableStyle.
    for (const auto& [name, palette] : looks)
        everyTabStopShowsThatItHasTheKeyboard(name, palette);
}

TEST_F(DocumentWindowInputTest, EveryTabStopShowsThatItHasTheKeyboardThreeToOneUnderQt6ctsStyle) {
    // qt6ct's desktop gives Fusion inside a proxy style of its own.
    const QString style = QStringLiteral("qt6ct-style");
    // Skips rather than fails where that style is not installed.
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        GTEST_SKIP() << "qt6ct's style is not installed here (Debian's package qt6ct has it)";
    everyTabStopShowsThatItHasTheKeyboard("darker-scheme-qt6ct", test::darkerSchemePalette(), style);
}

TEST_F(DocumentWindowInputTest, TheFocusMarkLeavesTheTexturesPictureInItsOwnColours) {
    // One dark red all over, where a tint would show.
    std::vector<radidu::IndexedImage> mips;
    // Four mip levels, 16, 8, 4 and 2 pixels square, every pixel the same palette index.
    for (int level = 0; level < 4; ++level)
        mips.emplace_back(16 >> level, 16 >> level,
                          std::vector<std::uint8_t>((16 >> level) * (16 >> level), 72));
    const radidu::TextureContainer container({radidu::Lump("red", radidu::MipTexture(std::move(mips)))},
                                             "wad2", "quake");
    const std::pair<const char*, QPalette> palettes[] = {{"light", test::lightPalette()},
                                                         {"darker-scheme", test::darkerSchemePalette()}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        AppLook look(palette);
        MainWindow& window = openWAD(container, std::string(name) + ".wad");
        const radidu::Lump& red = window.model().container().lumps.front();
        const auto rendering = window.model().displayRendering();
        // The colour the model's own rendering gives that index, taken from the first mip's first
        // pixel; the shown picture must hold only this colour.
        const auto image = rendering.image(*red.mipTexture(), rendering.profile().classify(red.facts()), 0);
        ASSERT_TRUE(image);
        const std::set<std::string> texture{image->pixelColor(0, 0).name().toStdString()};
        for (const auto& [layout, keys] : {std::pair{"grid", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1)},
                                           std::pair{"list", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2)}}) {
            SCOPED_TRACE(layout);
            test::press(keys);
            auto* browser = qobject_cast<QAbstractItemView*>(&window.detail().browser());
            ASSERT_NE(browser, nullptr);
            if (window.model().selection().empty()) test::press(Qt::Key_Right);
            ASSERT_EQ(window.model().selection().size(), 1u);
            ASSERT_TRUE(QTest::qWaitFor([&] { return pendingThumbnails(window) == 0; }, 10000));
            // The colours of the current texture's picture, every pixel that lies wholly inside it.
            const bool grid = std::string(layout) == "grid";
            // Collects the colours of whole pixels inside the texture's picture. In the grid, the
            // picture comes from the tile's layout for a 16×16 texture; in the list, it comes from
            // the name cell's thumbnail. Rounding the top and left up and the bottom and right
            // down leaves out edge pixels blended with the background.
            const auto picture = [&] {
                const QModelIndex current = browser->currentIndex();
                QRectF square;
                if (grid) {
                    const QRect tile = browser->visualRect(current);
                    square = TextureItemLayout::make(tile.width(), QSize(16, 16), 0)
                                 .picture.translated(tile.topLeft());
                } else {
                    square = ListCellView::thumbnailRect(
                        browser->visualRect(current.siblingAtColumn(ListColumn(ListColumn::name).index())));
                }
                const QImage shown = browser->viewport()->grab().toImage();
                std::set<std::string> colours;
                for (int y = static_cast<int>(std::ceil(square.top())); y < static_cast<int>(square.bottom());
                     ++y)
                    for (int x = static_cast<int>(std::ceil(square.left()));
                         x < static_cast<int>(square.right()); ++x)
                        colours.insert(shown.pixelColor(x, y).name().toStdString());
                return colours;
            };
            // The keyboard away by Shift+Tab, and back by Tab.
            test::press(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_NE(QApplication::focusWidget(), browser);
            EXPECT_EQ(picture(), texture) << "without the keyboard";
            test::press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), browser);
            EXPECT_EQ(picture(), texture) << "with the keyboard";
            test::saveScreenshot(window, QStringLiteral("window-focused-texture-%1-%2").arg(name, layout));
        }
        window.close();
    }
}
