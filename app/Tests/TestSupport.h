#pragma once
// Shared helpers of the application's tests: temporary folders, files, settings stores of their own, and
// pictures of what windows show, in the build folder's screenshots.

#include "Support/SettingsStore.h"
#include "TempFolder.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSettings>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <system_error>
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

// The bytes this process has read from files so far, all its threads together; -1 without /proc/self/io.
inline std::int64_t bytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// The names of what a folder holds, sorted.
inline std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The picture's bytes in the format.
inline QByteArray encoded(const QImage& image, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small PNG picture, as drags and the clipboard carry picture data: 4 × 4 red pixels.
inline QByteArray redPNG() {
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::red);
    return encoded(image);
}

// A store over an INI file of its own in `folder`.
inline std::unique_ptr<SettingsStore> makeStore(const std::filesystem::path& folder,
                                                const std::string& name = "settings.ini") {
    const auto file = QString::fromStdString((folder / name).string());
    return std::make_unique<SettingsStore>(std::make_unique<QSettings>(file, QSettings::IniFormat));
}

// The build folder's screenshots/ folder, made on first use: tests of what the views show save a picture of
// it there for people to look at.
// The style's own light palette, and a dark one as a dark desktop gives.
inline QPalette lightPalette() {
    return QApplication::style()->standardPalette();
}

inline QPalette darkPalette() {
    QPalette palette;
    const QColor window(45, 45, 45), base(30, 30, 30), text(235, 235, 235);
    for (const auto role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, window);
    palette.setColor(QPalette::Base, base);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::PlaceholderText, QColor(235, 235, 235, 128));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Fusion's dark colours, as Qt programs commonly set them for a dark appearance.
inline QPalette fusionDarkPalette() {
    QPalette palette;
    const QColor window(53, 53, 53), base(42, 42, 42), text(Qt::white);
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, window);
    palette.setColor(QPalette::Base, base);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        palette.setColor(role, text);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
    palette.setColor(QPalette::Link, QColor(42, 130, 218));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// qt6ct's "darker" colour scheme: its selection colour is a dark blue, its link a middle one.
inline QPalette darkerSchemePalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
    palette.setColor(QPalette::Button, QColor(0x42, 0x42, 0x45));
    palette.setColor(QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
    palette.setColor(QPalette::AlternateBase, QColor(0x5c, 0x5b, 0x5a));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
    palette.setColor(QPalette::Highlight, QColor(0x12, 0x60, 0x8a));
    palette.setColor(QPalette::Link, QColor(0x09, 0x86, 0xd3));
    return palette;
}

inline std::filesystem::path screenshotsFolder() {
    const auto folder = std::filesystem::path(TEXELFORGE_BUILD_FOLDER) / "screenshots";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// Saves `image` as screenshots/<name>.png; false when it cannot be written.
inline bool saveScreenshot(const QImage& image, const std::string& name) {
    return image.save(QString::fromStdString((screenshotsFolder() / (name + ".png")).string()), "PNG");
}

// Saves what the widget shows as screenshots/<name>.png; false when it cannot be written.
inline bool saveScreenshot(QWidget& widget, const QString& name) {
    return saveScreenshot(widget.grab().toImage(), name.toStdString());
}

} // namespace texelforge::test
