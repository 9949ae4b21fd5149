/*
 * Helpers for the menu bar's tests, built on AppTest. They open untitled windows with inserted
 * lumps, or windows on a WAD file written under temp. Each window is waited on until it has
 * started and is then activated, so the enabled state of menu items follows that window.
 * fileAndEditItems pairs titles with actions taken from the app's commands, and
 * enabledFileAndEditItems reads which are enabled.
 */
#pragma once
// The application started on the offscreen platform with windows made for the menu bar's tests, and the
// titles of a menu as it shows them.

#include "AppFixtures.h"
#include "ModelFixtures.h"
#include "WADFixtures.h"

#include "App/AppCommands.h"
#include "App/FileMenuItems.h"
#include "Transfer/ExportProgress.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <string>
#include <vector>

namespace texelforge::test {

// Hidden actions are skipped and a visible separator becomes "-", so Open, separator, Close gives
// Open, -, Close.
inline QStringList titles(const QMenu& menu) {
    QStringList result;
    for (const QAction* action : menu.actions()) {
        if (action->isVisible()) result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return result;
}

struct MenuBarTest : AppTest {
    void TearDown() override {
        // The stored gamma is removed before the base teardown, so the next test starts without
        // it.
        AppSettings::store().remove(QStringLiteral("viewGammaByFile"));
        AppTest::TearDown();
    }

    AppCommands& commands() const { return app->commands(); }
    FileMenuItems& file() const { return commands().fileItems(); }

    // The items whose enabling depends on the focused window, by title.
    std::vector<std::pair<QString, QAction*>> fileAndEditItems() const {
        const FileMenuItems& items = file();
        return {
            {"New WAD For", items.newWADFor().menuAction()},
            {"New from BSP", items.newFromBSP()},
            {"New WAD with Used Textures", items.newWADWithUsedTextures()},
            {"New WAD Converted To", items.newWADConvertedTo().menuAction()},
            {"Import Images", items.importImages()},
            {"Export", items.exportSelection()},
            {"Export Contact Sheet", items.exportContactSheet()},
            {"Compare with Maps", items.compareWithMaps()},
            {"Open Listed WADs", items.openListedWADs()},
            {"Stop Comparing", items.stopComparing()},
            {"Print", items.print()},
            {"Duplicate", commands().edit().duplicate},
            {"Find", commands().edit().find},
            {"Check for Updates", commands().help().checkForUpdates},
        };
    }

    QStringList enabledFileAndEditItems() const {
        QStringList enabled;
        // Titles keep the order of fileAndEditItems, so a test can compare against a fixed list.
        for (const auto& [title, action] : fileAndEditItems()) {
            if (action->isEnabled()) enabled << title;
        }
        return enabled;
    }

    // An untitled window of the default game holding `lumps`, active.
    MainWindow& windowWith(std::vector<radidu::Lump> lumps) {
        app->windows().newDocument();
        MainWindow& window = *windows().back();
        waitUntilStarted(window);
        // Lumps are inserted only after the window has started and only when there are any, as one
        // step titled "Add".
        if (!lumps.empty()) window.model().insert(std::move(lumps), QStringLiteral("Add"));
        activate(window);
        return window;
    }

    // A window on a WAD file holding the container, active.
    MainWindow& windowOn(const radidu::TextureContainer& container, const std::string& name = "menu.wad") {
        // With the default name, each call writes the same temp file again.
        const auto file = temp / name;
        writeWAD(file, container);
        open({file});
        MainWindow& window = *windows().back();
        waitUntilStarted(window);
        activate(window);
        return window;
    }

    static radidu::UUID idOf(const MainWindow& window, const std::string& name) {
        for (const auto& lump : window.model().container().lumps) {
            if (lump.name() == name) return lump.id();
        }
        // A missing lump records a failure but lets the test go on with a default UUID.
        ADD_FAILURE() << "no lump " << name;
        return {};
    }

    static std::vector<ConnectedMap> maps(int count) {
        std::vector<ConnectedMap> made;
        // count 2 gives /nowhere/map0.bsp and /nowhere/map1.bsp with the other fields empty; zero
        // or less gives none.
        for (int i = 0; i < count; ++i)
            made.push_back(
                {std::filesystem::path("/nowhere") / ("map" + std::to_string(i) + ".bsp"), {}, {}, {}});
        return made;
    }

    static std::shared_ptr<ExportProgress> runningExport() { return ExportProgress::make("Exporting"); }
};

} // namespace texelforge::test
