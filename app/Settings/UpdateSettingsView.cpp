/*
 * Builds the Updates tab over an UpdateController whose updater may be absent. The check and
 * download switches mirror the updater's own settings. load() reads them each time the tab is
 * shown, and their handlers write them back. The beta switch mirrors the controller and follows
 * its change signal. updateEnabling() keeps the controls and the beta caption in step with three
 * things: whether there is an updater, whether checking is on, and whether a check can start now.
 * updateBetaNote() shows its warning only when there is an updater, it is a beta phase, and beta
 * versions are excluded.
 */
#include "Settings/UpdateSettingsView.h"

#include "Updates/UpdateController.h"
#include "Views/SettingToggle.h"
#include "Views/SettingsForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace texelforge {

UpdateSettingsView::UpdateSettingsView(UpdateController& updates, QWidget* parent)
    : QWidget(parent), updates_(updates) {
    auto* form = new SettingsForm(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    QFormLayout* automatic = form->addSection();
    //: Updates settings, in a build that cannot update itself
    notUpdating_ =
        SettingsForm::makeCaption(tr("This copy of Texelforge does not update itself. New versions "
                                     "come from where you got this one."),
                                  this);
    notUpdating_->setObjectName(QStringLiteral("notUpdating"));
    // Shown only when there is no updater.
    notUpdating_->setVisible(!updates_.updater());
    automatic->addRow(notUpdating_);
    //: Updates settings
    checksAutomatically_ = new SettingToggle(tr("Check for updates automatically"), this);
    checksAutomatically_->setObjectName(QStringLiteral("checksAutomatically"));
    //: Updates settings
    downloadsAutomatically_ = new SettingToggle(tr("Download and install updates automatically"), this);
    downloadsAutomatically_->setObjectName(QStringLiteral("downloadsAutomatically"));
    automatic->addRow(checksAutomatically_);
    automatic->addRow(downloadsAutomatically_);

    QFormLayout* beta = form->addSection();
    //: Updates settings
    includeBetaVersions_ = new SettingToggle(tr("Include beta versions"), this);
    includeBetaVersions_->setObjectName(QStringLiteral("includeBetaVersions"));
    // Set before the handler below is connected, so this does not call setIncludeBetaVersions().
    includeBetaVersions_->setChecked(updates_.includeBetaVersions());
    beta->addRow(includeBetaVersions_);
    betaCaption_ = SettingsForm::makeCaption(
        tr("Get pre-release versions to test new features early. You’ll also get all official releases."),
        this);
    beta->addRow(betaCaption_);
    betaNote_ = SettingsForm::makeWarningCaption(
        tr("Texelforge is still in beta, so all new versions are beta versions. Turn this on to get them."),
        this);
    betaNote_->setObjectName(QStringLiteral("betaNote"));
    beta->addRow(betaNote_);

    QFormLayout* checks =
        form->addSection({}, tr("Texelforge only goes online to check for and download updates."));
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    //: Updates settings: followed by the date of the last check, or "Never"
    auto* lastCheckedLabel = new QLabel(tr("Last checked:"), row);
    lastChecked_ = new QLabel(row);
    lastChecked_->setObjectName(QStringLiteral("lastChecked"));
    // Ties the label to the date it names.
    lastCheckedLabel->setBuddy(lastChecked_);
    //: Updates settings: button
    checkNow_ = new QPushButton(tr("Check Now"), row);
    checkNow_->setObjectName(QStringLiteral("checkNow"));
    rowLayout->addWidget(lastCheckedLabel, 0, Qt::AlignVCenter);
    rowLayout->addWidget(lastChecked_, 0, Qt::AlignVCenter);
    rowLayout->addStretch(1);
    rowLayout->addWidget(checkNow_, 0, Qt::AlignVCenter);
    checks->addRow(row);

    // The switches start off; showing the tab loads them from the updater.
    connect(checksAutomatically_, &QCheckBox::toggled, this, [this](bool on) {
        if (Updater* updater = updates_.updater()) updater->setAutomaticallyChecksForUpdates(on);
        // Downloading is enabled only while automatic checking is on, so it is re-evaluated
        // whenever checking changes.
        updateEnabling();
    });
    connect(downloadsAutomatically_, &QCheckBox::toggled, this, [this](bool on) {
        if (Updater* updater = updates_.updater()) updater->setAutomaticallyDownloadsUpdates(on);
    });
    connect(includeBetaVersions_, &QCheckBox::toggled, this,
            [this](bool on) { updates_.setIncludeBetaVersions(on); });
    connect(&updates_, &UpdateController::includeBetaVersionsChanged, this, [this](bool include) {
        // Blocked so that the controller's own change is not sent back to it.
        const QSignalBlocker quiet(includeBetaVersions_);
        includeBetaVersions_->setChecked(include);
        updateBetaNote();
    });
    connect(checkNow_, &QPushButton::clicked, this, [this] { updates_.checkForUpdates(); });
    // Check Now follows the controller's own answer to whether a check can start now, not just
    // whether there is an updater.
    connect(&updates_, &UpdateController::canCheckForUpdatesChanged, this,
            &UpdateSettingsView::updateEnabling);

    // The date as of construction; load() refreshes it on every show.
    lastChecked_->setText(lastCheckedText(updates_));
    updateEnabling();
    updateBetaNote();
}

QString UpdateSettingsView::lastCheckedText(const UpdateController& updates) {
    const Updater* updater = updates.updater();
    const auto date = updater ? updater->lastUpdateCheckDate() : std::nullopt;
    //: Updates settings: no check for updates has been made
    if (!date || !date->isValid()) return tr("Never");
    // Converted to local time and written in the user's locale's short format.
    return QLocale().toString(date->toLocalTime(), QLocale::ShortFormat);
}

void UpdateSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reloading on every show picks up changes made to the updater while the tab was hidden.
    load();
}

void UpdateSettingsView::load() {
    Updater* updater = updates_.updater();
    // Writing the same values back through the handlers leaves the updater as it was.
    checksAutomatically_->setChecked(updater && updater->automaticallyChecksForUpdates());
    downloadsAutomatically_->setChecked(updater && updater->automaticallyDownloadsUpdates());
    lastChecked_->setText(lastCheckedText(updates_));
    updateEnabling();
}

void UpdateSettingsView::updateEnabling() {
    // Without an updater the switches would change nothing: they say so by being disabled.
    const bool hasUpdater = updates_.updater() != nullptr;
    checksAutomatically_->setEnabled(hasUpdater);
    includeBetaVersions_->setEnabled(hasUpdater);
    // Nor does the tab invite a change that would do nothing.
    betaCaption_->setVisible(hasUpdater);
    // With an updater but checking off, the download switch is disabled and keeps its state.
    downloadsAutomatically_->setEnabled(hasUpdater && checksAutomatically_->isChecked());
    checkNow_->setEnabled(updates_.canCheckForUpdates());
}

void UpdateSettingsView::updateBetaNote() {
    // The note invites turning beta on, so it is hidden once beta is included or when nothing
    // could act on it.
    betaNote_->setVisible(updates_.updater() && UpdateController::isBetaPhase() &&
                          !updates_.includeBetaVersions());
}

} // namespace texelforge
