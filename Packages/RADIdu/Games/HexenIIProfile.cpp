/*
 * Gives Hexen II its own palette and colormap, each loaded once from the bundled Hexen II folder,
 * and bends Quake's name rules, which it reaches through the quake field. Names that start with
 * "{" or "!" lose their marker and count as solid. Two name families count as translucent.
 * Fingerprint names are recognised after any marker.
 */
#include "RADIdu/Games/HexenIIProfile.h"

#include "RADIdu/Binary/Latin1.h"
#include "RADIdu/Games/GameResources.h"
#include "RADIdu/Games/UnicodeText.h"

#include <algorithm>

namespace radidu {

namespace {

// The subfolder of the bundle folder that both resource loaders read.
const std::string folderName = "HexenII";

// Hexen II has neither "!" liquids nor see-through textures, so these names carry no marker.
bool startsWithUnmarked(const std::string& name) {
    return UnicodeText::startsWith(name, "{") || UnicodeText::startsWith(name, "!");
}

} // namespace

const Palette& HexenIIProfile::palette() const {
    // A function-local static: it is loaded on the first call and then shared by every instance
    // and clone, and the language makes its initialisation thread-safe.
    static const Palette palette = GameResources::loadPalette(GameResources::bundleFolder(), folderName);
    return palette;
}

std::optional<Colormap> HexenIIProfile::colormap() const {
    static const Colormap colormap = GameResources::loadColormap(GameResources::bundleFolder(), folderName);
    // Loaded once, like the palette; each call returns a copy wrapped in the optional.
    return colormap;
}

std::string HexenIIProfile::semanticPrefix(const std::string& name) const {
    // Example: "{grate" and "!water" give "", while "*lava" still gives "*" and "+0slime" gives
    // "+0" through Quake.
    return startsWithUnmarked(name) ? std::string() : quake.semanticPrefix(name);
}

SurfaceKind HexenIIProfile::classify(const std::string& name) const {
    // This check runs before Quake's, which would call "!" names liquid. Quake's transparent
    // answer, given for "{" names, is also turned into solid, so this method never returns
    // transparent.
    if (UnicodeText::startsWith(name, "!")) return SurfaceKind::solid;
    const SurfaceKind kind = quake.classify(name);
    return kind == SurfaceKind::transparent ? SurfaceKind::solid : kind;
}

bool HexenIIProfile::isTranslucent(const LumpFacts& facts) const {
    // The name is lower-cased first, so "*RTEX078" and "*LowLight2" match too; only the start of
    // the name is compared.
    const std::string lower = UnicodeText::lowercased(facts.name);
    return UnicodeText::startsWith(lower, "*rtex078") || UnicodeText::startsWith(lower, "*lowlight");
}

// True when, after the semantic prefix, the next seven characters are "rtex" or "mtex" in either
// case followed by three ASCII digits; anything after them is ignored. Example: "+0rtex123b" skips
// "+0" and matches, while "rtex12" is too short.
bool HexenIIProfile::isFingerprintName(const std::string& name) const {
    // ASCII names, nearly all there are, are read as they are: the same answer without converting the text
    // (detection asks for every texture of a WAD).
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // In pure ASCII the prefix's bytes are its characters, so its byte size is also the offset
        // into the name.
        const std::size_t marker = semanticPrefix(name).size();
        if (name.size() < marker + 7) return false;
        // Lower-cases only A to Z, which is enough for the four letters compared.
        const auto lower = [&](std::size_t i) {
            const char c = name[marker + i];
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
        };
        if ((lower(0) != 'r' && lower(0) != 'm') || lower(1) != 't' || lower(2) != 'e' || lower(3) != 'x')
            return false;
        // The digits are checked on the raw bytes, so case plays no part.
        for (std::size_t i = 4; i < 7; ++i)
            if (name[marker + i] < '0' || name[marker + i] > '9') return false;
        return true;
    }
    // Other names: the prefix is counted in characters, that many characters are dropped before
    // lower-casing, and the rest is compared as Unicode scalars, so only ASCII digits pass the
    // digit test.
    const std::int64_t marker = UnicodeText::characterCount(semanticPrefix(name));
    const auto rest = unicodeScalars(UnicodeText::lowercased(UnicodeText::dropFirst(name, marker)));
    if (rest.size() < 7) return false;
    const std::u32string head(rest.begin(), rest.begin() + 4);
    if (head != U"rtex" && head != U"mtex") return false;
    for (std::size_t i = 4; i < 7; ++i)
        if (rest[i] < U'0' || rest[i] > U'9') return false;
    return true;
}

} // namespace radidu
