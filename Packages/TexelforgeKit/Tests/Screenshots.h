#pragma once
// Saves what a test drew as a PNG into the build folder's screenshots/, for people to look at.

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

namespace texelforgekit::testsupport {

inline void saveScreenshot(const QImage& image, const std::string& name) {
    const std::filesystem::path folder = TEXELFORGE_SCREENSHOTS;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    image.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG");
}

} // namespace texelforgekit::testsupport
