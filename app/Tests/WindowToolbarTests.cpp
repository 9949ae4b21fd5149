/*
 * Checks the toolbar that each document window gets: its six items in three groups with their
 * names, tooltips and icons, and how each one follows or drives the model and the app settings.
 * The fixture owns a bare QToolBar, and each test builds the items on it for a model of its own.
 * The layout and thumbnail size live in AppSettings, not in any one window, so a move in one
 * toolbar shows in every other. The last test saves a screenshot of a real window with its gamma
 * popover open.
 */
#include "ModelFixtures.h"
#include "Transfer/ExportProgress.h"

#include "Document/OpenDocuments.h"
#include "Support/AppSettings.h"
#include "Views/MainWindow.h"
#include "Views/WADGammaButton.h"
#include "Views/WADGammaPopover.h"
#include "Views/WindowToolbar.h"
#include "Views/ZoomSlider.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace texelforge;
using test::opaque;
using test::texture;

namespace {

struct WindowToolbarTest : test::ModelTest {
    QToolBar toolbar;

    // Tests write the layout and thumbnail size to the settings store, so both keys are removed
    // here; without this, one test's choice would become the next test's starting state.
    void TearDown() override {
        for (const QString& key : {AppSettings::Keys::browserLayout, AppSettings::Keys::thumbnailSize})
            AppSettings::store().remove(key);
        test::ModelTest::TearDown();
    }

    WindowToolbar& items(DocumentModel& model) { return *new WindowToolbar(toolbar, model); }
};

} // namespace

TEST_F(WindowToolbarTest, TheSixItemsComeInTheirGroupsWithTheirNames) {
    auto model = this->model({});
    WindowToolbar& bar = items(*model);
    QStringList names;
    // Separators read as "|", items shown as a named widget read as their object name, and plain
    // actions read as their text, so the expected list mixes all three kinds.
    for (QAction* action : toolbar.actions()) {
        if (action->isSeparator())
            names << "|";
        else if (QWidget* widget = toolbar.widgetForAction(action); widget && !widget->objectName().isEmpty())
            names << widget->objectName();
        else
            names << action->text();
    }
    EXPECT_EQ(names, (QStringList{"browserLayout", "thumbnailSize", "wadGamma", "|", "Import Images…",
                                  "Export…", "|", "Inspector"}));
    // The grid and list buttons carry accessible names because they show only icons.
    EXPECT_EQ(bar.gridButton().accessibleName(), "Grid");
    EXPECT_EQ(bar.listButton().accessibleName(), "List");
    EXPECT_EQ(bar.gridButton().toolTip(), "Show as grid or list");
    EXPECT_EQ(bar.zoomSlider().toolTip(), "Thumbnail size");
    EXPECT_EQ(bar.importAction().toolTip(), "Import images as textures");
    EXPECT_EQ(bar.exportAction().toolTip(), "Export the selected textures as PNG");
    EXPECT_EQ(bar.inspectorAction().toolTip(), "Show or hide the inspector");
    for (QAction* action : {&bar.importAction(), &bar.exportAction(), &bar.inspectorAction()})
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
}

TEST_F(WindowToolbarTest, TheListLayoutDisablesTheZoomSliderWhichKeepsItsValue) {
    // The size is stored before the toolbar is built, so the slider must take 150 from the
    // settings when it is made.
    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, 150.0);
    auto model = this->model({});
    WindowToolbar& bar = items(*model);
    EXPECT_TRUE(bar.gridButton().isChecked());
    EXPECT_TRUE(bar.zoomSlider().isEnabled());
    EXPECT_EQ(bar.zoomSlider().value(), 150);

    // Clicking a layout button writes the layout to the settings, and the slider's enabled state
    // follows it; the size itself is left alone.
    QTest::mouseClick(&bar.listButton(), Qt::LeftButton);
    EXPECT_EQ(AppSettings::browserLayout(), "list");
    EXPECT_TRUE(bar.listButton().isChecked());
    EXPECT_FALSE(bar.gridButton().isChecked());
    EXPECT_FALSE(bar.zoomSlider().isEnabled());
    EXPECT_EQ(bar.zoomSlider().value(), 150);

    QTest::mouseClick(&bar.gridButton(), Qt::LeftButton);
    EXPECT_EQ(AppSettings::browserLayout(), "grid");
    EXPECT_TRUE(bar.zoomSlider().isEnabled());
    EXPECT_EQ(bar.zoomSlider().value(), 150);
}

TEST_F(WindowToolbarTest, AStoredSizeThatIsNotFiniteOrOutOfRangeIsShownHeld) {
    auto model = this->model({});
    WindowToolbar& bar = items(*model);
    const struct {
        double stored;
        double shown;
    } cases[] = {{std::nan(""), 96}, {INFINITY, 96}, {-INFINITY, 96}, {1e300, 256}, {3, 48}, {100.5, 100.5}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, stored);
        EXPECT_DOUBLE_EQ(bar.zoomSlider().value(), shown);
        // The slider's step is the shown size's share of the 48 to 256 range times the step count;
        // for 48 that is step 0, and for 256 it is the last step.
        EXPECT_EQ(bar.zoomSlider().slider().value(),
                  std::lround((shown - 48) / (256 - 48) * ZoomSlider::steps));
    }
    // The stored value stays as it was: only the user's move writes.
    EXPECT_EQ(AppSettings::store().doubleValue(AppSettings::Keys::thumbnailSize, 0), 100.5);
    // Moving the slider to its last step is a user move, so it writes 256 over the stored 100.5.
    bar.zoomSlider().slider().setValue(ZoomSlider::steps);
    EXPECT_EQ(AppSettings::thumbnailSize(), 256);
}

