#pragma once
// The one way from a texture to pixels: which colours a texture is drawn with (a decal's single colour,
// its own palette or the game's), how texture gamma, preview light and display gamma change them, which
// pixels are clear or partly clear, which mip level is worth drawing at a size, and the half shift of
// tiling previews. A plain value, fixed at creation; every operation is pure and may run on any thread.
// Throws nothing; unreadable palettes and pixels draw as black and index 0.

#include "TexelforgeKit/Imaging/BitmapRecycler.h"
#include "TexelforgeKit/Rendering/Lighting.h"

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/RGBAImage.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace texelforgekit {

class TextureRendering {
public:
    using ProfilePointer = std::shared_ptr<const radidu::GameProfile>;
    using GammaTable = std::array<std::uint8_t, 256>;

    // The file's name tells whether it is the game's decal WAD. Precondition: profile is not null.
    explicit TextureRendering(ProfilePointer profile, double gamma = 1.0,
                              std::optional<Lighting> lighting = std::nullopt,
                              const std::optional<std::string>& fileName = std::nullopt);

    const radidu::GameProfile& profile() const { return *profile_; }
    const ProfilePointer& profilePointer() const { return profile_; }
    double gamma() const { return gamma_; }
    const std::optional<Lighting>& lighting() const { return lighting_; }
    bool isDecalWAD() const { return isDecalWAD_; }

    // The same profile and decal-WAD flag with another gamma and light.
    TextureRendering with(double gamma, std::optional<Lighting> lighting) const;

    // Only Half-Life's see-through textures in its decal WAD have one.
    std::optional<radidu::RGB8> decalColor(const radidu::MipTexture& texture, radidu::SurfaceKind kind) const;
    // The game's texture gamma for a texture with its own palette that is not see-through.
    std::optional<double> textureGamma(const radidu::MipTexture& texture, radidu::SurfaceKind kind) const;

    // The colours the texture is drawn with. Without gamma and light this is the base palette itself, a
    // palette still held in the file staying so.
    radidu::Palette palette(const radidu::MipTexture& texture, radidu::SurfaceKind kind) const;
    // The display palette with every colour that does not glow scaled by brightness (0 ... 1), so that only
    // the glowing pixels stay lit.
    radidu::Palette darkenedPalette(const radidu::MipTexture& texture, radidu::SurfaceKind kind,
                                    double brightness) const;
    // For a decal, each pixel's opacity is its index: 0, 1, …, 255. None otherwise.
    std::optional<radidu::Palette::Alpha> alpha(const radidu::MipTexture& texture,
                                                radidu::SurfaceKind kind) const;
    // The game's see-through index for a see-through texture; empty otherwise.
    std::set<std::uint8_t> transparentIndices(radidu::SurfaceKind kind) const;

    // The pixels of one level, straight alpha; the level is clamped to the texture's levels.
    radidu::RGBAImage rgba(const radidu::MipTexture& texture, radidu::SurfaceKind kind,
                           std::int64_t level) const;
    // The same as an image (premultiplied, sRGB), drawn with the darkened palette when darkened is given,
    // into memory from `recycler` where one is given; none for an empty level.
    std::optional<QImage> image(const radidu::MipTexture& texture, radidu::SurfaceKind kind,
                                std::int64_t level, std::optional<double> darkened = std::nullopt,
                                BitmapRecycler* recycler = nullptr) const;
    // The same of the level shifted by half.
    std::optional<QImage> offsetImage(const radidu::MipTexture& texture, radidu::SurfaceKind kind,
                                      std::int64_t level,
                                      std::optional<double> darkened = std::nullopt) const;
    // Shifted by half so the seams meet in the middle; a scrolling sky shifts each of its two layers on its
    // own, keeping the front layer on the left.
    radidu::IndexedImage offsetByHalf(const radidu::IndexedImage& image, radidu::SurfaceKind kind) const;

    // The last level, walking down from level 1, whose larger side is still at least minimumPixels ×
    // tolerance; 0 when level 1 already falls short or the texture has one level.
    static std::int64_t level(const radidu::MipTexture& texture, std::int64_t minimumPixels,
                              double tolerance);
    // The same, but always 0 for a kind with a see-through index: halving would smear it.
    std::int64_t previewLevel(const radidu::MipTexture& texture, radidu::SurfaceKind kind,
                              std::int64_t minimumPixels, double tolerance) const;

    // Entry i is 255 × ((i + 0.5) / 255.5)^power rounded half up and kept within 0 ... 255; the identity
    // for power 1.0.
    static GammaTable gammaTable(double power);

private:
    const radidu::IndexedImage& levelImage(const radidu::MipTexture& texture, std::int64_t level) const;
    radidu::RGBAImage draw(const radidu::IndexedImage& image, const radidu::MipTexture& texture,
                           radidu::SurfaceKind kind, std::optional<double> darkened) const;
    std::optional<QImage> picture(const radidu::IndexedImage& image, const radidu::MipTexture& texture,
                                  radidu::SurfaceKind kind, std::optional<double> darkened,
                                  BitmapRecycler* recycler) const;

    ProfilePointer profile_;
    double gamma_;
    std::optional<Lighting> lighting_;
    bool isDecalWAD_;
};

} // namespace texelforgekit
