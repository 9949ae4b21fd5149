// The Maps tab of the settings window with the panels replaced: the game folder, the level-editor picker
// and forgetting the WADs found by asking.

#include "DesktopFixtures.h"
#include "Maps/ListedWADs.h"
#include "Settings/MapSettingsView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// Exercises the Maps tab of the settings window against a fake desktop whose panels return queued
// answers and record the questions asked. TearDown removes the game-folder and WAD-location keys
// from the shared settings store before handing on to the base teardown, so no test sees another's
// values. items flattens the editor picker into its item texts and writes an empty text as "-", so
// a separator shows up in comparisons. stored reads a raw setting, so a test can tell a removed
// key (an invalid QVariant) from an empty value.
struct MapSettingsViewTest : test::FakeDesktop {
    void TearDown() override {
        for (const QString& key : {ListedWADs::gameFolderKey, ListedWADs::locationsKey})
            AppSettings::store().remove(key);
        test::FakeDesktop::TearDown();
    }

    static QStringList items(const QComboBox& picker) {
        QStringList texts;
        for (int i = 0; i < picker.count(); ++i)
            texts.push_back(picker.itemText(i).isEmpty() ? QStringLiteral("-") : picker.itemText(i));
        return texts;
    }

    static QVariant stored(const QString& key) { return AppSettings::store().value(key); }
};

} // namespace

TEST_F(MapSettingsViewTest, TheGameFolderIsChosenShownAndCleared) {
    MapSettingsView view;
    // With no folder stored, the label reads None in the placeholder colour and has no tooltip.
    EXPECT_EQ(view.folderName().text(), "None");
    EXPECT_EQ(view.folderName().foregroundRole(), QPalette::PlaceholderText);
    EXPECT_TRUE(view.folderName().toolTip().isEmpty());
    EXPECT_TRUE(view.clearFolderButton().isHidden());

    // Cancelled: nothing changes.
    answers = {{}, {temp / "Games" / "Quake"}};
    // answers are consumed in order: this click takes the empty answer (a cancel) and the next
    // click takes the Games/Quake path.
    view.chooseFolderButton().click();
    // A cancelled choice leaves the key absent rather than storing an empty string.
    EXPECT_FALSE(stored(ListedWADs::gameFolderKey).isValid());
    view.chooseFolderButton().click();
    // Both clicks asked a question, and the first was a folder pick with its own message and
    // button label.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[0].folder);
    EXPECT_EQ(questions[0].message, "Choose the folder the game is installed in.");
    EXPECT_EQ(questions[0].acceptLabel, "Choose");
    // The label shows only the last component of the path, while the tooltip carries the full
    // path.
    EXPECT_EQ(view.folderName().text(), "Quake");
    EXPECT_EQ(view.folderName().toolTip(), QString::fromStdString((temp / "Games" / "Quake").string()));
    EXPECT_FALSE(view.clearFolderButton().isHidden());
    EXPECT_EQ(stored(ListedWADs::gameFolderKey).toString(), QString::fromStdString((temp / "Games" / "Quake").string()));
    // ListedWADs::gameFolder reads the same key back as a path.
    EXPECT_EQ(ListedWADs::gameFolder(), temp / "Games" / "Quake");

    // A new tab starts from the setting.
    EXPECT_EQ(MapSettingsView().folderName().text(), "Quake");

    // Clearing removes the key entirely and brings back the placeholder label and hidden button.
    view.clearFolderButton().click();
    EXPECT_FALSE(stored(ListedWADs::gameFolderKey).isValid());
    EXPECT_EQ(view.folderName().text(), "None");
    EXPECT_TRUE(view.clearFolderButton().isHidden());
}

TEST_F(MapSettingsViewTest, TheEditorPickerChoosesRevertsAndGoesBackToAutomatic) {
    const auto broom = trenchBroom();
    const auto other = entry(data() / "applications", "other.desktop", "Other Editor", "");
    textEditor();
    defaults("text/plain=texteditor.desktop\n");
    // A stale choice: its application was deleted.
    AppSettings::store().setValue(MapEditor::settingKey, QString::fromStdString((temp / "deleted.desktop").string()));

    // A stored application whose file is gone gets no item, so Automatic is selected, yet opening
    // the view does not remove the key.
    MapSettingsView view;
    QComboBox& picker = view.editorPicker();
    EXPECT_EQ(items(picker), (QStringList{"Automatic (ask)", "-", "Choose…"}));
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_TRUE(stored(MapEditor::settingKey).isValid());

    // Choose… then Cancel: Automatic again, which removes the stale key.
    answers = {{}};
    // Index 2 is Choose… here because there is no application item; selecting it opens the panel
    // straight away.
    picker.setCurrentIndex(2);
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_FALSE(stored(MapEditor::settingKey).isValid());

    // Choose… then an application: its item, selected and stored.
    answers = {{broom}};
    picker.setCurrentIndex(2);
    // The chosen application is inserted at index 1, before the separator, so Choose… moves to
    // index 3.
    EXPECT_EQ(items(picker), (QStringList{"Automatic (ask)", "TrenchBroom", "-", "Choose…"}));
    EXPECT_EQ(picker.currentIndex(), 1);
    EXPECT_EQ(stored(MapEditor::settingKey).toString(), QString::fromStdString(broom.string()));

    // Choose… then Cancel with an application chosen: that application again, its path stored.
    AppSettings::store().remove(MapEditor::settingKey);
    answers = {{}};
    picker.setCurrentIndex(3);
    EXPECT_EQ(picker.currentIndex(), 1);
    EXPECT_EQ(stored(MapEditor::settingKey).toString(), QString::fromStdString(broom.string()));

    // Choosing a second application replaces the item instead of adding another one.
    answers = {{other}};
    picker.setCurrentIndex(3);
    EXPECT_EQ(items(picker), (QStringList{"Automatic (ask)", "Other Editor", "-", "Choose…"}));

    // Automatic: the key and the application's item go.
    picker.setCurrentIndex(0);
    // Selecting Automatic removes the key rather than storing an empty value.
    EXPECT_FALSE(stored(MapEditor::settingKey).isValid());
    EXPECT_EQ(items(picker), (QStringList{"Automatic (ask)", "-", "Choose…"}));

    // The desktop's level editor names the automatic item.
    defaults("text/x-texelforge-map=trenchbroom.desktop\n");
    // A fresh view reads the desktop default for the map type when it is built and names that
    // editor in item 0.
    EXPECT_EQ(MapSettingsView().editorPicker().itemText(0), "Automatic (TrenchBroom)");
}

TEST_F(MapSettingsViewTest, ForgetRemovesTheRememberedWADs) {
    MapSettingsView view;
    view.forgetButton().click();
    EXPECT_FALSE(stored(ListedWADs::locationsKey).isValid());
    ListedWADs::remember(temp / "Base.wad", "base.wad");
    EXPECT_FALSE(ListedWADs::rememberedLocations().empty());
    view.forgetButton().click();
    EXPECT_FALSE(stored(ListedWADs::locationsKey).isValid());
    EXPECT_TRUE(view.forgetButton().isEnabled());
}

TEST_F(MapSettingsViewTest, LooksFinished) {
    trenchBroom();
    defaults("text/x-texelforge-map=trenchbroom.desktop\n");
    AppSettings::store().setValue(ListedWADs::gameFolderKey, QString::fromStdString((temp / "Quake").string()));
    MapSettingsView view;
    view.resize(560, 360);
    view.show();
    EXPECT_TRUE(test::saveScreenshot(view, "map-settings"));
}
