#include "Support/SettingsStore.h"

#include <QEvent>

namespace texelforge {

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(settings.release()) {
    // QSettings writes a little after each change, from an event on its own thread: a QSettings left on a
    // thread without an event loop would never write.
    settings_->setParent(this);
    settings_->installEventFilter(this);
}

bool SettingsStore::eventFilter(QObject* watched, QEvent* event) {
    // The delayed write takes the lock like every other use, since the store is used from any thread.
    if (watched == settings_ && event->type() == QEvent::UpdateRequest) {
        sync();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

SettingsStore::~SettingsStore() {
    std::lock_guard lock(lock_);
    settings_->sync();
}

QVariant SettingsStore::value(const QString& key) const {
    std::lock_guard lock(lock_);
    return settings_->value(key);
}

bool SettingsStore::contains(const QString& key) const {
    std::lock_guard lock(lock_);
    return settings_->contains(key);
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    bool changed;
    {
        std::lock_guard lock(lock_);
        // A value read back from the file is text (a list of one item too): it is the same value when it
        // reads as the new one's type. Writing it again would rewrite the file for nothing.
        QVariant old = settings_->value(key);
        changed = !old.isValid() || (old != value && !(old.convert(value.metaType()) && old == value));
        if (changed) settings_->setValue(key, value);
    }
    if (changed) emit valueChanged(key);
}

void SettingsStore::remove(const QString& key) {
    bool changed;
    {
        std::lock_guard lock(lock_);
        changed = settings_->contains(key);
        settings_->remove(key);
    }
    if (changed) emit valueChanged(key);
}

// Plain keys come back as text from the file after a restart, so the typed reads convert.
bool SettingsStore::boolValue(const QString& key, bool fallback) const {
    const QVariant stored = value(key);
    if (!stored.isValid()) return fallback;
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return fallback;
}

double SettingsStore::doubleValue(const QString& key, double fallback) const {
    const QVariant stored = value(key);
    if (!stored.isValid()) return fallback;
    bool ok = false;
    const double number = stored.toDouble(&ok);
    return ok ? number : fallback;
}

QString SettingsStore::stringValue(const QString& key, const QString& fallback) const {
    const QVariant stored = value(key);
    if (!stored.isValid() || !stored.canConvert<QString>()) return fallback;
    return stored.toString();
}

void SettingsStore::sync() {
    std::lock_guard lock(lock_);
    settings_->sync();
}

QString SettingsStore::fileName() const {
    std::lock_guard lock(lock_);
    return settings_->fileName();
}

} // namespace texelforge