TEST_F(WindowToolbarTest, ExportIsEnabledAtASelectedTextureWhileNoExportRuns) {
    // The first two lumps are opaque and only the third is a texture, so a selection enables
    // export only if it includes the third.
    auto model = this->model({opaque("palette", 768), opaque("colormap", 64), texture("wall", 16, 16)});
    WindowToolbar& bar = items(*model);
    const auto& lumps = model->container().lumps;
    const auto progress = ExportProgress::make("Exporting");
    const struct {
        const char* name;
        DocumentModel::Selection selection;
        bool exporting;
        bool enabled;
    } cases[] = {
        {"nothing", {}, false, false},
        {"only opaque lumps", {lumps[0].id(), lumps[1].id()}, false, false},
        {"a texture among opaque lumps", {lumps[0].id(), lumps[1].id(), lumps[2].id()}, false, true},
        {"an export running", {lumps[2].id()}, true, false},
        {"the export ended", {lumps[2].id()}, false, true},
    };
    for (const auto& [name, selection, exporting, enabled] : cases) {
        SCOPED_TRACE(name);
        model->setSelection(selection);
        // A non-null progress stands for an export in progress and disables the action; clearing
        // it enables the action again for the same selection.
        model->setExportProgress(exporting ? progress : nullptr);
        EXPECT_EQ(bar.exportAction().isEnabled(), enabled);
    }
    // The last case leaves the action enabled, so the trigger should queue exactly one grid
    // command.
    bar.exportAction().trigger();
    EXPECT_EQ(model->gridCommands().take().size(), 1u);
}

TEST_F(WindowToolbarTest, ImportAsksForThePanelAndTheInspectorButtonFlipsTheInspector) {
    auto model = this->model({});
    WindowToolbar& bar = items(*model);
    EXPECT_TRUE(bar.importAction().isEnabled());
    bar.importAction().trigger();
    EXPECT_TRUE(model->isImportPanelPresented());
    // A second trigger leaves the panel presented: import only asks for the panel, unlike the
    // inspector button, which flips its state on each trigger.
    bar.importAction().trigger();
    EXPECT_TRUE(model->isImportPanelPresented());

    const bool presented = model->isInspectorPresented();
    bar.inspectorAction().trigger();
    EXPECT_EQ(model->isInspectorPresented(), !presented);
    bar.inspectorAction().trigger();
    EXPECT_EQ(model->isInspectorPresented(), presented);
}

TEST_F(WindowToolbarTest, TwoWindowsFollowOneThumbnailSizeAndLayout) {
    OpenDocuments openDocuments;
    const auto window = [&] {
        auto made =
            std::make_unique<MainWindow>(document({texture("wall", 16, 16)}), std::nullopt, openDocuments);
        // The unique_ptr deletes each window, so a close must not delete it as well.
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        return made;
    };
    auto first = window(), second = window();
    WindowToolbar* one = first->toolbar().findChild<WindowToolbar*>();
    WindowToolbar* two = second->toolbar().findChild<WindowToolbar*>();
    ASSERT_TRUE(one && two);

    // Half the steps is half the 48 to 256 range: 48 + 104 = 152, which the second window must
    // show without being touched.
    one->zoomSlider().slider().setValue(ZoomSlider::steps / 2);
    EXPECT_DOUBLE_EQ(AppSettings::thumbnailSize(), 152);
    EXPECT_DOUBLE_EQ(two->zoomSlider().value(), 152);
    // The layout goes the other way, from the second window to the first, through the same shared
    // settings.
    QTest::mouseClick(&two->listButton(), Qt::LeftButton);
    EXPECT_TRUE(one->listButton().isChecked());
    EXPECT_FALSE(one->zoomSlider().isEnabled());
    // Six items before the search field, which stays last.
    EXPECT_EQ(first->toolbar().widgetForAction(first->toolbar().actions().back()),
              static_cast<QWidget*>(&first->searchField()));
}

TEST_F(WindowToolbarTest, TheToolbarOfAWindowWithItsGammaPopoverOpen) {
    OpenDocuments openDocuments;
    MainWindow window(document({texture("wall", 16, 16)}), std::nullopt, openDocuments);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The gamma is set before the click so that the popover opens showing 0.85.
    window.model().setViewGamma(0.85);
    WADGammaButton& button = window.toolbar().findChild<WindowToolbar*>()->gammaButton();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_NE(button.popover(), nullptr);
    WADGammaPopover& popover = *button.popover();

    // The window's top with the popover drawn where it opened.
    const QRect top(0, 0, 760, window.toolbar().geometry().bottom() + popover.height() + 20);
    QImage shot = window.grab(top).toImage();
    QPainter painter(&shot);
    // The popover is placed by its global position, so it is mapped into window coordinates and
    // drawn over the grab of the window.
    painter.drawImage(window.mapFromGlobal(popover.pos()), popover.grab().toImage());
    painter.end();
    EXPECT_TRUE(test::saveScreenshot(shot, "window-toolbar-gamma"));
    popover.close();
    window.closeWithoutAsking();
}
