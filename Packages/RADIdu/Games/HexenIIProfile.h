/*
 * Declares the Hexen II profile as a final NamedFrameAnimations whose QuakeProfile member gives
 * most answers unchanged: sizes, name length, mip levels, format, frame timing, warp, sky scroll,
 * tolerated lump types and the frame rules overridden here. The palette, colormap, prefix,
 * classification, translucency and fingerprint methods are defined in the source file. The
 * remaining answers are constants written inline. Because quake is a value member, copying or
 * cloning the profile copies its Quake rules with it.
 */
#pragma once
// The rules of Hexen II: Quake's rules through its `quake` field, with the shipped Hexen II palette and
// colormap, no fullbright or see-through indices, "!" and "{" names solid, translucent *rtex078 and
// *lowlight textures and its own map clues. Throws nothing; a missing palette or colormap resource stops
// the process (GameResources).

#include "RADIdu/Games/NamedFrameAnimations.h"
#include "RADIdu/Games/QuakeProfile.h"

namespace radidu {

// Final, so copying *this in clone cannot slice off a subclass.
class HexenIIProfile final : public NamedFrameAnimations {
public:
    // The value id returns; being inline, one definition serves every translation unit.
    static inline const std::string profileID = "hexen2";

    // Public and held by value; each forwarding method below, and semanticPrefix and classify in
    // the source file, ask this member.
    QuakeProfile quake;

    using GameProfile::classify;
    using NamedFrameAnimations::animationFrame;
    using NamedFrameAnimations::animationFrameName;

    // Copies the whole profile, quake included; NameRules keeps such a clone for its prefix
    // function.
    std::shared_ptr<const GameProfile> clone() const override {
        return std::make_shared<HexenIIProfile>(*this);
    }

    std::string id() const override { return profileID; }
    std::string displayName() const override { return "Hexen II"; }
    std::string gameName() const override { return "Hexen II"; }
    const Palette& palette() const override;
    std::optional<Colormap> colormap() const override;
    // Neither a fullbright range nor a transparent index; both answers are fixed here rather than
    // taken from quake.
    std::optional<PaletteIndexRange> fullbrightRange() const override { return std::nullopt; }
    std::optional<std::uint8_t> transparentIndex() const override { return std::nullopt; }
    // The size and naming limits follow Quake unchanged.
    std::int64_t sizeMultiple() const override { return quake.sizeMultiple(); }
    std::int64_t maxImportDimension() const override { return quake.maxImportDimension(); }
    std::int64_t maxNameLength() const override { return quake.maxNameLength(); }
    std::int64_t mipLevels() const override { return quake.mipLevels(); }
    // Quake's answer, which is the WAD2 format id.
    std::string defaultFormatID() const override { return quake.defaultFormatID(); }
    std::string semanticPrefix(const std::string& name) const override;
    SurfaceKind classify(const std::string& name) const override;
    // Through Quake, only sky gets an expected size, 256 by 128; every other kind gets none.
    std::optional<TextureSize> expectedSize(SurfaceKind kind) const override {
        return quake.expectedSize(kind);
    }
    bool isTranslucent(const LumpFacts& facts) const override;
    // The alpha for textures that isTranslucent accepts, fixed at 0.33 here and not asked of
    // quake.
    std::optional<double> translucentAlpha() const override { return 0.33; }
    std::optional<double> animationFrameDuration() const override { return quake.animationFrameDuration(); }
    // Quake's motion: amplitude 0.125, half a wave across the texture, one radian of phase per
    // second.
    std::optional<LiquidWarp> liquidWarp() const override { return quake.liquidWarp(); }
    std::optional<SkyScroll> skyScroll() const override { return quake.skyScroll(); }
    // For the WAD2 format, the WAD2 sound type is also accepted as a texture; any other format
    // gets nothing extra.
    std::set<std::uint8_t> toleratedTextureLumpTypes(const std::string& formatID) const override {
        return quake.toleratedTextureLumpTypes(formatID);
    }
    bool isFingerprintName(const std::string& name) const override;
    // This answer and the worldspawn keys below are fixed here, unlike the forwarding methods
    // around them.
    std::optional<std::int64_t> mapModelEntrySize() const override { return 80; }
    std::set<std::string> mapWorldspawnKeys() const override { return {"midi", "cd"}; }

    // Frames follow Quake's "+" grammar (FrameGrammar::quakeFrame), as in +0lava, and names are
    // built back the same way.
    std::optional<AnimationFrame> animationFrame(const std::string& name) const override {
        return quake.animationFrame(name);
    }
    std::string animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                   std::int64_t index) const override {
        return quake.animationFrameName(base, variant, index);
    }
    // True for a name whose first byte is "+" but which the Quake grammar does not parse as a
    // frame.
    bool isInvalidAnimationName(const std::string& name) const override {
        return quake.isInvalidAnimationName(name);
    }
    std::int64_t maxAnimationFrames() const override { return quake.maxAnimationFrames(); }
    std::optional<std::string> animationBeyondFrameLimit(const std::string& base) const override {
        return quake.animationBeyondFrameLimit(base);
    }
    // Quake asks the frame grammar with a timed cycle.
    std::optional<AnimationFrame> intendedFrame(const AnimationFrame& frame) const override {
        return quake.intendedFrame(frame);
    }
};

} // namespace radidu
