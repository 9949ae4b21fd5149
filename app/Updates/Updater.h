#pragma once
// What the application needs of a software updater: a flag telling whether a check can start now (with a
// signal when it changes), the automatic-check and automatic-download switches, the date of the last check,
// a check on demand, and a delegate it asks which update channels it may offer. No updater ships in this
// build; the update controller starts one only when the build carries an update-signing key. Main thread
// only; throws nothing.

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace texelforge {

class Updater : public QObject {
    Q_OBJECT

public:
    // Answers the updater's questions.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The names of the channels besides the default one whose versions may be offered.
        virtual QSet<QString> allowedChannels() const = 0;
    };

    using QObject::QObject;

    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
    // Starts a check; whatever follows is the updater's own business and its own windows.
    virtual void checkForUpdates() = 0;

signals:
    void canCheckForUpdatesChanged();
};

} // namespace texelforge
