#include "MenuFixtures.h"

#include "App/TextureMenuItems.h"
#include "Browser/PreviewConnection.h"
#include "Grid/TextureGridView.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookPanel.h"

using namespace texelforge;
using test::mipmapped;

namespace {

struct QuickLookAppTest : test::MenuBarTest {
    void TearDown() override {
        test::MenuBarTest::TearDown();
        AppSettings::store().remove(QuickLookController::panelGeometryKey);
    }

    static QuickLookController& preview() { return QuickLookController::shared(); }
    TextureMenuItems& texture() const { return commands().textureItems(); }
};

} // namespace

TEST_F(QuickLookAppTest, TheApplicationsPanelFollowsItsWindowsAndTheTextureMenuDrivesIt) {
    start();
    ASSERT_EQ(&PreviewConnection::shared(), &preview());
    MainWindow& window = windowWith({mipmapped("wall", 16), mipmapped("+0fan", 16), mipmapped("+1fan", 16)});
    EXPECT_EQ(preview().model(), &window.model()) << "the active window is followed while the panel is closed";
    EXPECT_EQ(preview().openDocuments(), &app->openDocuments());
    window.model().setSelection({idOf(window, "+0fan")});

    auto* grid = window.findChild<TextureGridView*>();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(preview().isShown());
    EXPECT_TRUE(preview().isPanelVisible());
    EXPECT_EQ(preview().documentWindow(), &window);

    ASSERT_TRUE(texture().playback()->isEnabled());
    texture().playback()->trigger();
    EXPECT_TRUE(preview().isPlaying());
    EXPECT_EQ(texture().playback()->text(), QStringLiteral("Pause Animation"));
    texture().tile()->trigger();
    EXPECT_TRUE(preview().isTiled());
    EXPECT_TRUE(texture().tile()->isChecked());
    texture().mipLevelMenu().actions().at(2)->trigger();
    EXPECT_EQ(preview().mipLevel(), 2);

    // Ctrl+Y works in the panel too, where no menu bar is.
    QTest::keyClick(preview().panel()->focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(preview().isShown());
    EXPECT_FALSE(preview().isPlaying());
    EXPECT_FALSE(texture().playback()->isEnabled());

    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(preview().isShown());
    window.closeWithoutAsking();
    EXPECT_FALSE(preview().isShown());
    EXPECT_FALSE(preview().isPanelVisible());
    EXPECT_EQ(preview().model(), nullptr);
}

TEST_F(QuickLookAppTest, TheApplicationsEndUninstallsItsPanel) {
    start();
    windowWith({mipmapped("wall", 16)});
    app.reset();
    EXPECT_NE(&PreviewConnection::shared(), &preview());
    EXPECT_EQ(preview().model(), nullptr);
    EXPECT_EQ(preview().openDocuments(), nullptr);
}
