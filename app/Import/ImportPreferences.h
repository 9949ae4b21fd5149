#pragma once
// The user's default import settings, which every new import starts from: the JSON of ImportOptions kept as
// bytes under "defaultImportOptions" in the application's settings. Nothing stored, or something that does
// not decode, reads as the defaults (absent keys of an older version take theirs); nothing is written back.
// Any thread. Throws nothing.

#include "Support/SettingsStore.h"

#include "RADIdu/Imaging/ImportOptions.h"

#include <QString>

namespace texelforge {

namespace ImportPreferences {

inline const QString key = QStringLiteral("defaultImportOptions");

// In AppSettings::store().
radidu::ImportOptions options();
void setOptions(const radidu::ImportOptions& options);

radidu::ImportOptions options(const SettingsStore& store);
// A dithering strength that is no finite number can't be written as JSON: the key is removed instead, so
// that the next read gives the defaults.
void setOptions(SettingsStore& store, const radidu::ImportOptions& options);

} // namespace ImportPreferences

} // namespace texelforge
