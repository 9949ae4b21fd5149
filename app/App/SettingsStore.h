#pragma once
// A settings store over QSettings that tells its listeners which key changed. Defaults are never written
// into it: each reader applies its own while a key is absent. Safe from any thread; `valueChanged` is
// delivered on the listener's thread. Throws nothing.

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

    void sync();
    // Where the settings live on disk.
    QString fileName() const;

signals:
    void valueChanged(const QString& key);

private:
    mutable std::mutex lock_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace texelforge
