/*
 * Tests the on-screen drop targets: the frame around a browser's scroll area, the drop area around
 * the empty state, and a lone DropTargetView whose document disappears mid-drag. Drag builds
 * enter, move, drop and leave events and sends them to a chosen widget, reporting whether the
 * event ended up accepted as a copy. The fixture swaps DropBehavior's source lookup for one that
 * returns dragSource, so each test decides which widget the drag seems to come from. Pixel checks
 * grab widgets and compare them against the palette's highlight colour through near() and
 * blended(), which tolerate rounding.
 */
#include "ModelFixtures.h"

#include "Browser/BrowserActions.h"
#include "Grid/TextureGridView.h"
#include "List/TextureListView.h"
#include "Support/AppSettings.h"
#include "Transfer/DropBehavior.h"
#include "Transfer/DropScrollView.h"
#include "Transfer/DropTargetView.h"
#include "Transfer/LumpPromiseWriter.h"
#include "Views/DetailColumn.h"
#include "Views/EmptyStateView.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace texelforge;
using test::names;
using test::redPNG;

namespace {

// One drag as the window system hands it to the widget under the pointer: the events go to `widget` and, as
// for a real drag, on to the first of its ancestors that takes drops.
struct Drag {
    // Not owned; the caller keeps the MIME data alive for the Drag's lifetime.
    const QMimeData* data;
    QWidget* widget;
    QPoint at;

    // Whether the target answered with a copy.
    bool enter() const {
        // Copy and move are both offered; send() only reports success when the target picked copy.
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        return send(event);
    }
    bool move() const {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        return send(event);
    }
    bool drop() const {
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        return send(event);
    }
    // Leaving goes to the widget that took the enter, never further.
    static void leave(QWidget& target) {
        // Sent straight to the given widget with no propagation, so the caller must pass the
        // widget that accepted the enter.
        QDragLeaveEvent event;
        QApplication::sendEvent(&target, &event);
    }

private:
    bool send(QDropEvent& event) const {
        // Starts unaccepted so the result reflects only what the receiving widget, or an ancestor
        // it passes the event to, decides.
        event.setAccepted(false);
        QApplication::sendEvent(widget, &event);
        // An accepted drop that chose move still counts as a refusal here.
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
};

// Compares only red, green and blue, each within the tolerance; #ff0000 and #fd0101 are near,
// #ff0000 and #fc0000 are not.
bool near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Mixes each channel linearly and rounds: under 255, over 0 and alpha 0.25 give 191.25, stored as
// 191.
QColor blended(QColor under, QColor over, double alpha) {
    const auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * (1 - alpha) + b * alpha)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()),
                  mix(under.blue(), over.blue()));
}

// Gives "#rrggbb" text for failure messages.
std::string text(QColor color) {
    return color.name().toStdString();
}

struct DropTargetTest : test::ModelTest {
    const QObject* dragSource = nullptr;

    void SetUp() override {
        // Every drop event reports dragSource as its source, whatever the event itself carries.
        DropBehavior::setSourceLookupForTesting([this](const QDropEvent&) { return dragSource; });
    }
    void TearDown() override {
        // Puts the normal source lookup back and removes the layout setting the first test writes,
        // so later tests start from the defaults.
        DropBehavior::setSourceLookupForTesting({});
        AppSettings::store().remove(AppSettings::Keys::browserLayout);
        test::ModelTest::TearDown();
    }

    // The column is shown and exposed, and pending events are processed, so that grab() captures a
    // laid-out, painted widget.
    static std::unique_ptr<DetailColumn> shown(DocumentModel& model) {
        auto column = std::make_unique<DetailColumn>(model);
        column->resize(560, 360);
        column->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(column.get()));
        QCoreApplication::processEvents();
        return column;
    }

    // The browser is a grid or a list depending on the layout setting; anything that isn't a grid
    // is cast to a list without a check.
    static BrowserActions& actions(QWidget& browser) {
        if (auto* grid = qobject_cast<TextureGridView*>(&browser)) return grid->actions();
        return qobject_cast<TextureListView*>(&browser)->actions();
    }
};

} // namespace

