#pragma once
// Pictures written in code and waiting for the import's asynchronous work, for the import tests.

#include "Import/ImportSession.h"
#include "Import/ImportSource.h"
#include "Support/WorkQueues.h"
#include "TestSupport.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace texelforge::test {

// A picture of one colour with the given alpha, a little noise so that conversion has work to do.
inline QImage picture(int width, int height, QColor color = QColor(120, 80, 40), int alpha = 255) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int shade = (x * 7 + y * 13) % 32;
            image.setPixelColor(
                x, y, QColor(std::min(255, color.red() + shade), color.green(), color.blue(), alpha));
        }
    }
    return image;
}

inline std::filesystem::path writePicture(const std::filesystem::path& path,
                                          const QImage& image = picture(16, 16)) {
    std::filesystem::create_directories(path.parent_path());
    image.save(QString::fromStdString(path.string()));
    return path;
}

// A PNG that declares width × height grey pixels and holds none of them: enough for its size to be read,
// and the size is all a picture far too large to decode needs.
inline QByteArray declaredOnlyPNG(std::uint32_t width, std::uint32_t height) {
    const auto crc32 = [](const QByteArray& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= static_cast<std::uint8_t>(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return ~crc;
    };
    const auto put32 = [](QByteArray& to, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            to.append(static_cast<char>(value >> shift & 0xFF));
    };
    QByteArray header("IHDR");
    put32(header, width);
    put32(header, height);
    header.append("\x08\0\0\0\0", 5); // 8-bit grey
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    put32(png, 13);
    png.append(header);
    put32(png, crc32(header));
    // Readers look for the first pixel data before they answer the size: an empty zlib stream.
    const QByteArray data = QByteArray("IDAT") + QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    put32(png, 8);
    png.append(data);
    put32(png, crc32(data));
    put32(png, 0);
    png.append("IEND");
    put32(png, crc32("IEND"));
    return png;
}

// Processes events until the future has finished; false after 20 s.
template <typename T> bool waitFor(const QFuture<T>& future) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
}

// Lets every background piece end and hands its result back.
inline void settle() {
    for (int round = 0; round < 10; ++round) {
        WorkQueues::userInitiated().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

inline radidu::GameProfileRegistry::ProfilePointer game(const std::string& id) {
    return radidu::GameProfileRegistry::standard().profile(id);
}

inline std::shared_ptr<ImportSession> session(const std::string& gameID = "quake",
                                              std::unordered_set<std::string> existing = {},
                                              ImportSession::Purpose purpose = ImportSession::Purpose::add(),
                                              radidu::ImportOptions defaults = {},
                                              std::optional<std::filesystem::path> folder = std::nullopt) {
    return std::make_shared<ImportSession>(purpose, game(gameID), std::move(existing), defaults,
                                           std::move(folder));
}

inline std::vector<std::string> itemNames(const ImportSession& session) {
    std::vector<std::string> names;
    for (const auto& item : session.items())
        names.push_back(item.name);
    return names;
}

} // namespace texelforge::test
