/*
 * Tests UpdateController and the UpdateSettingsView built on it by handing the controller a
 * factory that makes a FakeUpdater, so no real updater is involved. The fixture removes the stored
 * includeBetaVersions setting before and after each test and restores the application version, so
 * tests that change either leave nothing behind. signedController passes a non-empty key and
 * records the updater the factory made in the caller's pointer, through which tests then change
 * the updater's state and watch what the view does. The tests cover a keyless controller, how the
 * beta setting is stored and turned into channels, when the beta note shows, and how the view's
 * switches follow the updater.
 */
#include "TestSupport.h"

#include "Settings/UpdateSettingsView.h"
#include "Support/AppSettings.h"
#include "Updates/UpdateController.h"
#include "Views/SettingToggle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace texelforge;

namespace {

// An updater of the test's own, standing in for one a signed build would carry.
class FakeUpdater : public Updater {
public:
    // All start true, so a fresh updater may check and both automatic switches load as on.
    bool canCheck = true;
    bool checks = true;
    bool downloads = true;
    std::optional<QDateTime> lastCheck;
    // Counts checkForUpdates calls, whether they come from the view's button or from the
    // controller.
    int checksStarted = 0;

    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool on) override { checks = on; }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { downloads = on; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return lastCheck; }
    void checkForUpdates() override { ++checksStarted; }

    // Emits the change signal as well, because the view only re-reads canCheckForUpdates when
    // told; assigning canCheck alone would leave the button stale.
    void setCanCheck(bool can) {
        canCheck = can;
        emit canCheckForUpdatesChanged();
    }
};

struct UpdateTest : ::testing::Test {
    // Taken when the fixture is built, so TearDown can restore the version after tests that set
    // their own.
    QString version = QCoreApplication::applicationVersion();

    // With the key removed, each test starts with no stored value, which the beta test needs to
    // tell "never written" from "written false".
    void SetUp() override { AppSettings::store().remove(AppSettings::Keys::includeBetaVersions); }
    void TearDown() override {
        AppSettings::store().remove(AppSettings::Keys::includeBetaVersions);
        QCoreApplication::setApplicationVersion(version);
    }

    // An invalid QVariant when nothing is stored, a valid one once a value has been written.
    static QVariant storedBeta() {
        return AppSettings::store().value(AppSettings::Keys::includeBetaVersions);
    }

    // A controller over a FakeUpdater, which `updater` then points at.
    static std::unique_ptr<UpdateController> signedController(FakeUpdater*& updater) {
        // The lambda captures `updater` by reference and writes through it, so the pointer is set
        // whenever the controller calls the factory; the tests expect this during construction.
        return std::make_unique<UpdateController>(QStringLiteral("a public key"),
                                                  [&updater](const QString&, Updater::Delegate&) {
                                                      auto made = std::make_unique<FakeUpdater>();
                                                      updater = made.get();
                                                      return made;
                                                  });
    }
};

} // namespace

TEST_F(UpdateTest, WithoutASigningKeyNoUpdaterStartsAndNoCheckCan) {
    bool asked = false;
    UpdateController keyless(QString(), [&asked](const QString&, Updater::Delegate&) {
        asked = true;
        return std::make_unique<FakeUpdater>();
    });
    EXPECT_FALSE(asked);
    // Checks the keyless controller and one built from a pointer to it: neither has an updater,
    // and checkForUpdates must do nothing harmful with a null updater.
    for (UpdateController* controller : {&keyless, new UpdateController(&keyless)}) {
        EXPECT_EQ(controller->updater(), nullptr);
        EXPECT_FALSE(controller->canCheckForUpdates());
        controller->checkForUpdates();
    }

    UpdateSettingsView view(keyless);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_FALSE(view.checksAutomatically().isChecked());
    EXPECT_FALSE(view.checksAutomatically().isEnabled());
    EXPECT_FALSE(view.downloadsAutomatically().isChecked());
    EXPECT_FALSE(view.downloadsAutomatically().isEnabled());
    EXPECT_EQ(view.lastChecked().text(), QStringLiteral("Never"));
    EXPECT_FALSE(view.checkNow().isEnabled());
    EXPECT_TRUE(view.notUpdating().isVisible());
    // One thing said: no switch that does nothing is offered, no text asks for one.
    EXPECT_FALSE(view.includeBetaVersions().isEnabled());
    EXPECT_FALSE(view.betaNote().isVisible());
    EXPECT_FALSE(view.betaCaption().isVisible());
    // The switch is disabled, so the click changes nothing and the controller still reports false.
    view.includeBetaVersions().click();
    EXPECT_FALSE(keyless.includeBetaVersions());
    test::saveScreenshot(view, QStringLiteral("settings-updates-keyless"));
}

