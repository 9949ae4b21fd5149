#pragma once
// The one owner of the software updater: it starts it when the build carries an update-signing key, tells
// whether a check can start now, and chooses the update channels from the "includeBetaVersions" setting.
// This build carries no key, so for the whole run there is no updater, no check can start, and the
// Updates tab and the menu say so by being disabled. Main thread only; throws nothing.

#include "Updates/Updater.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace texelforge {

class UpdateController : public QObject, public Updater::Delegate {
    Q_OBJECT

public:
    // Makes the updater for a signing key, started at once, with the controller as its delegate.
    using UpdaterFactory = std::function<std::unique_ptr<Updater>(const QString& signingKey, Delegate&)>;

    // The program's: this build's signing key, which is none, and no updater to make.
    explicit UpdateController(QObject* parent = nullptr);
    // Starts an updater made by `factory` when `signingKey` is not empty and there is a factory.
    UpdateController(const QString& signingKey, UpdaterFactory factory, QObject* parent = nullptr);
    ~UpdateController() override;

    // The running updater; null without one.
    Updater* updater() const { return updater_.get(); }

    // Whether a check for updates can start now: false for as long as there is no updater.
    bool canCheckForUpdates() const { return canCheckForUpdates_; }

    // Starts from "includeBetaVersions" (false when absent). Every assignment, also one that changes
    // nothing, writes the setting.
    bool includeBetaVersions() const { return includeBetaVersions_; }
    void setIncludeBetaVersions(bool include);

    // {"beta"} while beta versions are included, else none.
    QSet<QString> allowedChannels() const override;

    // Asks the updater to check now; nothing without one.
    void checkForUpdates();

    // Whether the application's version is a pre-release one: it begins with "0.".
    static bool isBetaPhase();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void includeBetaVersionsChanged(bool include);

private:
    void setCanCheckForUpdates(bool canCheck);

    std::unique_ptr<Updater> updater_;
    bool canCheckForUpdates_ = false;
    bool includeBetaVersions_ = false;
};

} // namespace texelforge
