#pragma once
// The application's settings: the one store every window and per-file memory writes into (QSettings of
// organisation "texelforge", application "Texelforge"), the keys it knows, and their defaults, applied in
// code while a key is absent. Throws nothing.

#include "Support/SettingsStore.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QString>

namespace texelforge {

namespace AppSettings {

namespace Keys {
inline const QString defaultGame = QStringLiteral("defaultGame");
inline const QString thumbnailSize = QStringLiteral("thumbnailSize");
inline const QString groupAnimations = QStringLiteral("groupAnimations");
inline const QString browserLayout = QStringLiteral("browserLayout");
inline const QString includeBetaVersions = QStringLiteral("includeBetaVersions");
} // namespace Keys

// Made on first use, from any thread, and kept for the life of the process. What it holds is written to disk
// shortly after each change while an event loop runs, when the application is about to quit and when its
// last window closes.
SettingsStore& store();
// Writes the store to disk now: for programs that end without running an event loop.
void flush();

// The game new WADs are made for: the stored "defaultGame" when a profile has that id, else the standard
// registry's default profile.
radidu::GameProfileRegistry::ProfilePointer defaultGame();

// Points, 96 while unset.
double thumbnailSize();
bool groupAnimations();
// "grid" or "list"; "grid" while unset.
QString browserLayout();
bool includeBetaVersions();

} // namespace AppSettings

} // namespace texelforge
