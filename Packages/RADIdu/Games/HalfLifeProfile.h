/*
 * Declares the Half-Life profile, which answers its constants inline and implements both
 * name-based capability interfaces. It holds a QuakeProfile by value, and classify,
 * semanticPrefix, takesTextureGamma and liquidWarp defer to it. The class is copyable, so clone
 * copies it, embedded Quake profile included, into a new shared object.
 */
#pragma once
// The rules of Half-Life: WAD3 files whose textures carry their own palettes (the grey ramp stands in
// for a game palette), see-through index 255 in blue, "!", "water" and "laser" liquids, "-" random
// tiles, texture gamma, the decal WAD and its own map clues; otherwise Quake's rules through its `quake`
// field. Throws nothing.

#include "RADIdu/Games/NameMarkedTransparency.h"
#include "RADIdu/Games/NamedFrameAnimations.h"
#include "RADIdu/Games/QuakeProfile.h"

namespace radidu {

class HalfLifeProfile final : public NamedFrameAnimations, public NameMarkedTransparency {
public:
    // The registry compares ids exactly, so stored identifiers must match this spelling and case.
    static inline const std::string profileID = "halflife";

    // The profile owns this by value, so each copy made by clone carries its own.
    QuakeProfile quake;

    using GameProfile::classify;
    using NamedFrameAnimations::animationFrame;
    using NamedFrameAnimations::animationFrameName;

    std::shared_ptr<const GameProfile> clone() const override {
        return std::make_shared<HalfLifeProfile>(*this);
    }

    std::string id() const override { return profileID; }
    std::string displayName() const override { return "Half-Life"; }
    std::string gameName() const override { return "Half-Life"; }
    const Palette& palette() const override { return Palette::greyRamp(); }
    // Without a range, GameProfile::isFullbright is false for every index of every kind.
    std::optional<PaletteIndexRange> fullbrightRange() const override { return std::nullopt; }
    std::optional<std::uint8_t> transparentIndex() const override { return 255; }
    std::int64_t sizeMultiple() const override { return 16; }
    std::int64_t maxImportDimension() const override { return 512; }
    std::int64_t maxNameLength() const override { return 15; }
    std::int64_t mipLevels() const override { return 4; }
    std::string defaultFormatID() const override;
    std::string semanticPrefix(const std::string& name) const override;
    SurfaceKind classify(const std::string& name) const override;
    std::optional<TextureSize> expectedSize(SurfaceKind) const override { return std::nullopt; }
    bool hasRandomTiling() const override { return true; }
    // Applied only where takesTextureGamma agrees, which excludes textures carrying Quake's
    // palette.
    std::optional<double> textureGamma() const override { return 0.8; }
    bool takesTextureGamma(std::span<const RGB8> colors) const override;
    bool isDecalWAD(const std::string& fileName) const override;
    std::optional<RGB8> decalColor(const MipTexture& texture, SurfaceKind kind,
                                   bool inDecalWAD) const override;
    bool takesDecals(const LumpFacts& facts) const override;
    bool texturesHaveOwnPalettes() const override { return true; }
    RGB8 seeThroughColor() const override { return {0, 0, 255}; }
    std::optional<double> animationFrameDuration() const override { return 0.1; }
    // Liquids warp the same way as in Quake.
    std::optional<LiquidWarp> liquidWarp() const override { return quake.liquidWarp(); }
    std::optional<SkyScroll> skyScroll() const override { return std::nullopt; }
    // Adds nothing to the registry's merged read options.
    std::set<std::uint8_t> toleratedTextureLumpTypes(const std::string&) const override { return {}; }
    std::set<std::string> mapWorldspawnKeys() const override;
    bool claimsMapFormat(MapTextures::Format format) const override {
        // BSP30 is the only compiled map format claimed here.
        return format == MapTextures::Format::bsp30;
    }

    std::optional<AnimationFrame> animationFrame(const std::string& name) const override;
    std::string animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                   std::int64_t index) const override;
    std::string animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                   std::int64_t index, AnimationFrame::Cycle cycle) const override;
    bool linksFramesIgnoringCase() const override { return true; }
    bool isInvalidAnimationName(const std::string& name) const override;
    std::int64_t maxAnimationFrames() const override { return 10; }
    std::optional<std::string> animationBeyondFrameLimit(const std::string& base) const override;
    std::optional<AnimationFrame> intendedFrame(const AnimationFrame& frame) const override;

};

} // namespace radidu
