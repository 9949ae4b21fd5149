/*
 * Turns a mip texture and a surface kind into colours and pixels, for a fixed profile, display
 * gamma and optional light. palette picks the base colours (a decal's single colour, the texture's
 * palette or the game's). When a light is set it then applies texture gamma and the light, and it
 * applies display gamma last. darkenedPalette, alpha and transparentIndices build on that result.
 * rgba, image and offsetImage clamp the mip level, optionally shift it, and hand it to draw or
 * picture, which prefer a decal's opacity table over see-through indices. level and previewLevel
 * pick the smallest mip still large enough.
 */
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <cmath>

namespace texelforgekit {

using radidu::IndexedImage;
using radidu::MipTexture;
using radidu::Palette;
using radidu::RGB8;
using radidu::RGBAImage;
using radidu::SurfaceKind;

namespace {

// Looks each channel up in the same 256-entry table, independently of the other two.
void applyTable(Palette::Colors& colors, const TextureRendering::GammaTable& table) {
    for (auto& color : colors)
        color = {table[color.r], table[color.g], table[color.b]};
}

// Every index gets the decal colour; a decal's shape comes from alpha(), not from these colours.
Palette::Colors filled(RGB8 color) {
    Palette::Colors colors;
    colors.fill(color);
    return colors;
}

} // namespace

TextureRendering::TextureRendering(ProfilePointer profile, double gamma, std::optional<Lighting> lighting,
                                   const std::optional<std::string>& fileName)
    : profile_(std::move(profile)), gamma_(gamma), lighting_(lighting), isDecalWAD_(false) {
    // Checked before isDecalWAD_ is set, because that step dereferences the profile.
    radidu::precondition(profile_ != nullptr, "a rendering needs a game profile");
    // Without a file name the rendering is never treated as a decal WAD.
    isDecalWAD_ = fileName && profile_->isDecalWAD(*fileName);
}

// The copy holds the same shared profile and keeps the decal-WAD flag that was derived from the
// original file name.
TextureRendering TextureRendering::with(double gamma, std::optional<Lighting> lighting) const {
    TextureRendering copy = *this;
    copy.gamma_ = gamma;
    copy.lighting_ = lighting;
    return copy;
}

std::optional<RGB8> TextureRendering::decalColor(const MipTexture& texture, SurfaceKind kind) const {
    return profile_->decalColor(texture, kind, isDecalWAD_);
}

std::optional<double> TextureRendering::textureGamma(const MipTexture& texture, SurfaceKind kind) const {
    // No texture gamma applies for a texture without its own palette, or for the see-through kind.
    if (!texture.palette || kind == SurfaceKind::transparent) return std::nullopt;
    return profile_->textureGamma();
}

Palette TextureRendering::palette(const MipTexture& texture, SurfaceKind kind) const {
    const auto decal = decalColor(texture, kind);
    // With no display gamma and no light, the base palette is returned as it is, without going
    // through a colour array.
    if (gamma_ == 1.0 && !lighting_) {
        if (decal) return Palette(filled(*decal));
        return texture.palette ? *texture.palette : profile_->palette();
    }
    Palette::Colors colors;
    if (decal) {
        colors = filled(*decal);
    } else {
        colors = texture.palette ? texture.palette->colors() : profile_->palette().colors();
    }
    // Texture gamma and light belong to lit views only; display gamma always comes last.
    if (lighting_) {
        const auto power = textureGamma(texture, kind);
        // Texture gamma applies only when the profile accepts these colours for it, and always
        // before the light.
        if (power && profile_->takesTextureGamma(colors)) applyTable(colors, gammaTable(*power));
        // ownPalette reflects whether the texture carries a palette, which decides whether the
        // software look may use the colormap.
        colors = lighting_->lit(colors, *profile_, kind, texture.palette.has_value());
    }
    // Skipped at exactly 1.0, where the table would map each byte to itself.
    if (gamma_ != 1.0) applyTable(colors, gammaTable(gamma_));
    return Palette(colors);
}

Palette TextureRendering::darkenedPalette(const MipTexture& texture, SurfaceKind kind,
                                          double brightness) const {
    // Starts from the full display palette, with gamma and light already applied, and then scales
    // the colours that do not glow. For example, brightness 0.5 turns (200,100,0) into (100,50,0),
    // and 0 leaves only the fullbright colours.
    Palette::Colors colors = palette(texture, kind).colors();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (profile_->isFullbright(static_cast<std::uint8_t>(i), kind)) continue;
        auto& color = colors[i];
        color = {scaledChannel(brightness, color.r), scaledChannel(brightness, color.g),
                 scaledChannel(brightness, color.b)};
    }
    return Palette(colors);
}

std::optional<Palette::Alpha> TextureRendering::alpha(const MipTexture& texture, SurfaceKind kind) const {
    // Only a texture that has a decal colour gets an opacity table.
    if (!decalColor(texture, kind)) return std::nullopt;
    Palette::Alpha alpha;
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<std::uint8_t>(i);
    return alpha;
}

