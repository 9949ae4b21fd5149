/*
 * Declares Quake's game profile as a final class that takes its animation-name handling from
 * NamedFrameAnimations and its name-marked see-through handling from NameMarkedTransparency.
 * Quake's fixed limits are answered inline. The palette, colormap, name classification, expected
 * sizes, liquid warp, sky scroll and animation-name parsing are left to out-of-line definitions.
 * The using-declarations bring back the base-class overloads of classify, animationFrame and
 * animationFrameName, which the overrides declared here would otherwise hide.
 */
#pragma once
// The rules of Quake: WAD2 files, the shipped Quake palette and colormap, fullbright indices 224 to 255,
// "{" see-through textures at index 255, "*" and "!" liquids, "sky" skies and "+" animations. Throws
// nothing; a missing palette or colormap resource stops the process (GameResources).

#include "RADIdu/Games/NameMarkedTransparency.h"
#include "RADIdu/Games/NamedFrameAnimations.h"

namespace radidu {

class QuakeProfile final : public NamedFrameAnimations, public NameMarkedTransparency {
public:
    // id() returns this constant, so looking the profile up by the static and by the virtual call
    // gives the same key.
    static inline const std::string profileID = "quake";

    using GameProfile::classify;
    using NamedFrameAnimations::animationFrame;
    using NamedFrameAnimations::animationFrameName;

    // Copy-constructs a new QuakeProfile, handing it out through the base type so holders of a
    // GameProfile pointer can duplicate it.
    std::shared_ptr<const GameProfile> clone() const override {
        return std::make_shared<QuakeProfile>(*this);
    }

    std::string id() const override { return profileID; }
    std::string displayName() const override { return "Quake (id1)"; }
    std::string gameName() const override { return "Quake"; }
    const Palette& palette() const override;
    std::optional<Colormap> colormap() const override;
    // Both ends are included: ColorQuantizer::allowedIndices erases every index from 224 through
    // 255, which is 32 entries, when fullbrights are not allowed.
    std::optional<PaletteIndexRange> fullbrightRange() const override { return PaletteIndexRange{224, 255}; }
    // Index 255 also lies in the fullbright range. ColorQuantizer drops it from the candidates
    // only for the transparent surface kind.
    std::optional<std::uint8_t> transparentIndex() const override { return 255; }
    std::int64_t sizeMultiple() const override { return 16; }
    std::int64_t maxImportDimension() const override { return 1024; }
    std::int64_t maxNameLength() const override { return 15; }
    std::int64_t mipLevels() const override { return 4; }
    std::string defaultFormatID() const override;
    std::string semanticPrefix(const std::string& name) const override;
    SurfaceKind classify(const std::string& name) const override;
    std::optional<TextureSize> expectedSize(SurfaceKind kind) const override;
    std::optional<double> animationFrameDuration() const override { return 0.2; }
    std::optional<LiquidWarp> liquidWarp() const override;
    std::optional<SkyScroll> skyScroll() const override;
    std::set<std::uint8_t> toleratedTextureLumpTypes(const std::string& formatID) const override;
    std::optional<std::int64_t> mapModelEntrySize() const override { return 64; }

    std::optional<AnimationFrame> animationFrame(const std::string& name) const override;
    std::string animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                   std::int64_t index) const override;
    bool isInvalidAnimationName(const std::string& name) const override;
    std::int64_t maxAnimationFrames() const override { return 10; }
    std::optional<std::string> animationBeyondFrameLimit(const std::string& base) const override;
    std::optional<AnimationFrame> intendedFrame(const AnimationFrame& frame) const override;

};

} // namespace radidu
