#pragma once
// Small textures, lumps, directories and canvases made in code for the tile, thumbnail, sheet and card
// tests.

#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/TextureDirectory.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tilefixtures {

inline std::shared_ptr<const radidu::GameProfile> profile(const std::string& id) {
    return radidu::GameProfileRegistry::standard().profile(id);
}

// Levels side, side / 2, … each filled with `index`.
inline radidu::MipTexture texture(std::int64_t width, std::int64_t height, std::uint8_t index = 0,
                                  int levels = 4, std::optional<radidu::Palette> palette = std::nullopt) {
    std::vector<radidu::IndexedImage> mips;
    for (int level = 0; level < levels; ++level) {
        const std::int64_t w = std::max<std::int64_t>(width >> level, 1);
        const std::int64_t h = std::max<std::int64_t>(height >> level, 1);
        mips.emplace_back(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), index));
    }
    return radidu::MipTexture(std::move(mips), std::move(palette));
}

// Every colour the same: whichever index a texture uses, it shows this colour.
inline radidu::Palette filledPalette(radidu::RGB8 color) {
    radidu::Palette::Colors colors;
    colors.fill(color);
    return radidu::Palette(colors);
}

// A Half-Life texture of one colour.
inline radidu::Lump colouredLump(const std::string& name, std::int64_t width, std::int64_t height,
                                 radidu::RGB8 color) {
    return radidu::Lump(name, texture(width, height, 0, 4, filledPalette(color)));
}

inline radidu::Lump lump(const std::string& name, std::int64_t width, std::int64_t height) {
    return radidu::Lump(name, texture(width, height));
}

inline radidu::Lump opaqueLump(const std::string& name) {
    return radidu::Lump(radidu::UUID(), name,
                        radidu::LumpPayload::opaque(0x40, std::vector<std::uint8_t>(16, 1)));
}

inline radidu::TextureDirectory directory(const std::vector<radidu::Lump>& lumps, const std::string& formatID,
                                          const std::string& gameID) {
    radidu::TextureDirectory result{{}, formatID, gameID};
    for (const auto& item : lumps)
        result.entries.emplace_back(item, 100);
    return result;
}

// A clear canvas of size × size points at `scale` device pixels per point.
inline QImage canvas(int width, int height, qreal scale = 1) {
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

inline QColor rgb(const radidu::RGB8& color) {
    return QColor(color.r, color.g, color.b);
}

// Whether two colours are within `tolerance` on every channel, alpha included.
inline ::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2) {
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance &&
        std::abs(actual.alpha() - expected.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.name(QColor::HexArgb).toStdString()
                                         << ", not " << expected.name(QColor::HexArgb).toStdString();
}

// The pixel colour at a point of a canvas (points, not device pixels).
inline QColor at(const QImage& image, qreal x, qreal y) {
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

} // namespace tilefixtures