TEST_F(UpdateTest, TheBetaSwitchWritesTheSettingOnEveryAssignmentAndChoosesTheChannels) {
    UpdateController updates;
    EXPECT_FALSE(updates.includeBetaVersions());
    EXPECT_TRUE(updates.allowedChannels().isEmpty());
    // Reading the setting does not write it back.
    EXPECT_FALSE(storedBeta().isValid());

    // An explicit false is stored even though it equals the default, so the setting becomes valid.
    updates.setIncludeBetaVersions(false);
    EXPECT_EQ(storedBeta().toBool(), false);
    EXPECT_TRUE(storedBeta().isValid());

    // The switch is offered where an updater would use it.
    FakeUpdater* updater = nullptr;
    auto signedUpdates = signedController(updater);
    UpdateSettingsView view(*signedUpdates);
    view.includeBetaVersions().click();
    EXPECT_TRUE(signedUpdates->includeBetaVersions());
    EXPECT_EQ(storedBeta().toBool(), true);
    // With betas included the allowed channels are just "beta"; with them off the set is empty.
    EXPECT_EQ(signedUpdates->allowedChannels(), QSet<QString>{QStringLiteral("beta")});

    // A new controller starts from the setting; the view follows the controller.
    EXPECT_TRUE(UpdateController().includeBetaVersions());
    signedUpdates->setIncludeBetaVersions(false);
    EXPECT_FALSE(view.includeBetaVersions().isChecked());
}

TEST_F(UpdateTest, TheBetaNoteShowsForAPreReleaseWhileBetaVersionsAreOff) {
    struct Case {
        const char* version;
        bool beta;
    };
    // Versions with a leading 0 count as the beta phase; "1.0", "10.2" and an empty version do
    // not.
    for (const Case c :
         {Case{"0.9", true}, Case{"0.1.0", true}, Case{"1.0", false}, Case{"10.2", false}, Case{"", false}}) {
        SCOPED_TRACE(c.version);
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        EXPECT_EQ(UpdateController::isBetaPhase(), c.beta);
        FakeUpdater* updater = nullptr;
        auto updates = signedController(updater);
        updates->setIncludeBetaVersions(false);
        UpdateSettingsView view(*updates);
        // isVisibleTo is used because the view is never shown, so plain isVisible would always be
        // false.
        EXPECT_EQ(view.betaNote().isVisibleTo(&view), c.beta);
        // Turning betas on hides the note; turning them off again brings it back only in a beta
        // phase.
        view.includeBetaVersions().click();
        EXPECT_FALSE(view.betaNote().isVisibleTo(&view));
        view.includeBetaVersions().click();
        EXPECT_EQ(view.betaNote().isVisibleTo(&view), c.beta);
    }
}

TEST_F(UpdateTest, WithAnUpdaterTheTabLoadsItsSwitchesAndChecksWhenItMay) {
    FakeUpdater* updater = nullptr;
    auto updates = signedController(updater);
    ASSERT_NE(updater, nullptr);
    EXPECT_TRUE(updates->canCheckForUpdates());
    // A last check date makes the label show something other than "Never".
    updater->lastCheck = QDateTime(QDate(2024, 3, 9), QTime(14, 30));

    UpdateSettingsView view(*updates);
    // Off until shown, then the updater's.
    EXPECT_FALSE(view.checksAutomatically().isChecked());
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.checksAutomatically().isChecked());
    EXPECT_TRUE(view.downloadsAutomatically().isChecked());
    EXPECT_NE(view.lastChecked().text(), QStringLiteral("Never"));
    EXPECT_FALSE(view.notUpdating().isVisible());

    // Turning automatic checks off disables the download switch and leaves its value.
    view.checksAutomatically().click();
    EXPECT_FALSE(updater->checks);
    EXPECT_FALSE(view.downloadsAutomatically().isEnabled());
    EXPECT_TRUE(view.downloadsAutomatically().isChecked());
    EXPECT_TRUE(updater->downloads);

    // The button follows the updater's signal both ways.
    updater->setCanCheck(false);
    EXPECT_FALSE(view.checkNow().isEnabled());
    updater->setCanCheck(true);
    EXPECT_TRUE(view.checkNow().isEnabled());
    view.checkNow().click();
    EXPECT_EQ(updater->checksStarted, 1);
    // The controller's own checkForUpdates reaches the same updater.
    updates->checkForUpdates();
    EXPECT_EQ(updater->checksStarted, 2);
    // SetUp removed the beta setting, so betas are off and no channel is allowed.
    EXPECT_EQ(updates->allowedChannels(), QSet<QString>());
}
