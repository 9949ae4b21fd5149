/*
 * The default import options are read from and written to a settings store as the bytes of their
 * JSON; the forms without a store use the application's.
 */
#include "Import/ImportPreferences.h"

#include "Support/AppSettings.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QVariant>

#include <cmath>

namespace texelforge::ImportPreferences {

radidu::ImportOptions options() {
    return options(AppSettings::store());
}

void setOptions(const radidu::ImportOptions& options) {
    setOptions(AppSettings::store(), options);
}

radidu::ImportOptions options(const SettingsStore& store) {
    const QVariant stored = store.value(key);
    if (!stored.isValid()) return {};
    const QByteArray bytes = stored.toByteArray();
    // Parsed without exceptions: malformed bytes give a discarded value, which returns the
    // defaults.
    const auto json = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded()) return {};
    try {
        // Any nlohmann exception out of decoding also gives the defaults.
        return radidu::ImportOptions::decoded(json);
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

void setOptions(SettingsStore& store, const radidu::ImportOptions& options) {
    // nlohmann writes NaN and the infinities as null, which would read back as the default strength.
    if (!std::isfinite(options.ditherStrength)) {
        store.remove(key);
        return;
    }
    // Stored as the bytes of the compact JSON text, which options(store) parses back.
    store.setValue(key, QByteArray::fromStdString(options.encoded().dump()));
}

} // namespace texelforge::ImportPreferences
