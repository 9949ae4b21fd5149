/*
 * Owns the optional updater and copies its readiness into canCheckForUpdates_, signalling only
 * real changes. The beta setting is read once at construction and written back on every
 * assignment. allowedChannels turns that setting into the channel set the updater asks its
 * delegate for.
 */
#include "Updates/UpdateController.h"

#include "Support/AppSettings.h"

#include <QCoreApplication>

namespace texelforge {

// Passes an empty key and no factory, so the early return leaves updater_ null and
// canCheckForUpdates_ false.
UpdateController::UpdateController(QObject* parent) : UpdateController(QString(), nullptr, parent) {}

UpdateController::UpdateController(const QString& signingKey, UpdaterFactory factory, QObject* parent)
    : QObject(parent), includeBetaVersions_(AppSettings::includeBetaVersions()) {
    // Without a key updates could not be verified: the application runs without them.
    if (signingKey.isEmpty() || !factory) return;
    updater_ = factory(signingKey, *this);
    if (!updater_) return;
    // The signal carries no value, so the lambda reads the flag again from the updater;
    // setCanCheckForUpdates drops repeats.
    connect(updater_.get(), &Updater::canCheckForUpdatesChanged, this,
            [this] { setCanCheckForUpdates(updater_->canCheckForUpdates()); });
    // Read once now, because the updater may already be able to check before it signals any
    // change.
    setCanCheckForUpdates(updater_->canCheckForUpdates());
}

UpdateController::~UpdateController() = default;

void UpdateController::setIncludeBetaVersions(bool include) {
    // Compared before assigning so the signal fires only on a real change, while the store write
    // runs every time.
    const bool changed = include != includeBetaVersions_;
    includeBetaVersions_ = include;
    AppSettings::store().setValue(AppSettings::Keys::includeBetaVersions, include);
    if (changed) emit includeBetaVersionsChanged(include);
}

QSet<QString> UpdateController::allowedChannels() const {
    if (includeBetaVersions_) return {QStringLiteral("beta")};
    return {};
}

void UpdateController::checkForUpdates() {
    if (updater_) updater_->checkForUpdates();
}

bool UpdateController::isBetaPhase() {
    return QCoreApplication::applicationVersion().startsWith(QLatin1String("0."));
}

void UpdateController::setCanCheckForUpdates(bool canCheck) {
    if (canCheck == canCheckForUpdates_) return;
    canCheckForUpdates_ = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

} // namespace texelforge
