#pragma once
// Shared helpers of the application's tests: temporary folders, files, settings stores of their own, and
// pictures of what windows show, in the build folder's screenshots.

#include "Style/Theme.h"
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
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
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
    palette.setColor(QPalette::AlternateBase, QColor(36, 36, 36));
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

// A qt6ct colour scheme from its colour file's active colours, one for each role in QPalette's order,
// WindowText to PlaceholderText; the disabled texts grey, as its files give them.
inline QPalette qt6ctScheme(const std::array<const char*, 21>& active) {
    QPalette palette;
    for (int role = 0; role < static_cast<int>(active.size()); ++role) {
        const auto colourRole = static_cast<QPalette::ColorRole>(role);
        const QColor colour = QColor::fromString(QLatin1String(active[static_cast<std::size_t>(role)]));
        palette.setColor(QPalette::Active, colourRole, colour);
        palette.setColor(QPalette::Inactive, colourRole, colour);
        const bool text = colourRole == QPalette::WindowText || colourRole == QPalette::Text ||
                          colourRole == QPalette::ButtonText || colourRole == QPalette::HighlightedText;
        palette.setColor(QPalette::Disabled, colourRole, text ? QColor(0x80, 0x80, 0x80) : colour);
    }
    return palette;
}

// qt6ct's "darker" colour scheme: its selection colour is a dark blue, its link a middle one.
inline QPalette darkerSchemePalette() {
    return qt6ctScheme({"#ffffff", "#424245", "#979797", "#5e5c5b", "#302f2e", "#4a4947", "#ffffff",
                        "#ffffff", "#ffffff", "#3d3d3d", "#222020", "#e7e4e0", "#12608a", "#f9f9f9",
                        "#0986d3", "#a70b06", "#5c5b5a", "#ffffff", "#3f3f36", "#ffffff", "#80ffffff"});
}

// qt6ct's "waves": a night blue window, its selection colour a dark grey.
inline QPalette wavesSchemePalette() {
    return qt6ctScheme({"#b0b0b0", "#010b2c", "#979797", "#5e5c5b", "#302f2e", "#4a4947", "#b0b0b0",
                        "#b0b0b0", "#b0b0b0", "#010b2c", "#010b2c", "#b0b0b0", "#302f2e", "#b0b0b0",
                        "#0986d3", "#a70b06", "#5c5b5a", "#ffffff", "#0a0a0a", "#ffffff", "#80b0b0b0"});
}

// qt6ct's "dusk": everything a middle grey, where little stands out either way.
inline QPalette duskSchemePalette() {
    return qt6ctScheme({"#000000", "#7f7f7f", "#ffffff", "#cbc7c4", "#7f7f7f", "#b8b5b2", "#000000",
                        "#ffffff", "#000000", "#7f7f7f", "#7f7f7f", "#707070", "#308cc6", "#ffffff",
                        "#0000ff", "#ff00ff", "#7f7f7f", "#000000", "#7f7f7f", "#000000", "#80000000"});
}

// The colour most of `pixels` of `image` have: the background they lie on.
inline QColor mostCommonColour(const QImage& image, const std::vector<QPoint>& pixels) {
    std::map<QRgb, int> counts;
    for (const QPoint& pixel : pixels)
        if (image.rect().contains(pixel)) ++counts[image.pixel(pixel)];
    if (counts.empty()) return {};
    return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
}

// The strongest contrast of a pixel inside `area` against the colour most of the area has, its background.
inline double strongestContrast(const QImage& image, const QRect& area) {
    std::vector<QPoint> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            pixels.emplace_back(x, y);
    const QColor background = mostCommonColour(image, pixels);
    double strongest = 1;
    for (const QPoint& pixel : pixels)
        strongest = std::max(strongest, Theme::contrast(image.pixelColor(pixel), background));
    return strongest;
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
