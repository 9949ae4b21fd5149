#include "App/AppSettings.h"
#include "TestSupport.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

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

    ASSERT_EQ(spy.count(), 3);
    for (const auto& arguments : spy)
        EXPECT_EQ(arguments.at(0).toString(), "thumbnailSize");
    EXPECT_FALSE(store->contains("thumbnailSize"));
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
    EXPECT_DOUBLE_EQ(store->doubleValue("notANumber", 96), 96);
    EXPECT_TRUE(store->boolValue("notANumber", true));
    EXPECT_TRUE(store->boolValue("absent", true));
    EXPECT_EQ(store->stringValue("absent", "grid"), "grid");
}

TEST(AppSettingsTests, DefaultsApplyWhileKeysAreAbsentAndNothingIsWritten) {
    auto& store = AppSettings::store();
    for (const auto& key : {AppSettings::Keys::thumbnailSize, AppSettings::Keys::groupAnimations,
                            AppSettings::Keys::browserLayout, AppSettings::Keys::includeBetaVersions})
        store.remove(key);

    EXPECT_DOUBLE_EQ(AppSettings::thumbnailSize(), 96);
    EXPECT_FALSE(AppSettings::groupAnimations());
    EXPECT_EQ(AppSettings::browserLayout(), "grid");
    EXPECT_FALSE(AppSettings::includeBetaVersions());
    EXPECT_FALSE(store.contains(AppSettings::Keys::thumbnailSize));

    store.setValue(AppSettings::Keys::browserLayout, "list");
    EXPECT_EQ(AppSettings::browserLayout(), "list");
    store.setValue(AppSettings::Keys::browserLayout, "mosaic");
    EXPECT_EQ(AppSettings::browserLayout(), "grid");
    store.remove(AppSettings::Keys::browserLayout);
}

TEST(AppSettingsTests, TheStoreLivesOutsideTheUsersOwnSettings) {
    const QString file = AppSettings::store().fileName();
    EXPECT_FALSE(file.startsWith(QDir::homePath() + "/.config")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("texelforge/Texelforge.conf")) << file.toStdString();
}

TEST(AppSettingsTests, DefaultGameIsTheStoredProfileElseQuake) {
    auto& store = AppSettings::store();
    store.remove(AppSettings::Keys::defaultGame);
    EXPECT_EQ(AppSettings::defaultGame()->id(), "quake");
    store.setValue(AppSettings::Keys::defaultGame, "halflife");
    EXPECT_EQ(AppSettings::defaultGame()->id(), "halflife");
    store.setValue(AppSettings::Keys::defaultGame, "doom");
    EXPECT_EQ(AppSettings::defaultGame()->id(), "quake");
    store.remove(AppSettings::Keys::defaultGame);
}