TEST_F(DropTargetTest, TheBrowserShowsItsFrameOnlyForADragFromElsewhereThatItCanTake) {
    // Both browser layouts must draw and behave the same way.
    for (const char* layout : {"grid", "list"}) {
        SCOPED_TRACE(layout);
        AppSettings::store().setValue(AppSettings::Keys::browserLayout, QString::fromLatin1(layout));
        auto quake = model({test::mipmapped("+0lava", 16, {1, 250}), test::mipmapped("brick", 16, {3}),
                            test::mipmapped("sky1", 16, {4})});
        auto from = shown(*quake);
        actions(from->browser()).setPromiseWriter(std::make_shared<LumpPromiseWriter>(temp.path()));
        auto halfLife = model({test::mipmapped("wall", 16, {0}, radidu::Palette::greyRamp())}, "halflife");
        QUndoStack undo;
        halfLife->setUndoManager(&undo);
        auto to = shown(*halfLife);

        // Whichever layout is used, the browser must be a scroll area with a DropScrollView
        // attached to it.
        auto* area = qobject_cast<QAbstractScrollArea*>(&to->browser());
        ASSERT_TRUE(area);
        DropScrollView* frame = DropScrollView::of(*area);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->model(), halfLife.get());
        QWidget& viewport = *area->viewport();
        EXPECT_TRUE(viewport.acceptDrops());
        // One point lies 30 pixels in from the viewport's bottom-right corner, on the tint; the
        // other lies 3 pixels above the area's bottom edge, on the border.
        const QPoint inside(viewport.width() - 30, viewport.height() - 30);
        const QPoint edge(area->width() / 2, area->height() - 3);
        // Taken before any drag, so that the image after leaving can be compared with it pixel for
        // pixel.
        const QImage unlit = area->grab().toImage();

        // Three textures dragged out of the Quake window's browser.
        std::unique_ptr<QMimeData> textures(actions(from->browser()).dragData(quake->container().lumps));
        // Marking the lumps as dragged and naming the Quake browser as the source makes this look
        // like a drag from another window.
        actions(from->browser()).setDraggedLumps(quake->container().lumps);
        dragSource = &from->browser();
        const Drag drag{textures.get(), &viewport, inside};
        EXPECT_TRUE(drag.enter());
        EXPECT_TRUE(frame->isHighlighted());
        // The frame lets the pointer through to the textures beneath.
        EXPECT_EQ(area->childAt(area->viewport()->geometry().center()), &viewport);
        const QImage lit = area->grab().toImage();
        test::saveScreenshot(lit, std::string("drop-target-") + layout);
        const QColor accent = area->palette().color(QPalette::Active, QPalette::Highlight);
        // Points on the left border at x = 2 and 3, on the right border at width - 4, and on the
        // bottom edge must all show the accent colour.
        for (const QPoint border : {QPoint(2, area->height() / 2), QPoint(3, area->height() / 2), edge,
                                    QPoint(area->width() - 4, area->height() / 2)})
            EXPECT_TRUE(near(lit.pixelColor(border), accent))
                << text(lit.pixelColor(border)) << " at " << border.x();
        // Outside the frame's inset, and inside it the faint tint.
        const QPoint outside(0, area->height() / 2);
        // Column 0 lies outside the frame's inset and must be unchanged.
        EXPECT_EQ(lit.pixelColor(outside), unlit.pixelColor(outside));
        const QPoint tinted = viewport.mapTo(area, inside);
        // The expected tint is the accent blended over the unlit pixel at
        // DropScrollView::fillAlpha.
        const QColor tint = blended(unlit.pixelColor(tinted), accent, DropScrollView::fillAlpha);
        EXPECT_TRUE(near(lit.pixelColor(tinted), tint))
            << text(lit.pixelColor(tinted)) << " for " << text(tint);

        EXPECT_TRUE(drag.move());
        EXPECT_TRUE(frame->isHighlighted());
        Drag::leave(viewport);
        EXPECT_FALSE(frame->isHighlighted());
        // After the leave, the highlight must be fully gone, not just faded.
        EXPECT_EQ(area->grab().toImage(), unlit);

        // Dropped: inserted as one step, converted to Half-Life, and the frame goes.
        EXPECT_TRUE(drag.enter());
        EXPECT_TRUE(drag.drop());
        EXPECT_FALSE(frame->isHighlighted());
        EXPECT_EQ(names(halfLife->container().lumps),
                  (std::vector<std::string>{"wall", "+0lava", "brick", "sky1"}));
        EXPECT_EQ(undo.undoText(), "Drop 3 Textures");
        EXPECT_TRUE(halfLife->container().lumps[1].mipTexture()->palette);
        // Clears the dragged marks so they don't affect the refusal checks below.
        actions(from->browser()).setDraggedLumps({});

        // A drag out of this very browser, and plain text: no frame, and their drops are refused.
        undo.undo();
        std::unique_ptr<QMimeData> own(actions(to->browser()).dragData(halfLife->container().lumps));
        actions(to->browser()).setDraggedLumps(halfLife->container().lumps);
        dragSource = &to->browser();
        QMimeData words;
        words.setText("wall");
        // The first pass drags from the target's own browser. After it, dragSource is set to null,
        // so the plain text drag has no source.
        for (const QMimeData* data :
             {static_cast<const QMimeData*>(own.get()), static_cast<const QMimeData*>(&words)}) {
            const Drag refused{data, &viewport, inside};
            EXPECT_FALSE(refused.enter());
            EXPECT_FALSE(frame->isHighlighted());
            EXPECT_FALSE(refused.move());
            EXPECT_FALSE(refused.drop());
            EXPECT_FALSE(frame->isHighlighted());
            EXPECT_EQ(names(halfLife->container().lumps), std::vector<std::string>{"wall"});
            dragSource = nullptr;
        }
        actions(to->browser()).setDraggedLumps({});
    }
}

