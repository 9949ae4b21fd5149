/*
 * Tests the Import tab of the settings, which shows the import defaults from the app's shared
 * settings store and writes changes back through ImportPreferences. Opening and looking must cause
 * no write, so a stored value keeps its bytes even in an older form with fewer keys. Each change
 * writes the whole options. The fixture removes the key before and after each test, because the
 * store is shared by all tests.
 */
#include "Import/ImportPreferences.h"
#include "Settings/ImportSettingsView.h"
#include "Support/AppSettings.h"
#include "TestSupport.h"
#include "Views/SettingToggle.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::DitherMethod;
using radidu::ImportOptions;
using radidu::SizeMode;

namespace {

struct ImportSettingsViewTests : ::testing::Test {
    // The store is the app's own, so a value left by one test would show in the next.
    void SetUp() override { AppSettings::store().remove(ImportPreferences::key); }
    void TearDown() override { AppSettings::store().remove(ImportPreferences::key); }

    static QByteArray stored() { return AppSettings::store().value(ImportPreferences::key).toByteArray(); }
    static void store(const QByteArray& json) { AppSettings::store().setValue(ImportPreferences::key, json); }
};

} // namespace

TEST_F(ImportSettingsViewTests, WithNothingStoredTheTabShowsTheDefaults) {
    // Counts every write to the store while the view exists.
    QSignalSpy writes(&AppSettings::store(), &SettingsStore::valueChanged);
    {
        ImportSettingsView view;
        QStringList sizes;
        for (int index = 0; index < view.sizePicker().count(); ++index)
            sizes << view.sizePicker().itemText(index);
        EXPECT_EQ(sizes, (QStringList{QStringLiteral("Scale to nearest multiple of 16"),
                                      QStringLiteral("Crop to multiple of 16"),
                                      QStringLiteral("Keep size when valid")}));
        EXPECT_EQ(view.sizePicker().currentIndex(), 0);
        // The toggle stands for a limit of 512 only; off means no maximum.
        EXPECT_EQ(view.limitToggle().title(), QStringLiteral("Limit size to 512 pixels"));
        EXPECT_FALSE(view.limitToggle().isChecked());
        EXPECT_EQ(view.ditherPicker().currentText(), QStringLiteral("Floyd–Steinberg"));
        // The slider runs in thousandths, so 500 is strength 0.5, shown as 50%.
        EXPECT_EQ(view.strengthSlider().value(), 500);
        EXPECT_EQ(view.strengthValue().text(), QStringLiteral("50%"));
        EXPECT_TRUE(view.fullbrightToggle().isChecked());
        EXPECT_TRUE(view.transparencyToggle().isChecked());
        view.resize(480, view.sizeHint().height());
        test::saveScreenshot(view, QStringLiteral("settings-import-defaults"));
    }
    // Looking changes nothing.
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(AppSettings::store().contains(ImportPreferences::key));
}

TEST_F(ImportSettingsViewTests, AStoredValueIsShownAndNotWrittenBackUnchanged) {
    // An older form with fewer keys keeps its bytes while nothing changes.
    const QByteArray older = R"({"dither":"ordered","ditherStrength":0.25})";
    // Only dither and ditherStrength are stored; every other key reads as its default.
    store(older);
    QSignalSpy writes(&AppSettings::store(), &SettingsStore::valueChanged);
    {
        ImportSettingsView view;
        EXPECT_EQ(view.ditherPicker().currentText(), QStringLiteral("Ordered (Bayer 4×4)"));
        // 0.25 is shown as 25%.
        EXPECT_EQ(view.strengthValue().text(), QStringLiteral("25%"));
    }
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(stored(), older);
}

TEST_F(ImportSettingsViewTests, TheSizeLimitOnAndOffLeavesTheStoredValueAsBefore) {
    ImportOptions before;
    before.dither = DitherMethod::none;
    // Without a store argument, setOptions writes to the app store.
    ImportPreferences::setOptions(before);
    const QByteArray json = stored();

    ImportSettingsView view;
    view.limitToggle().setChecked(true);
    EXPECT_EQ(ImportPreferences::options().maxDimension, 512);
    view.limitToggle().setChecked(false);
    // Turning it off removes maxDimension again, so the bytes match those from before it was on.
    EXPECT_EQ(stored(), json);
    EXPECT_FALSE(stored().contains("maxDimension"));
}

// 256 is shown as off, since the toggle stands for 512 alone; switching it on replaces 256 with
// 512.
TEST_F(ImportSettingsViewTests, ALimitOtherThan512ShowsOffAndSwitchingItOnMakesIt512) {
    ImportOptions limited;
    limited.maxDimension = 256;
    ImportPreferences::setOptions(limited);
    ImportSettingsView view;
    EXPECT_FALSE(view.limitToggle().isChecked());
    view.limitToggle().setChecked(true);
    EXPECT_EQ(ImportPreferences::options().maxDimension, 512);
}

TEST_F(ImportSettingsViewTests, EveryChangeWritesTheWholeValueAndNoDitheringKeepsTheStrength) {
    ImportSettingsView view;
    // 750 thousandths is a strength of 0.75, shown as 75%.
    view.strengthSlider().setValue(750);
    EXPECT_EQ(view.strengthValue().text(), QStringLiteral("75%"));
    view.ditherPicker().setCurrentIndex(view.ditherPicker().findData(static_cast<int>(DitherMethod::none)));
    // The strength row stays, with its value.
    EXPECT_TRUE(view.strengthSlider().isEnabled());
    EXPECT_FALSE(view.strengthSlider().isHidden());
    view.sizePicker().setCurrentIndex(view.sizePicker().findData(static_cast<int>(SizeMode::cropToMultiple)));
    view.fullbrightToggle().setChecked(false);
    view.transparencyToggle().setChecked(false);

    ImportOptions expected;
    expected.sizeMode = SizeMode::cropToMultiple;
    expected.dither = DitherMethod::none;
    expected.ditherStrength = 0.75;
    expected.avoidFullbrights = false;
    expected.transparency = false;
    // After the last change, the stored options and the view's own options both hold every change
    // made above.
    EXPECT_EQ(ImportPreferences::options(), expected);
    EXPECT_EQ(view.options(), expected);
}
