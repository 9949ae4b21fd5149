#pragma once
// Shared helpers of the application's tests: temporary folders, files, settings stores of their own, and
// pictures of what windows show.

#include "App/SettingsStore.h"
#include "TempFolder.h"

#include <QDir>
#include <QPixmap>
#include <QSettings>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace texelforge::test {

// Temporary folders, files and pattern bytes are the core tests' own.
using radidu::testing::patternBytes;
using radidu::testing::readFile;
using radidu::testing::TempFolder;
using radidu::testing::writeFile;

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A store over an INI file of its own in `folder`.
inline std::unique_ptr<SettingsStore> makeStore(const std::filesystem::path& folder,
                                                const std::string& name = "settings.ini") {
    const auto file = QString::fromStdString((folder / name).string());
    return std::make_unique<SettingsStore>(std::make_unique<QSettings>(file, QSettings::IniFormat));
}

// Saves what the widget shows as `name`.png in the build folder's screenshots/, for a person to look at.
// Returns whether it was written.
inline bool saveScreenshot(QWidget& widget, const QString& name) {
    const QDir folder(QStringLiteral(TEXELFORGE_BUILD_FOLDER "/screenshots"));
    if (!folder.mkpath(QStringLiteral("."))) return false;
    return widget.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace texelforge::test
