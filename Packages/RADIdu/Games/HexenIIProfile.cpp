#include "RADIdu/Games/HexenIIProfile.h"

#include "RADIdu/Binary/Latin1.h"
#include "RADIdu/Games/GameResources.h"
#include "RADIdu/Games/UnicodeText.h"

namespace radidu {

namespace {

const std::string folderName = "HexenII";

// Hexen II has neither "!" liquids nor see-through textures, so these names carry no marker.
bool startsWithUnmarked(const std::string& name) {
    return UnicodeText::startsWith(name, "{") || UnicodeText::startsWith(name, "!");
}

} // namespace

const Palette& HexenIIProfile::palette() const {
    static const Palette palette = GameResources::loadPalette(GameResources::bundleFolder(), folderName);
    return palette;
}

std::optional<Colormap> HexenIIProfile::colormap() const {
    static const Colormap colormap = GameResources::loadColormap(GameResources::bundleFolder(), folderName);
    return colormap;
}

std::string HexenIIProfile::semanticPrefix(const std::string& name) const {
    return startsWithUnmarked(name) ? std::string() : quake.semanticPrefix(name);
}

SurfaceKind HexenIIProfile::classify(const std::string& name) const {
    if (UnicodeText::startsWith(name, "!")) return SurfaceKind::solid;
    const SurfaceKind kind = quake.classify(name);
    return kind == SurfaceKind::transparent ? SurfaceKind::solid : kind;
}

bool HexenIIProfile::isTranslucent(const LumpFacts& facts) const {
    const std::string lower = UnicodeText::lowercased(facts.name);
    return UnicodeText::startsWith(lower, "*rtex078") || UnicodeText::startsWith(lower, "*lowlight");
}

bool HexenIIProfile::isFingerprintName(const std::string& name) const {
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