TEST_F(DropTargetTest, TheEmptyStateLightsUpWhileAnAcceptableDragHovers) {
    // An empty document opens on the empty-state pane; its imports are recorded instead of run.
    auto empty = model({}, "halflife");
    std::vector<std::vector<ImportSource>> imports;
    empty->setImportEntry([&](std::vector<ImportSource> sources, std::optional<std::filesystem::path>) {
        imports.push_back(std::move(sources));
    });
    auto column = shown(*empty);
    ASSERT_EQ(column->pane(), DetailColumn::emptyStatePane);
    EmptyStateView& state = column->emptyState();
    // The empty-state pane must be a DropTargetView wrapping the empty state itself.
    auto* target = qobject_cast<DropTargetView*>(column->content().widget(DetailColumn::emptyStatePane));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->content(), &state);
    QSignalSpy targeted(&state, &EmptyStateView::targetedChanged);

    QMimeData picture;
    picture.setData("image/png", redPNG());
    // Over the title, inside the empty state: the drop area around it takes the drag.
    QWidget* title = state.findChild<QWidget*>(QStringLiteral("emptyStateTitle"));
    ASSERT_TRUE(title);
    const Drag drag{&picture, title, title->rect().center()};
    EXPECT_TRUE(drag.enter());
    EXPECT_TRUE(state.isTargeted());
    const QImage lit = column->grab().toImage();
    test::saveScreenshot(lit, "drop-target-empty-state");
    const QRect zone = state.zoneRect();
    const QColor accent = state.palette().color(QPalette::Active, QPalette::Highlight);
    // One pixel inside the left edge of the zone, mapped into the column's coordinates, must show
    // the accent colour.
    const QPoint left = state.mapTo(column.get(), QPoint(zone.left() + 1, zone.center().y()));
    EXPECT_TRUE(near(lit.pixelColor(left), accent)) << text(lit.pixelColor(left));
    EXPECT_TRUE(drag.move());
    // The leave goes to the DropTargetView, because it took the enter, not to the title.
    Drag::leave(*target);
    EXPECT_FALSE(state.isTargeted());

    QMimeData words;
    words.setText("wall");
    const Drag refused{&words, title, title->rect().center()};
    EXPECT_FALSE(refused.enter());
    EXPECT_FALSE(state.isTargeted());
    // A refused enter emits no signal, so the spy should only see the two accepted drags.
    EXPECT_FALSE(refused.drop());

    EXPECT_TRUE(drag.enter());
    EXPECT_TRUE(drag.drop());
    EXPECT_FALSE(state.isTargeted());
    // Dropped PNG data with no file becomes a single data import named "pasted image".
    EXPECT_EQ(imports, (std::vector<std::vector<ImportSource>>{{ImportSource::data(redPNG(), "pasted image")}}));
    std::vector<bool> changes;
    for (const auto& arguments : targeted)
        changes.push_back(arguments.at(0).toBool());
    // Expected signals: on for the first enter, off for the leave, on for the second enter, off
    // for the drop.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DropTargetTest, ADropAfterTheWindowsModelIsGoneIsRefused) {
    auto gone = model({}, "quake");
    // A bare DropTargetView around a label, given a document that is destroyed while the drag
    // hovers over it.
    DropTargetView target(new QLabel(QStringLiteral("Drop here")));
    target.setModel(gone.get());
    target.resize(200, 100);
    QSignalSpy targeted(&target, &DropTargetView::targetedChanged);
    QMimeData picture;
    picture.setData("image/png", redPNG());
    const Drag drag{&picture, &target, QPoint(100, 50)};
    EXPECT_TRUE(drag.enter());
    EXPECT_TRUE(target.isTargeted());
    // With the document gone, the drop must be refused and the highlight cleared; the spy sees
    // exactly two changes, on at enter and off at the drop.
    gone.reset();
    EXPECT_FALSE(drag.drop());
    EXPECT_FALSE(target.isTargeted());
    EXPECT_EQ(targeted.count(), 2);
}
