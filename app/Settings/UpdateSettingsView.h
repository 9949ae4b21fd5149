#pragma once
// The Updates tab of the settings window: the automatic check and download switches, the beta switch with
// its notes, and when the last check was, with Check Now. Without an updater (this build has none) the
// automatic switches stay off and disabled, a note says that this copy does not update itself, "Last
// checked:" says "Never" and Check Now is disabled. Main thread only; throws nothing.

#include <QWidget>

class QLabel;
class QPushButton;

namespace texelforge {

class SettingToggle;
class UpdateController;

class UpdateSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit UpdateSettingsView(UpdateController& updates, QWidget* parent = nullptr);

    SettingToggle& checksAutomatically() const { return *checksAutomatically_; }
    SettingToggle& downloadsAutomatically() const { return *downloadsAutomatically_; }
    SettingToggle& includeBetaVersions() const { return *includeBetaVersions_; }
    // Shown only while the version is a pre-release one and beta versions are not included.
    QLabel& betaNote() const { return *betaNote_; }
    QLabel& betaCaption() const { return *betaCaption_; }
    // Shown only without an updater: this copy does not update itself.
    QLabel& notUpdating() const { return *notUpdating_; }
    QLabel& lastChecked() const { return *lastChecked_; }
    QPushButton& checkNow() const { return *checkNow_; }

    // "Never", or the date in the locale's short form.
    static QString lastCheckedText(const UpdateController& updates);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Takes the updater's switches and last-check date, as each showing of the tab does.
    void load();
    void updateEnabling();
    void updateBetaNote();

    UpdateController& updates_;
    SettingToggle* checksAutomatically_;
    SettingToggle* downloadsAutomatically_;
    SettingToggle* includeBetaVersions_;
    QLabel* betaNote_;
    QLabel* betaCaption_;
    QLabel* notUpdating_;
    QLabel* lastChecked_;
    QPushButton* checkNow_;
};

} // namespace texelforge
