/*
 * Gives Half-Life's name rules as explicit markers checked first, then hands every other name to
 * the embedded Quake profile. The markers cover liquids, random tiles and scrolling textures. The
 * file also covers decal colours from the decal WAD, the gamma exemption for textures carrying
 * Quake's palette, and the frame grammar through FrameGrammar. Word markers are matched on a
 * lower-cased copy, so they work in any letter case.
 */
#include "RADIdu/Games/HalfLifeProfile.h"

#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Games/FrameGrammar.h"
#include "RADIdu/Games/UnicodeText.h"

#include <algorithm>
#include <array>

namespace radidu {

namespace {

// A '-' name counts as a random tile only when the frame grammar parses it and the parsed frame
// cycles randomly.
bool isRandomTile(const std::string& name) {
    if (!name.starts_with('-')) return false;
    const auto frame = FrameGrammar::halfLifeFrame(name);
    return frame && frame->cycle == AnimationFrame::Cycle::random;
}

bool isNamedLiquid(std::string_view lower) {
    return UnicodeText::startsWith(lower, "water") || UnicodeText::startsWith(lower, "laser");
}

} // namespace

std::string HalfLifeProfile::defaultFormatID() const {
    return WAD3Format::formatID;
}

std::string HalfLifeProfile::semanticPrefix(const std::string& name) const {
    const std::string lower = UnicodeText::lowercased(name);
    // Checks run in order, so "scroll" wins before the liquid words and an empty name keeps
    // nothing. For example, "ScrollRock" keeps "Scroll", "water2" keeps "water" and "!lava" keeps
    // "!". A '-' name keeps two characters only as a random tile, else nothing.
    std::int64_t length = 0;
    if (UnicodeText::startsWith(lower, "scroll"))
        length = 6;
    else if (isNamedLiquid(lower))
        length = 5;
    else if (lower.empty())
        length = 0;
    else if (UnicodeText::startsWith(lower, "!") || UnicodeText::startsWith(lower, "~"))
        length = 1;
    else if (UnicodeText::startsWith(lower, "-"))
        length = isRandomTile(name) ? 2 : 0;
    else
        return quake.semanticPrefix(name);
    // The prefix is cut from the original name, not the lower-cased copy, so its letter case is
    // kept.
    return std::string(UnicodeText::prefix(name, length));
}

SurfaceKind HalfLifeProfile::classify(const std::string& name) const {
    // Plain ASCII without a CR is one character per byte: the prefixes are its bytes', lower-cased on the
    // stack (nearly every name; asked for every lump, several times over).
    if (UnicodeText::isPlainASCII(name)) {
        // Left uninitialised: only the first `length` bytes are written and only those are read.
        std::array<char, 8> lower;
        if (name.starts_with('!')) return SurfaceKind::liquid;
        // Eight bytes cover the longest prefix tested, five letters. A name such as "wat" gives a
        // three-byte view that matches neither word.
        const std::size_t length = std::min(name.size(), lower.size());
        std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length), lower.begin(), [](char c) {
            // ASCII-only lower-casing: 0x20 is the distance from 'A' to 'a'; every other byte
            // passes unchanged.
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
        });
        const std::string_view start(lower.data(), length);
        if (start.starts_with("water") || start.starts_with("laser")) return SurfaceKind::liquid;
        // Unlike isRandomTile, any '-' name the grammar parses counts here, whatever its cycle.
        if (name.starts_with('-') && FrameGrammar::halfLifeFrame(name)) return SurfaceKind::randomTiled;
        return quake.classify(name);
    }
    // Names outside plain ASCII take the slower path that lower-cases the whole name through
    // UnicodeText.
    if (UnicodeText::startsWith(name, "!") || isNamedLiquid(UnicodeText::lowercased(name)))
        return SurfaceKind::liquid;
    if (UnicodeText::startsWith(name, "-") && FrameGrammar::halfLifeFrame(name))
        return SurfaceKind::randomTiled;
    return quake.classify(name);
}

bool HalfLifeProfile::takesTextureGamma(std::span<const RGB8> colors) const {
    // Textures that carry the Quake palette were converted from Quake and are drawn without the gamma.
    const auto quakeColors = quake.palette().colors();
    // The four-iterator std::equal is false when the lengths differ, so any palette not exactly
    // Quake's takes the gamma.
    return !std::equal(colors.begin(), colors.end(), quakeColors.begin(), quakeColors.end());
}

bool HalfLifeProfile::isDecalWAD(const std::string& fileName) const {
    // The whole lower-cased name is compared, so "DECALS.WAD" matches but a name with a folder in
    // front does not.
    return UnicodeText::lowercased(fileName) == "decals.wad";
}

std::optional<RGB8> HalfLifeProfile::decalColor(const MipTexture& texture, SurfaceKind kind,
                                                bool inDecalWAD) const {
    // Only transparent textures from the decal WAD that carry their own palette give a colour:
    // entry 255 of that palette.
    if (!inDecalWAD || kind != SurfaceKind::transparent || !texture.palette) return std::nullopt;
    const RGB8 color = (*texture.palette)[255];
    // An entry equal to the see-through blue gives no colour.
    if (color == seeThroughColor()) return std::nullopt;
    return color;
}

bool HalfLifeProfile::takesDecals(const LumpFacts& facts) const {
    // Scrolling textures classified as solid still take no decals.
    return classify(facts) == SurfaceKind::solid &&
           !UnicodeText::startsWith(UnicodeText::lowercased(facts.name), "scroll");
}

std::set<std::string> HalfLifeProfile::mapWorldspawnKeys() const {
    return {"maxrange",    "skyname",      "startdark",  "gametitle", "newunit",
            "defaultteam", "chaptertitle", "waveheight", "mapteams"};
}

std::optional<AnimationFrame> HalfLifeProfile::animationFrame(const std::string& name) const {
    return FrameGrammar::halfLifeFrame(name);
}

std::string HalfLifeProfile::animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                                std::int64_t index) const {
    return FrameGrammar::frameName(base, variant, index);
}

std::string HalfLifeProfile::animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                                std::int64_t index, AnimationFrame::Cycle cycle) const {
    std::string name = FrameGrammar::frameName(base, variant, index);
    // For random cycling, the first character of the name frameName built becomes '-'.
    if (cycle == AnimationFrame::Cycle::random) name[0] = '-';
    return name;
}

bool HalfLifeProfile::isInvalidAnimationName(const std::string& name) const {
    // Only names starting with '+' or '-' can be invalid here, and then only when the frame
    // grammar rejects them.
    return (name.starts_with('+') || name.starts_with('-')) && !FrameGrammar::halfLifeFrame(name);
}

std::optional<std::string> HalfLifeProfile::animationBeyondFrameLimit(const std::string& base) const {
    return FrameGrammar::beyondFrameLimit(base);
}

std::optional<AnimationFrame> HalfLifeProfile::intendedFrame(const AnimationFrame& frame) const {
    // No profile-specific limit is passed to the grammar.
    return FrameGrammar::intendedFrame(frame, std::nullopt);
}


} // namespace radidu
