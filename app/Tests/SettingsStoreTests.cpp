/*
 * Tests the settings store and the typed application settings built on it. Each SettingsStore test
 * makes its own store over a temporary folder, sometimes seeded with an INI file standing for an
 * earlier run, and proves what happened by watching valueChanged with a QSignalSpy or by comparing
 * the file's modification time. The AppSettings tests share the one application store, so they
 * remove the keys they touch before and after. The last tests run this same binary as a child
 * process, pointing it at a temporary folder through environment variables, and read the settings
 * file it leaves after ending in each of three ways.
 */
#include "Support/AppSettings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace texelforge;
using texelforge::test::TempFolder;

TEST(SettingsStoreTests, TellsListenersOnlyWhenAValueChanges) {
    TempFolder folder;
    auto store = test::makeStore(folder.path());
    QSignalSpy spy(store.get(), &SettingsStore::valueChanged);

    store->setValue("thumbnailSize", 128.0);
    store->setValue("thumbnailSize", 128.0);
    store->setValue("thumbnailSize", 64.0);
    store->remove("thumbnailSize");
    store->remove("thumbnailSize");

    // Three signals: the first 128, the change to 64 and the first removal; setting an equal value
    // again and removing an absent key emit nothing.
    ASSERT_EQ(spy.count(), 3);
    for (const auto& arguments : spy)
        EXPECT_EQ(arguments.at(0).toString(), "thumbnailSize");
    EXPECT_FALSE(store->contains("thumbnailSize"));
}

TEST(SettingsStoreTests, AValueAnEarlierRunWroteIsNotWrittenAgain) {
    TempFolder folder;
    // Lists of one item and numbers come back from the file as text.
    test::writeFile(folder / "settings.ini",
                    std::string("[General]\nrecentDocuments=/wads/a.wad\nthumbnailSize=160.5\n"));
    const auto before = std::filesystem::last_write_time(folder / "settings.ini");
    auto store = test::makeStore(folder.path());
    QSignalSpy spy(store.get(), &SettingsStore::valueChanged);

    // The file holds a single text value, yet this one-item list must compare equal to it, and the
    // text 160.5 equal to the double 160.5; otherwise these sets would emit and the file would be
    // rewritten.
    store->setValue("recentDocuments", QStringList{"/wads/a.wad"});
    store->setValue("thumbnailSize", 160.5);
    store->sync();
    EXPECT_EQ(spy.count(), 0);
    // An unchanged modification time shows that sync found nothing to write.
    EXPECT_EQ(std::filesystem::last_write_time(folder / "settings.ini"), before);

    store->setValue("recentDocuments", QStringList{"/wads/b.wad", "/wads/a.wad"});
    // 160.0 differs from the stored 160.5, so this one counts as a change.
    store->setValue("thumbnailSize", 160.0);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(store->value("recentDocuments").toStringList(), (QStringList{"/wads/b.wad", "/wads/a.wad"}));
}

TEST(SettingsStoreTests, TypedReadsTakeTheTextOfAnEarlierRunAndFallBackToDefaults) {
    TempFolder folder;
    // What an earlier run leaves on disk: plain keys as text.
    test::writeFile(folder / "settings.ini",
                    std::string("[General]\ngroupAnimations=true\nthumbnailSize=160.5\n"
                                "browserLayout=list\nnotANumber=big\n"));
    auto store = test::makeStore(folder.path());
    EXPECT_TRUE(store->boolValue("groupAnimations", false));
    EXPECT_DOUBLE_EQ(store->doubleValue("thumbnailSize", 96), 160.5);
    EXPECT_EQ(store->stringValue("browserLayout", "grid"), "list");
    // "big" parses as no number, so the default 96 comes back; the next line shows it also gives
    // the bool default rather than reading as false.
    EXPECT_DOUBLE_EQ(store->doubleValue("notANumber", 96), 96);
    EXPECT_TRUE(store->boolValue("notANumber", true));
    EXPECT_TRUE(store->boolValue("absent", true));
    EXPECT_EQ(store->stringValue("absent", "grid"), "grid");
}

TEST(AppSettingsTests, DefaultsApplyWhileKeysAreAbsentAndNothingIsWritten) {
    // The application store outlives each test, so the keys are removed first to start from the
    // defaults.
    auto& store = AppSettings::store();
    for (const auto& key : {AppSettings::Keys::thumbnailSize, AppSettings::Keys::groupAnimations,
                            AppSettings::Keys::browserLayout, AppSettings::Keys::includeBetaVersions})
        store.remove(key);

    EXPECT_DOUBLE_EQ(AppSettings::thumbnailSize(), 96);
    EXPECT_FALSE(AppSettings::groupAnimations());
    EXPECT_EQ(AppSettings::browserLayout(), "grid");
    EXPECT_FALSE(AppSettings::includeBetaVersions());
    // Reading a default must not store it.
    EXPECT_FALSE(store.contains(AppSettings::Keys::thumbnailSize));

    store.setValue(AppSettings::Keys::browserLayout, "list");
    EXPECT_EQ(AppSettings::browserLayout(), "list");
    store.setValue(AppSettings::Keys::browserLayout, "mosaic");
    // "mosaic" is no known layout, so the getter gives the default "grid" even though the text is
    // stored.
    EXPECT_EQ(AppSettings::browserLayout(), "grid");
    // Cleanup, so later tests see the key absent again.
    store.remove(AppSettings::Keys::browserLayout);
}

