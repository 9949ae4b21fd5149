/*
 * Checks which pane the detail column of a MainWindow shows as the document model changes: the
 * browser, the browser under a notice, the missing-textures pane or the empty state, with or
 * without the status line. Each test builds a window around a document made from given lumps and
 * waits until it has started, then drives the model by search text, category, deletion, undo and
 * insertion and reads the result through showing(). The last test switches the browser layout
 * through AppSettings and checks that the selection and the grid commands sent meanwhile survive
 * the swap of views. TearDown removes the layout and thumbnail settings so a changed layout cannot
 * carry into later tests.
 */
#include "ModelFixtures.h"

#include "Document/OpenDocuments.h"
#include "Grid/TextureGridView.h"
#include "List/TextureListView.h"
#include "Support/AppSettings.h"
#include "Views/ContentUnavailableView.h"
#include "Views/DetailColumn.h"
#include "Views/EmptyStateView.h"
#include "Views/ImportPanel.h"
#include "Views/MainWindow.h"
#include "Views/StatusBar.h"
#include "Views/WindowPresenter.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace texelforge;
using test::mipmapped;

namespace {

struct DetailColumnTest : test::ModelTest {
    OpenDocuments openDocuments;

    void TearDown() override {
        for (const QString& key : {AppSettings::Keys::browserLayout, AppSettings::Keys::thumbnailSize})
            AppSettings::store().remove(key);
        test::ModelTest::TearDown();
    }

    // Qt must not delete the window on close, since the returned unique_ptr owns it. Waits up to
    // 10 s for the window to start; a window that never starts is still returned, with a failed
    // expectation.
    std::unique_ptr<MainWindow> window(std::vector<radidu::Lump> lumps) {
        auto made = std::make_unique<MainWindow>(document(std::move(lumps)), std::nullopt, openDocuments);
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        made->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return made->isStarted(); }, 10000));
        return made;
    }

    // What the detail column shows, in words.
    static std::string showing(const MainWindow& shown) {
        const DetailColumn& detail = shown.detail();
        std::string what;
        // The notice counts only while visible, and its title, such as No Matches, becomes part of
        // the text; the status line is appended whichever pane is shown.
        switch (detail.pane()) {
        case DetailColumn::missingTexturesPane:
            what = "missing textures";
            break;
        case DetailColumn::browserPane:
            what = detail.notice().isVisible() ? "browser under " + detail.notice().title().toStdString()
                                               : "browser";
            break;
        case DetailColumn::emptyStatePane:
            what = "empty state";
            break;
        }
        if (detail.statusBar().isVisible()) what += ", status line";
        return what;
    }
};

} // namespace

TEST_F(DetailColumnTest, TheContentAreaShowsWhatTheModelAsksFor) {
    auto shown = window({mipmapped("wall", 16), mipmapped("floor", 16), mipmapped("sky1", 16)});
    DocumentModel& model = shown->model();
    // The window's content widget is the very one held by the detail column.
    EXPECT_EQ(&shown->content(), &shown->detail().content());
    EXPECT_EQ(showing(*shown), "browser, status line");

    // No lump name contains this text, so the browser stays with the No Matches notice over it.
    shown->model().setSearchText(QStringLiteral("nothing like it"));
    EXPECT_EQ(showing(*shown), "browser under No Matches, status line");
    // The grid follows on the next turn of the event loop.
    QCoreApplication::processEvents();
    test::saveScreenshot(*shown, QStringLiteral("detail-no-matches"));
    // The notice lies over the browser, which stays.
    EXPECT_TRUE(shown->detail().browser().isVisible());
    EXPECT_EQ(shown->detail().notice().geometry(), shown->detail().browser().geometry());
    model.setSearchText(QString());
    EXPECT_EQ(showing(*shown), "browser, status line");

    // None of the three lumps is shown under liquid, so the notice reads No Items.
    model.setCategory(SidebarCategory::liquid);
    EXPECT_EQ(showing(*shown), "browser under No Items, status line");
    // The missing-textures pane replaces the browser and comes without the status line.
    model.setCategory(SidebarCategory::missingFromWAD);
    EXPECT_EQ(showing(*shown), "missing textures");
    model.setCategory(SidebarCategory::all);

    // The last lump deleted, then undone.
    model.deleteLumps(test::ids(model.container().lumps));
    EXPECT_EQ(showing(*shown), "empty state");
    // Even with no lumps left, this category keeps its own pane instead of the empty state.
    model.setCategory(SidebarCategory::missingFromWAD);
    EXPECT_EQ(showing(*shown), "missing textures");
    model.setCategory(SidebarCategory::all);
    // Lights the empty state as a drag over it would, so the check below can show that redo's new
    // empty state starts unlit.
    shown->detail().emptyState().setTargeted(true);
    shown->undoStack()->undo();
    EXPECT_EQ(showing(*shown), "browser, status line");
    shown->undoStack()->redo();
    EXPECT_EQ(showing(*shown), "empty state");
    // A new empty state is not lit up by an old drag.
    EXPECT_FALSE(shown->detail().emptyState().isTargeted());
}

