#pragma once
// Everything game-specific the rest of the system asks: palette and light table, glowing and see-through
// indices, sizes and names, what a texture name means, motion, decals, gamma, tolerated lump types and
// the clues of compiled maps. Profiles are stateless and shared between threads; the registry makes
// them. Nothing here throws; a missing game resource stops the process (GameResources).

#include "RADIdu/Formats/BSP/MapTextures.h"
#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Games/AnimationFrame.h"
#include "RADIdu/Games/LiquidWarp.h"
#include "RADIdu/Games/NameRules.h"
#include "RADIdu/Games/SkyScroll.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/Colormap.h"
#include "RADIdu/Model/LumpFacts.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/RGB8.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace radidu {

class NamedFrameAnimations;
class NameMarkedTransparency;

// An inclusive range of palette indices.
struct PaletteIndexRange {
    std::uint8_t lowerBound = 0;
    std::uint8_t upperBound = 0;

    bool contains(std::uint8_t index) const { return index >= lowerBound && index <= upperBound; }
    bool operator==(const PaletteIndexRange&) const = default;
};

class GameProfile {
public:
    virtual ~GameProfile() = default;

    // A copy of this profile, for holders that must outlive the caller's reference (NameRules).
    virtual std::shared_ptr<const GameProfile> clone() const = 0;

    virtual std::string id() const = 0;
    virtual std::string displayName() const = 0;
    virtual std::string gameName() const = 0;
    virtual const Palette& palette() const = 0;
    virtual std::optional<Colormap> colormap() const { return std::nullopt; }
    virtual std::optional<PaletteIndexRange> fullbrightRange() const = 0;
    virtual std::optional<std::uint8_t> transparentIndex() const = 0;
    virtual std::int64_t sizeMultiple() const = 0;
    virtual std::int64_t maxImportDimension() const = 0;
    virtual std::int64_t maxNameLength() const = 0;
    virtual std::int64_t mipLevels() const = 0;
    virtual std::string defaultFormatID() const = 0;
    // The marker at the start of a name that numbering and shortening keep in place.
    virtual std::string semanticPrefix(const std::string& name) const = 0;
    virtual SurfaceKind classify(const LumpFacts& facts) const { return classify(facts.name); }
    virtual SurfaceKind classify(const std::string& name) const = 0;
    virtual std::optional<TextureSize> expectedSize(SurfaceKind kind) const = 0;
    // By default the name read by namedFrames(); nothing without named frames.
    virtual std::optional<AnimationFrame> animationFrame(const LumpFacts& facts) const;
    virtual bool isTranslucent(const LumpFacts&) const { return false; }
    virtual std::optional<double> translucentAlpha() const { return std::nullopt; }
    virtual bool hasRandomTiling() const { return false; }
    virtual std::optional<double> textureGamma() const { return std::nullopt; }
    virtual bool takesTextureGamma(std::span<const RGB8>) const { return textureGamma().has_value(); }
    virtual bool isDecalWAD(const std::string& /*fileName*/) const { return false; }
    virtual std::optional<RGB8> decalColor(const MipTexture&, SurfaceKind, bool /*inDecalWAD*/) const {
        return std::nullopt;
    }
    virtual bool takesDecals(const LumpFacts& facts) const { return classify(facts) == SurfaceKind::solid; }
    virtual bool texturesHaveOwnPalettes() const { return false; }
    virtual RGB8 seeThroughColor() const { return {0, 0, 0}; }
    // Seconds per frame.
    virtual std::optional<double> animationFrameDuration() const = 0;
    virtual std::optional<LiquidWarp> liquidWarp() const = 0;
    virtual std::optional<SkyScroll> skyScroll() const = 0;
    // Lump types besides the format's own texture type under which this game's WADs hold textures.
    virtual std::set<std::uint8_t> toleratedTextureLumpTypes(const std::string& formatID) const = 0;
    // A texture name typical of this game and no other (evidence for game detection).
    virtual bool isFingerprintName(const std::string&) const { return false; }
    virtual std::optional<std::int64_t> mapModelEntrySize() const { return std::nullopt; }
    virtual std::set<std::string> mapWorldspawnKeys() const { return {}; }
    virtual bool claimsMapFormat(MapTextures::Format) const { return false; }

    // Given to every profile, not to be changed by one.

    // This profile when its animation frames are told by names (null otherwise).
    const NamedFrameAnimations* namedFrames() const;
    // This profile when its see-through textures are told by a name marker (null otherwise).
    const NameMarkedTransparency* transparencyByName() const;
    NameRules nameRules() const;
    ReadOptions readOptions(const TextureContainerFormat& format) const;
    // In the fullbright range, except the transparent index of a see-through texture.
    bool isFullbright(std::uint8_t index, SurfaceKind kind) const;
    // Liquids and skies never glow.
    bool fullbrightsGlow(SurfaceKind kind) const {
        return kind != SurfaceKind::liquid && kind != SurfaceKind::sky;
    }

protected:
    GameProfile() = default;
    GameProfile(const GameProfile&) = default;
    GameProfile& operator=(const GameProfile&) = default;

    // What namedFrames() and transparencyByName() answer: the interfaces say "this" themselves, which
    // costs a call where a cross-cast through the virtual bases costs a walk of the class graph (asked for
    // every lump of every list).
    virtual const NamedFrameAnimations* asNamedFrames() const { return nullptr; }
    virtual const NameMarkedTransparency* asNameMarkedTransparency() const { return nullptr; }
};

} // namespace radidu
