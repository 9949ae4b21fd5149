#pragma once
// A settings store over QSettings that tells its listeners which key changed. Defaults are never written
// into it: each reader applies its own while a key is absent. Safe from any thread; `valueChanged` is
// delivered on the listener's thread. The QSettings is the store's child and moves with it, so that its
// delayed writes run on the store's thread; sync() writes at once. Throws nothing.

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

namespace texelforge {

class SettingsStore : public QObject {
    Q_OBJECT

public:
    // Takes the settings over as a child; they must live on the calling thread.
    explicit SettingsStore(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~SettingsStore() override;

    // The stored value, or an invalid QVariant when the key is absent.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    // Emits `valueChanged` when the stored value differs from the old one.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Typed reads that fall back to the caller's default when the key is absent or holds no such value.
    bool boolValue(const QString& key, bool fallback) const;
    double doubleValue(const QString& key, double fallback) const;
    QString stringValue(const QString& key, const QString& fallback) const;

    // Writes what changed to disk now, from any thread.
    void sync();
    // Where the settings live on disk.
    QString fileName() const;

signals:
    void valueChanged(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mutable std::mutex lock_;
    QSettings* settings_;
};

} // namespace texelforge