std::set<std::uint8_t> TextureRendering::transparentIndices(SurfaceKind kind) const {
    // Only the see-through kind clears pixels, and only when the profile names an index.
    if (kind != SurfaceKind::transparent) return {};
    const auto index = profile_->transparentIndex();
    if (!index) return {};
    return {*index};
}

const IndexedImage& TextureRendering::levelImage(const MipTexture& texture, std::int64_t level) const {
    const auto last = static_cast<std::int64_t>(texture.mips.size()) - 1;
    // Any requested level is valid: a negative one becomes 0, and one past the end becomes the
    // last mip.
    return texture.mips[static_cast<std::size_t>(std::clamp<std::int64_t>(level, 0, last))];
}

RGBAImage TextureRendering::draw(const IndexedImage& image, const MipTexture& texture, SurfaceKind kind,
                                 std::optional<double> darkened) const {
    const Palette colors = darkened ? darkenedPalette(texture, kind, *darkened) : palette(texture, kind);
    // A decal's opacity table takes precedence; otherwise the see-through indices, possibly none,
    // are made clear.
    if (const auto table = alpha(texture, kind)) return colors.rgba(image, *table);
    return colors.rgba(image, transparentIndices(kind));
}

RGBAImage TextureRendering::rgba(const MipTexture& texture, SurfaceKind kind, std::int64_t level) const {
    return draw(levelImage(texture, level), texture, kind, std::nullopt);
}

std::optional<QImage> TextureRendering::picture(const IndexedImage& image, const MipTexture& texture,
                                                SurfaceKind kind, std::optional<double> darkened,
                                                BitmapRecycler* recycler) const {
    const Palette colors = darkened ? darkenedPalette(texture, kind, *darkened) : palette(texture, kind);
    // Same choice as in draw, but producing a QImage, with the recycler passed through for the
    // pixel memory.
    if (const auto table = alpha(texture, kind))
        return ImageBridge::qImageWithOpacities(image, colors, *table, recycler);
    return ImageBridge::qImage(image, colors, transparentIndices(kind), recycler);
}

std::optional<QImage> TextureRendering::image(const MipTexture& texture, SurfaceKind kind, std::int64_t level,
                                              std::optional<double> darkened,
                                              BitmapRecycler* recycler) const {
    return picture(levelImage(texture, level), texture, kind, darkened, recycler);
}

std::optional<QImage> TextureRendering::offsetImage(const MipTexture& texture, SurfaceKind kind,
                                                    std::int64_t level,
                                                    std::optional<double> darkened) const {
    // No recycler is passed, so an offset image always gets fresh memory.
    return picture(offsetByHalf(levelImage(texture, level), kind), texture, kind, darkened, nullptr);
}

IndexedImage TextureRendering::offsetByHalf(const IndexedImage& image, SurfaceKind kind) const {
    // Only a sky that splits into two equal halves is shifted layer by layer: the layers of an odd or
    // narrow sky overlap or drop a column, and joining them would change the image's size.
    const bool splitsEvenly = image.width() > 0 && image.width() % 2 == 0;
    // For example, a 256-wide scrolling sky is split into its two layers, each shifted by half and
    // joined with the front layer first, while a 255-wide one is shifted as a single image.
    if (kind == SurfaceKind::sky && splitsEvenly && profile_->skyScroll()) {
        const auto layers = radidu::SkyScroll::layers(image);
        return layers.front.offsetByHalf().joined(layers.back.offsetByHalf());
    }
    return image.offsetByHalf();
}

std::int64_t TextureRendering::level(const MipTexture& texture, std::int64_t minimumPixels,
                                     double tolerance) {
    // Example: minimumPixels 64 with tolerance 0.75 needs 48. For mips with larger sides of 256,
    // 128, 64 and 32, levels 1 and 2 pass and level 3 stops the walk, giving 2.
    const double needed = static_cast<double>(minimumPixels) * tolerance;
    std::int64_t answer = 0;
    for (std::size_t level = 1; level < texture.mips.size(); ++level) {
        const auto& mip = texture.mips[level];
        // The walk ends at the first level that falls short; later levels are never checked.
        if (static_cast<double>(std::max(mip.width(), mip.height())) < needed) break;
        answer = static_cast<std::int64_t>(level);
    }
    return answer;
}

std::int64_t TextureRendering::previewLevel(const MipTexture& texture, SurfaceKind kind,
                                            std::int64_t minimumPixels, double tolerance) const {
    // Any see-through index forces full-size level 0.
    if (!transparentIndices(kind).empty()) return 0;
    return level(texture, minimumPixels, tolerance);
}

TextureRendering::GammaTable TextureRendering::gammaTable(double power) {
    GammaTable table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The half-step offsets centre each input value, and adding 0.5 before the truncating cast
        // rounds. Example: power 2 maps 128 to 255×(128.5/255.5)²+0.5 ≈ 65.0, stored as 65.
        double value = 255.0 * std::pow((static_cast<double>(i) + 0.5) / 255.5, power) + 0.5;
        // Clamped before the cast (NaN to 0): a value outside the byte has no defined conversion.
        if (!(value > 0)) value = 0;
        if (value > 255) value = 255;
        table[i] = static_cast<std::uint8_t>(value);
    }
    return table;
}

} // namespace texelforgekit
