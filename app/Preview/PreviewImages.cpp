/*
 * Turns textures into the images the preview shows: stills for a set of lumps, a background tiled
 * from a wall texture, one frame of a warped liquid, and the two layers of a scrolling sky. Each
 * gives nothing, or skips a lump, where a texture has no mip levels or a conversion fails. Mip
 * levels asked for beyond the last one are held at the last.
 */
#include "Preview/PreviewImages.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <algorithm>
#include <climits>
#include <set>

namespace texelforge::PreviewImages {

using radidu::IndexedImage;
using radidu::MipTexture;
using texelforgekit::ImageBridge;

namespace {

// Clamps the level into 0..last in 64 bits, so a negative or too large level still picks a mip; a
// texture without mips must not reach it, and background checks that first.
const IndexedImage& levelOf(const MipTexture& texture, int level) {
    const auto last = static_cast<std::int64_t>(texture.mips.size()) - 1;
    return texture.mips[static_cast<std::size_t>(std::clamp<std::int64_t>(level, 0, last))];
}

} // namespace

Images stills(const std::vector<radidu::Lump>& lumps, const texelforgekit::TextureRendering& rendering, int level,
              bool offset, std::optional<double> darkened) {
    Images images;
    for (const auto& lump : lumps) {
        const MipTexture* texture = lump.mipTexture();
        if (!texture || texture->mips.empty()) continue;
        const auto kind = rendering.profile().classify(lump.facts());
        // Clamps only from above: level 5 on a 4-mip texture renders mip 3.
        const int held = std::min(level, static_cast<int>(texture->mips.size()) - 1);
        auto image = offset ? rendering.offsetImage(*texture, kind, held, darkened)
                            : rendering.image(*texture, kind, held, darkened);
        // Keyed by lump id, so a later lump with the same id replaces the earlier image.
        if (image) images.insert_or_assign(lump.id(), std::move(*image));
    }
    return images;
}

std::optional<QImage> background(const MipTexture& wall, radidu::SurfaceKind kind,
                                 const texelforgekit::TextureRendering& rendering, int level, const MipTexture& shown,
                                 std::array<std::int64_t, 2> tiles,
                                 const std::optional<std::array<std::int64_t, 2>>& walls) {
    // Both textures need mips: the wall is rendered, and without wall counts the shown texture's
    // size sets the tiled area.
    if (wall.mips.empty() || shown.mips.empty()) return std::nullopt;
    const int wallLevel = std::min(level, static_cast<int>(wall.mips.size()) - 1);
    const auto image = rendering.image(wall, kind, wallLevel, std::nullopt);
    if (!image) return std::nullopt;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // With wall counts the area holds that many copies of the wall image; otherwise it is the
    // shown texture's size at the level times the tile counts, so 64 × 64 with tiles {3, 2} gives
    // 192 × 128.
    if (walls) {
        width = image->width() * (*walls)[0];
        height = image->height() * (*walls)[1];
    } else {
        const IndexedImage& level0 = levelOf(shown, level);
        width = level0.width() * tiles[0];
        height = level0.height() * tiles[1];
    }
    return ImageBridge::tiled(*image, width, height);
}

std::optional<QImage> warpFrame(const IndexedImage& source, const radidu::Palette& palette,
                                const radidu::LiquidWarp& warp, double time, std::int64_t scale, std::int64_t tiles) {
    const auto size = radidu::LiquidWarp::warpedSize(source, scale, tiles);
    // A size past INT_MAX cannot back a QImage, so the frame ends here before anything is
    // allocated.
    if (!size || size->first > INT_MAX || size->second > INT_MAX) return std::nullopt;
    QImage frame(static_cast<int>(size->first), static_cast<int>(size->second), QImage::Format_RGB32);
    // A failed allocation leaves a null image.
    if (frame.isNull()) return std::nullopt;
    // Warped and coloured in one pass, straight into the image's rows.
    std::array<std::uint32_t, radidu::Palette::colorCount> colors{};
    const auto read = palette.colors();
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = qRgb(read[i].r, read[i].g, read[i].b);
    static_assert(sizeof(QRgb) == sizeof(std::uint32_t));
    if (!warp.warp(source, time, scale, tiles, colors, reinterpret_cast<std::uint32_t*>(frame.bits()),
                   frame.bytesPerLine() / 4))
        return std::nullopt;
    frame.setColorSpace(ImageBridge::colorSpace());
    return frame;
}

std::optional<SkyLayerImages> skyLayers(const IndexedImage& source, const radidu::Palette& palette,
                                        const radidu::SkyScroll& scroll, bool offset) {
    auto layers = radidu::SkyScroll::layers(source);
    // Both layers are shifted by the same half, so they stay aligned with each other.
    if (offset) {
        layers.front = layers.front.offsetByHalf();
        layers.back = layers.back.offsetByHalf();
    }
    // Only the front layer gets a see-through index, so the back layer shows through it; the back
    // gets an empty set.
    auto front = ImageBridge::qImage(palette.rgba(layers.front, std::set<std::uint8_t>{scroll.frontTransparentIndex}));
    auto back = ImageBridge::qImage(palette.rgba(layers.back, std::set<std::uint8_t>{}));
    if (!front || !back) return std::nullopt;
    return SkyLayerImages{std::move(*front), std::move(*back), {}};
}

} // namespace texelforge::PreviewImages
