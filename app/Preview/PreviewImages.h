#pragma once
// The pixel work of the preview, done off the main thread on copies: the still images of a texture and
// its animation frames, the wall tiled under it, one warped frame of a liquid and the two layers of a sky.
// Pure functions, any thread; what cannot be drawn is simply absent. Throws nothing.

#include "Preview/SkyLayerImages.h"

#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Games/LiquidWarp.h"
#include "RADIdu/Games/SkyScroll.h"
#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/UUID.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace texelforge::PreviewImages {

using Images = std::unordered_map<radidu::UUID, QImage>;

// The brightness of every colour that does not glow, in the fullbright view.
constexpr double darkenedBrightness = 0.2;
// The warp's largest wanted side, in pixels.
constexpr std::int64_t warpMaxSide = 1024;

// Each mip texture among the lumps at the level (held to its levels), plain or shifted by half, darkened
// or not; a lump that gives no image has no entry.
Images stills(const std::vector<radidu::Lump>& lumps, const texelforgekit::TextureRendering& rendering, int level,
              bool offset, std::optional<double> darkened);

// The wall at the level (held to its levels), tiled from the top left over `walls` of its own tiles, or
// else over the shown texture's level times `tiles`.
std::optional<QImage> background(const radidu::MipTexture& wall, radidu::SurfaceKind kind,
                                 const texelforgekit::TextureRendering& rendering, int level,
                                 const radidu::MipTexture& shown, std::array<std::int64_t, 2> tiles,
                                 const std::optional<std::array<std::int64_t, 2>>& walls);

// The liquid at `time` seconds, tiled and magnified, in the palette's colours, all opaque.
std::optional<QImage> warpFrame(const radidu::IndexedImage& source, const radidu::Palette& palette,
                                const radidu::LiquidWarp& warp, double time, std::int64_t scale, std::int64_t tiles);

// The front and back layers, each shifted by half its own size when offset; none when either is empty.
std::optional<SkyLayerImages> skyLayers(const radidu::IndexedImage& source, const radidu::Palette& palette,
                                        const radidu::SkyScroll& scroll, bool offset);

} // namespace texelforge::PreviewImages
