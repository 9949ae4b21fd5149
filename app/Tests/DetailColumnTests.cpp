#include "ModelFixtures.h"

#include "App/AppSettings.h"
#include "Document/OpenDocuments.h"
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
    EXPECT_EQ(&shown->content(), &shown->detail().content());
    EXPECT_EQ(showing(*shown), "browser, status line");

    shown->model().setSearchText(QStringLiteral("nothing like it"));
    EXPECT_EQ(showing(*shown), "browser under No Matches, status line");
    test::saveScreenshot(*shown, QStringLiteral("detail-no-matches"));
    // The notice lies over the browser, which stays.
    EXPECT_TRUE(shown->detail().browser().isVisible());
    EXPECT_EQ(shown->detail().notice().geometry(), shown->detail().browser().geometry());
    model.setSearchText(QString());
    EXPECT_EQ(showing(*shown), "browser, status line");

    model.setCategory(SidebarCategory::liquid);
    EXPECT_EQ(showing(*shown), "browser under No Items, status line");
    model.setCategory(SidebarCategory::missingFromWAD);
    EXPECT_EQ(showing(*shown), "missing textures");
    model.setCategory(SidebarCategory::all);

    // The last lump deleted, then undone.
    model.deleteLumps(test::ids(model.container().lumps));
    EXPECT_EQ(showing(*shown), "empty state");
    model.setCategory(SidebarCategory::missingFromWAD);
    EXPECT_EQ(showing(*shown), "missing textures");
    model.setCategory(SidebarCategory::all);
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
    QSignalSpy asked(&shown->model(), &DocumentModel::importPanelPresentedChanged);
    QTest::mouseClick(&shown->detail().emptyState().importButton(), Qt::LeftButton);
    EXPECT_TRUE(shown->model().isImportPanelPresented());
    EXPECT_EQ(asked.count(), 1);
    // The window answers with its open panel for importing.
    auto* panel = qobject_cast<ImportPanel*>(shown->presenter().dialog());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->purpose(), ImportPanel::Purpose::import);
    panel->reject();
    EXPECT_FALSE(shown->model().isImportPanelPresented());

    shown->model().insert({mipmapped("wall", 16)}, QStringLiteral("Paste"));
    EXPECT_EQ(showing(*shown), "browser, status line");
}

TEST_F(DetailColumnTest, TheBrowserTakesEveryInputChangeAndFollowsTheLayoutKeepingTheSelection) {
    auto shown = model({mipmapped("wall", 16), mipmapped("floor", 16)});
    shown->refreshDerived(false);
    struct Made {
        QString layout;
        std::vector<DetailColumn::BrowserInputs> inputs;
        std::vector<GridCommand> taken;
    };
    std::vector<std::shared_ptr<Made>> made;
    DocumentModel& model = *shown;
    DetailColumn detail(model, [&](DocumentModel& of, const QString& layout) {
        auto record = std::make_shared<Made>();
        record->layout = layout;
        made.push_back(record);
        auto* view = new QWidget;
        view->setObjectName(layout);
        return DetailColumn::Browser{view, [record, &of](const DetailColumn::BrowserInputs& inputs) {
                                         record->inputs.push_back(inputs);
                                         for (auto& command : of.gridCommands().take())
                                             record->taken.push_back(command);
                                     }};
    });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->layout, QStringLiteral("grid"));
    EXPECT_EQ(made[0]->inputs.size(), 1u);

    const auto wall = model.container().lumps[0].id();
    model.setSelection({wall});
    EXPECT_EQ(made[0]->inputs.back().selection, DocumentModel::Selection{wall});
    model.gridCommands().send(GridCommand::focus());
    EXPECT_EQ(made[0]->taken.size(), 1u);
    EXPECT_EQ(made[0]->inputs.back().commands, model.gridCommands().latestSerial());
    model.setViewGamma(0.5);
    EXPECT_DOUBLE_EQ(made[0]->inputs.back().display.gamma, 0.5);
    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, 128.0);
    EXPECT_DOUBLE_EQ(made[0]->inputs.back().thumbnailSize, 128.0);
    const auto handed = made[0]->inputs.size();
    // Nothing moved: nothing handed.
    model.setSelection({wall});
    EXPECT_EQ(made[0]->inputs.size(), handed);

    // The list comes with the selection as it was; every command is taken once.
    model.gridCommands().send(GridCommand::reveal(wall));
    AppSettings::store().setValue(AppSettings::Keys::browserLayout, QStringLiteral("list"));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->layout, QStringLiteral("list"));
    EXPECT_EQ(detail.browser().objectName(), QStringLiteral("list"));
    EXPECT_EQ(model.selection(), DocumentModel::Selection{wall});
    ASSERT_FALSE(made[1]->inputs.empty());
    EXPECT_EQ(made[1]->inputs.back().selection, DocumentModel::Selection{wall});
    EXPECT_EQ(made[0]->taken.size() + made[1]->taken.size(), 2u);
    AppSettings::store().setValue(AppSettings::Keys::browserLayout, QStringLiteral("grid"));
    EXPECT_EQ(made.size(), 3u);
}
