#include "RADIdu/Games/QuakeProfile.h"

#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Games/FrameGrammar.h"
#include "RADIdu/Games/GameResources.h"
#include "RADIdu/Games/UnicodeText.h"

#include <algorithm>
#include <array>

namespace radidu {

namespace {

const std::string folderName = "Quake";

// The kind the character after a leading "+" gives, on the lower-case name: nothing when the name does
// not start with "+", solid when no frame character follows.
std::optional<SurfaceKind> frameMarkerKind(std::string_view lower) {
    // Most names start with another byte, which no character "+" starts with: no split into characters.
    if (lower.empty() || lower.front() != '+') return std::nullopt;
    const auto characters = UnicodeText::characters(lower, 2);
    if (characters.empty() || characters[0] != "+") return std::nullopt;
    if (characters.size() < 2 || !UnicodeText::isASCII(characters[1])) return SurfaceKind::solid;
    const char c = characters[1][0];
    if (c >= '0' && c <= '9') return SurfaceKind::animated;
    if (c >= 'a' && c <= 'j') return SurfaceKind::alternateAnimated;
    return SurfaceKind::solid;
}

// The kind of a name of plain ASCII without a CR (which an LF after it joins into one character): one
// character per byte, so the kind is told from its bytes lower-cased on the stack, as classify would tell
// it. None for any other name.
std::optional<SurfaceKind> plainKind(std::string_view name) {
    std::array<char, 32> lower;
    if (name.size() > lower.size() || !UnicodeText::isPlainASCII(name)) return std::nullopt;
    std::transform(name.begin(), name.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c); });
    const std::string_view text(lower.data(), name.size());
    if (text.starts_with('*') || text.starts_with('!')) return SurfaceKind::liquid;
    if (text.starts_with("sky")) return SurfaceKind::sky;
    if (text.starts_with('{')) return SurfaceKind::transparent;
    if (!text.starts_with('+') || text.size() < 2) return SurfaceKind::solid;
    const char c = text[1];
    if (c >= '0' && c <= '9') return SurfaceKind::animated;
    if (c >= 'a' && c <= 'j') return SurfaceKind::alternateAnimated;
    return SurfaceKind::solid;
}

std::int64_t prefixLength(std::string_view lower) {
    if (UnicodeText::startsWith(lower, "sky")) return 3;
    if (lower.empty()) return 0;
    if (UnicodeText::startsWith(lower, "*") || UnicodeText::startsWith(lower, "!") ||
        UnicodeText::startsWith(lower, "{"))
        return 1;
    if (const auto marker = frameMarkerKind(lower)) return *marker == SurfaceKind::solid ? 1 : 2;
    return 0;
}

} // namespace

const Palette& QuakeProfile::palette() const {
    static const Palette palette = GameResources::loadPalette(GameResources::bundleFolder(), folderName);
    return palette;
}

std::optional<Colormap> QuakeProfile::colormap() const {
    static const Colormap colormap = GameResources::loadColormap(GameResources::bundleFolder(), folderName);
    return colormap;
}

std::string QuakeProfile::defaultFormatID() const {
    return WAD2Format::formatID;
}

std::string QuakeProfile::semanticPrefix(const std::string& name) const {
    return std::string(UnicodeText::prefix(name, prefixLength(UnicodeText::lowercased(name))));
}

SurfaceKind QuakeProfile::classify(const std::string& name) const {
    // Nearly every name: asked for every lump, several times over, by listings and checks.
    if (const auto kind = plainKind(name)) return *kind;
    const std::string lower = UnicodeText::lowercased(name);
    if (UnicodeText::startsWith(lower, "*") || UnicodeText::startsWith(lower, "!"))
        return SurfaceKind::liquid;
    if (UnicodeText::startsWith(lower, "sky")) return SurfaceKind::sky;
    if (UnicodeText::startsWith(lower, "{")) return SurfaceKind::transparent;
    return frameMarkerKind(lower).value_or(SurfaceKind::solid);
}

std::optional<TextureSize> QuakeProfile::expectedSize(SurfaceKind kind) const {
    if (kind == SurfaceKind::sky) return TextureSize{256, 128};
    return std::nullopt;
}

// Hexen II and Half-Life ripple liquids alike and take the motion from here.
std::optional<LiquidWarp> QuakeProfile::liquidWarp() const {
    return LiquidWarp{0.125, 0.5, 1.0};
}

std::optional<SkyScroll> QuakeProfile::skyScroll() const {
    return SkyScroll{0.0625, 0.125, 0};
}

std::set<std::uint8_t> QuakeProfile::toleratedTextureLumpTypes(const std::string& formatID) const {
    // Tools made for Half-Life store textures under its texture type 0x43, which WAD2 calls the sound type.
    if (formatID == WAD2Format::formatID) return {WAD2LumpType::sound};
    return {};
}

std::optional<AnimationFrame> QuakeProfile::animationFrame(const std::string& name) const {
    return FrameGrammar::quakeFrame(name);
}

std::string QuakeProfile::animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                             std::int64_t index) const {
    return FrameGrammar::frameName(base, variant, index);
}

bool QuakeProfile::isInvalidAnimationName(const std::string& name) const {
    return name.starts_with('+') && !FrameGrammar::quakeFrame(name);
}

std::optional<std::string> QuakeProfile::animationBeyondFrameLimit(const std::string& base) const {
    return FrameGrammar::beyondFrameLimit(base);
}

std::optional<AnimationFrame> QuakeProfile::intendedFrame(const AnimationFrame& frame) const {
    return FrameGrammar::intendedFrame(frame, AnimationFrame::Cycle::timed);
}


} // namespace radidu
