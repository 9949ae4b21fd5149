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

// One chunk of a PNG: its length, its type and data, and their checksum.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const auto put32 = [](QByteArray& to, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            to.append(static_cast<char>(value >> shift & 0xFF));
    };
    const QByteArray checked = type + data;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : checked) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    QByteArray chunk;
    put32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(checked);
    put32(chunk, ~crc);
    return chunk;
}

// A PNG that declares width × height grey pixels (or of the given PNG depth and colour type) and holds
// none of them: enough for its size to be read, and the size is all a picture far too large to decode needs.
inline QByteArray declaredOnlyPNG(std::uint32_t width, std::uint32_t height, char depth = 8,
                                  char colorType = 0) {
    QByteArray header;
    for (const std::uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(static_cast<char>(side >> shift & 0xFF));
    header.append(depth);
    header.append(colorType);
    header.append("\0\0\0", 3);
    // Readers look for the first pixel data before they answer the size: an empty zlib stream.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

// The PNG with an ICC colour profile (an iCCP chunk) right after its header chunk.
inline QByteArray withProfile(const QByteArray& png, const QByteArray& profile) {
    constexpr qsizetype afterHeader = 8 + 25;
    // qCompress's zlib stream follows four bytes of its own.
    const QByteArray chunk = pngChunk("iCCP", QByteArray("icc\0\0", 5) + qCompress(profile).mid(4));
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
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