TEST_F(DetailColumnTest, AnEmptyWADShowsTheEmptyStateWhoseButtonAsksForThePanelOnce) {
    auto shown = window({});
    EXPECT_EQ(showing(*shown), "empty state");
    test::saveScreenshot(*shown, QStringLiteral("detail-empty-state"));
    // Counts the change signals, proving one click asks for the panel exactly once.
    QSignalSpy asked(&shown->model(), &DocumentModel::importPanelPresentedChanged);
    QTest::mouseClick(&shown->detail().emptyState().importButton(), Qt::LeftButton);
    EXPECT_TRUE(shown->model().isImportPanelPresented());
    EXPECT_EQ(asked.count(), 1);
    // The window answers with its open panel for importing.
    auto* panel = qobject_cast<ImportPanel*>(shown->presenter().dialog());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->purpose(), ImportPanel::Purpose::import);
    // Rejecting the panel clears the model's flag.
    panel->reject();
    EXPECT_FALSE(shown->model().isImportPanelPresented());

    // An insertion into the empty WAD brings back the browser and the status line.
    shown->model().insert({mipmapped("wall", 16)}, QStringLiteral("Paste"));
    EXPECT_EQ(showing(*shown), "browser, status line");
}

TEST_F(DetailColumnTest, TheBrowserFollowsTheLayoutKeepingTheSelectionAndTakesCommandsSentMeanwhile) {
    auto shown = window({mipmapped("wall", 16), mipmapped("floor", 16), mipmapped("sky", 16)});
    DocumentModel& model = shown->model();
    DetailColumn& detail = shown->detail();
    EXPECT_TRUE(qobject_cast<TextureGridView*>(&detail.browser()));
    EXPECT_EQ(detail.browserLayout(), BrowserLayout::grid);
    // Grid commands carry serial numbers; the view has taken every command once taken() reaches
    // the latest serial sent.
    const auto taken = [&] {
        return QTest::qWaitFor(
            [&] { return model.gridCommands().taken() == model.gridCommands().latestSerial(); }, 5000);
    };

    // A command sent while the selection changes too is not lost.
    const DocumentModel::Selection chosen =
        test::ids({model.container().lumps[0], model.container().lumps[2]});
    // The reveal goes out before the selection changes; taken() below shows it was not dropped.
    model.gridCommands().send(GridCommand::reveal(model.container().lumps[2].id()));
    model.setSelection(chosen);
    EXPECT_TRUE(taken());
    test::saveScreenshot(*shown, QStringLiteral("detail-grid"));

    // Changing the stored setting swaps the browser at once for a list view, checked without
    // waiting.
    AppSettings::store().setValue(AppSettings::Keys::browserLayout, QStringLiteral("list"));
    auto* list = qobject_cast<TextureListView*>(&detail.browser());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(model.selection(), chosen);
    // The list's own selection model is polled for both rows, since it may catch up only on a
    // later event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->selectionModel()->selectedRows().size() == 2; }, 5000));
    // A command sent after the swap must be taken by the new list view.
    model.gridCommands().send(GridCommand::focus());
    EXPECT_TRUE(taken());
    test::saveScreenshot(*shown, QStringLiteral("detail-list"));

    // Switching back builds a grid again, with the model's selection unchanged.
    AppSettings::store().setValue(AppSettings::Keys::browserLayout, QStringLiteral("grid"));
    EXPECT_TRUE(qobject_cast<TextureGridView*>(&detail.browser()));
    EXPECT_EQ(model.selection(), chosen);
}
