#pragma once
// Shared helpers of the application's tests: temporary folders, files, and settings stores of their own.

#include "App/SettingsStore.h"
#include "TempFolder.h"

#include <QSettings>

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

// A sparse file of `size` bytes that starts with `head`: huge on paper, nothing on disk. False where the file
// system cannot make one.
inline bool writeSparseFile(const std::filesystem::path& path, const std::string& head, std::int64_t size) {
    std::error_code error;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        if (!out) return false;
    }
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size), error);
    return !error;
}

// A store over an INI file of its own in `folder`.
inline std::unique_ptr<SettingsStore> makeStore(const std::filesystem::path& folder,
                                                const std::string& name = "settings.ini") {
    const auto file = QString::fromStdString((folder / name).string());
    return std::make_unique<SettingsStore>(std::make_unique<QSettings>(file, QSettings::IniFormat));
}

} // namespace texelforge::test