TEST(AppSettingsTests, TheStoreLivesOutsideTheUsersOwnSettings) {
    const QString file = AppSettings::store().fileName();
    EXPECT_FALSE(file.startsWith(QDir::homePath() + "/.config")) << file.toStdString();
    // The file must not sit under the user's own config folder, so tests cannot touch real
    // settings.
    EXPECT_TRUE(file.endsWith("texelforge/Texelforge.conf")) << file.toStdString();
}

TEST(AppSettingsTests, DefaultGameIsTheStoredProfileElseQuake) {
    auto& store = AppSettings::store();
    store.remove(AppSettings::Keys::defaultGame);
    EXPECT_EQ(AppSettings::defaultGame()->id(), "quake");
    store.setValue(AppSettings::Keys::defaultGame, "halflife");
    EXPECT_EQ(AppSettings::defaultGame()->id(), "halflife");
    store.setValue(AppSettings::Keys::defaultGame, "doom");
    // "doom" names no known profile, so the default Quake profile comes back.
    EXPECT_EQ(AppSettings::defaultGame()->id(), "quake");
    store.remove(AppSettings::Keys::defaultGame);
}

namespace {

std::string fileText(const QString& path) {
    std::ifstream in(path.toStdString());
    // Reads the whole file as bytes; a missing file gives an empty string, so a caller's find
    // simply fails.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SettingsStoreTests, AStoreMadeOnAnotherThreadWritesOnTheThreadItMovedTo) {
    TempFolder folder;
    std::unique_ptr<SettingsStore> store;
    // As the application's store is made by whichever thread touches it first, then moved to the main one.
    std::thread([&] {
        store = test::makeStore(folder.path());
        // The creating thread ends right after this, so the store is moved to the main thread,
        // whose event loop can run its deferred write.
        store->moveToThread(qApp->thread());
    }).join();
    store->setValue("thumbnailSize", 128.0);
    // Written shortly after the change by the main thread's event loop, with no sync asked for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fileText(store->fileName()).find("thumbnailSize=128") != std::string::npos; }, 5000));
}

// Runs this test binary as a program that changes "defaultGame" just before it ends, in the way `mode` says;
// what its settings file then holds.
std::string settingsLeftBy(const std::string& mode, const QString& folder) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    // The child takes its settings folder from this and the way to end from the next variable.
    environment.insert("TEXELFORGE_TEST_SETTINGS", folder);
    environment.insert("TEXELFORGE_SETTINGS_CHILD", QString::fromStdString(mode));
    // Offscreen lets the child open its window with no display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    // Only the disabled child test is selected, and --gtest_also_run_disabled_tests is needed for
    // it to run at all.
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=SettingsAtExit.DISABLED_ChangesASettingAndEnds"});
    EXPECT_TRUE(child.waitForFinished(30000)) << mode;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << mode;
    // On a failing exit code the child's output is printed to show why.
    EXPECT_EQ(child.exitCode(), 0) << mode << ": " << child.readAll().toStdString();
    // The child writes under "texelforge/Texelforge.conf" inside the given folder.
    return fileText(folder + "/texelforge/Texelforge.conf");
}

TEST(SettingsAtExit, ASettingChangedJustBeforeTheProgramEndsIsOnDisk) {
    for (const std::string mode : {"quit", "lastWindow", "flush"}) {
        // A fresh folder for each mode, so one mode's file cannot satisfy another's check.
        TempFolder folder;
        EXPECT_NE(
            settingsLeftBy(mode, QString::fromStdString(folder.path().string())).find("defaultGame=halflife"),
            std::string::npos)
            << mode;
    }
}

// The program of the test above; it runs only when that test starts it.
TEST(SettingsAtExit, DISABLED_ChangesASettingAndEnds) {
    const QString mode = qEnvironmentVariable("TEXELFORGE_SETTINGS_CHILD");
    // The value differs from the absent key's default, so finding it on disk proves the write.
    auto change = [] { AppSettings::store().setValue(AppSettings::Keys::defaultGame, "halflife"); };
    if (mode == "quit") {
        // The change, then the quit, in one pass of the event loop.
        QTimer::singleShot(0, [&] {
            change();
            QCoreApplication::quit();
        });
        // exec returns after the quit; the value must reach the file before the process ends.
        QCoreApplication::exec();
    } else if (mode == "lastWindow") {
        // The change, then the last window closed, which ends the program.
        QApplication::setQuitOnLastWindowClosed(true);
        QWidget window;
        window.show();
        QTimer::singleShot(0, [&] {
            change();
            window.close();
        });
        // Closing the only window ends exec because quitting on the last window is turned on
        // above.
        QCoreApplication::exec();
    } else if (mode == "flush") {
        // No event loop at all.
        change();
        // With no event loop to run a deferred write, flush must write the change itself.
        AppSettings::flush();
    } else {
        FAIL() << "unknown mode " << mode.toStdString();
    }
}
