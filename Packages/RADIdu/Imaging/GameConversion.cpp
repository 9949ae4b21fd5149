/*
 * Converts textures and palette lumps from a source game profile into a target's. The list form
 * walks the lumps in order: opaque lumps go to convertedPalette, and mip textures go to the
 * private convert. That convert takes one path (own-palette target, texture with its own palette,
 * split sky, or shared map) and reindexes every level. Index maps come from table, which splits
 * the target's unreserved indices into normal and glowing sets and matches each source colour in
 * linear light. One Tables cache per run lets textures with the same kinds and see-through pair
 * share a map.
 */
#include "RADIdu/Imaging/GameConversion.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Model/Precondition.h"

#include <set>

namespace radidu {

namespace {

// The most a palette lump may differ from the source game's palette and still be taken for it.
constexpr double samePaletteDifference = 4.0;

} // namespace

// Kinds fold as source × 16 + target, distinct for kind values below 16. A see-through pair scales
// that by 65537 and adds 1 plus from in the high byte and to in the low byte, so the pair {0, 0}
// still differs from no pair. For example, from 3 and to 255 add 1 + 1023.
std::size_t GameConversion::TableKeyHash::operator()(const TableKey& key) const {
    std::size_t value =
        static_cast<std::size_t>(key.sourceKind) * 16 + static_cast<std::size_t>(key.targetKind);
    if (key.seeThrough)
        value = value * 65537 + 1 + (std::size_t{key.seeThrough->from} << 8 | key.seeThrough->to);
    return value;
}

// Each profile is checked before it is moved into its member. format_ is declared after target_,
// so its fallback can already read target_.
GameConversion::GameConversion(std::shared_ptr<const GameProfile> from, std::shared_ptr<const GameProfile> to,
                               FormatPointer format)
    : source_((precondition(from != nullptr, "a game conversion needs a source game"), std::move(from))),
      target_((precondition(to != nullptr, "a game conversion needs a target game"), std::move(to))),
      format_(format ? std::move(format) : FormatRegistry::standard().format(target_->defaultFormatID())) {}

GameConversion::GameConversion(const GameProfile& from, const GameProfile& to, FormatPointer format)
    : GameConversion(from.clone(), to.clone(), std::move(format)) {}

// Only ids are compared, so two profiles with the same id count as the same game.
bool GameConversion::isNeeded() const {
    return source_->id() != target_->id();
}

IndexMap GameConversion::table(SurfaceKind sourceKind, SurfaceKind targetKind,
                               const std::optional<SeeThrough>& seeThrough,
                               const std::optional<Palette>& sourcePalette) const {
    return table(sourceKind, targetKind, seeThrough, sourcePalette.value_or(source_->palette()).colors());
}

IndexMap GameConversion::table(SurfaceKind sourceKind, SurfaceKind targetKind,
                               const std::optional<SeeThrough>& seeThrough,
                               const Palette::Colors& sourceColors) const {
    // Reserved indices are never produced by matching. They are the target's transparent index,
    // reserved only for a transparent target kind, and the see-through target, which only the
    // see-through source index reaches.
    std::set<std::uint8_t> reserved;
    const auto transparentIndex = target_->transparentIndex();
    if (targetKind == SurfaceKind::transparent && transparentIndex) reserved.insert(*transparentIndex);
    if (seeThrough) reserved.insert(seeThrough->to);

    std::set<std::uint8_t> normal;
    std::set<std::uint8_t> glowing;
    const auto fullbrights = target_->fullbrightRange();
    // Each unreserved index goes to glowing when it lies in the target's fullbright range, else to
    // normal; without a range, all go to normal.
    for (int i = 0; i < 256; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        if (reserved.contains(index)) continue;
        (fullbrights && fullbrights->contains(index) ? glowing : normal).insert(index);
    }
    const auto normalQuantizer = ColorQuantizer::shared(target_->palette(), normal);
    // This stays empty when the target kind does not glow, so fullbright source colours then match
    // normal indices only, and the target's fullbrights never appear on a surface that cannot
    // glow.
    std::shared_ptr<const ColorQuantizer> fullbrightQuantizer;
    // A range made up only of reserved indices leaves nothing to glow with; such colours match normally.
    if (fullbrights && target_->fullbrightsGlow(targetKind) && !glowing.empty())
        fullbrightQuantizer = ColorQuantizer::shared(target_->palette(), glowing);

    const auto& linear = ColorSpace::linearTable();
    IndexMap map{};
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        if (seeThrough && index == seeThrough->from) {
            map[i] = seeThrough->to;
            continue;
        }
        const RGB8 color = sourceColors[i];
        // Glowing indices are used only for an index that is fullbright in the source game for its
        // kind, and only when a glowing quantizer exists.
        const ColorQuantizer& quantizer = fullbrightQuantizer && source_->isFullbright(index, sourceKind)
                                              ? *fullbrightQuantizer
                                              : *normalQuantizer;
        map[i] = quantizer.index(linear[color.r], linear[color.g], linear[color.b]);
    }
    return map;
}

// Cached maps always use the source game's palette, which is why a texture with its own palette
// builds a map outside the cache. A returned reference stays valid across later emplaces because
// unordered_map never moves its elements.
const IndexMap& GameConversion::sharedTable(const TableKey& key, Tables& tables) const {
    const auto found = tables.find(key);
    if (found != tables.end()) return found->second;
    return tables.emplace(key, table(key.sourceKind, key.targetKind, key.seeThrough, std::nullopt))
        .first->second;
}

std::optional<MipTexture> GameConversion::convert(const MipTexture& texture, const LumpFacts& facts) const {
    // A fresh cache, so nothing is shared between calls of this form.
    Tables tables;
    return convert(texture, facts, tables);
}

std::optional<MipTexture> GameConversion::convert(const MipTexture& texture, const LumpFacts& facts,
                                                  Tables& tables) const {
    // Same game: the texture comes back as it is, own palette included.
    if (!isNeeded()) return texture;
    const SurfaceKind sourceKind = source_->classify(facts);
    const SurfaceKind targetKind = target_->classify(facts);

    // Pixels are not touched. A texture without a palette takes the source game's, so its indices
    // keep their colours in the target.
    if (target_->texturesHaveOwnPalettes())
        return MipTexture(texture.mips, texture.palette.value_or(source_->palette()));

    std::optional<SeeThrough> seeThrough;
    const auto sourceTransparent = source_->transparentIndex(),
               targetTransparent = target_->transparentIndex();
    // The source's see-through index is pinned to the target's only when both kinds are
    // transparent and both games have a transparent index; otherwise it is matched like any
    // colour.
    if (sourceKind == SurfaceKind::transparent && targetKind == SurfaceKind::transparent &&
        sourceTransparent && targetTransparent)
        seeThrough = SeeThrough{*sourceTransparent, *targetTransparent};

    MipTexture result = texture;
    const auto reindexAll = [&](const IndexMap& map) {
        for (IndexedImage& level : result.mips)
            if (!reindex(level, map)) return false;
        return true;
    };

    // The result drops the palette because its pixels now index the target palette.
    if (texture.palette) {
        Palette::Colors colors;
        try {
            colors = texture.palette->readColors(facts.name);
        } catch (const WADError&) {
            // Matching an unreadable palette as black would blacken the texture; leave it as it is.
            return std::nullopt;
        }
        if (!reindexAll(table(sourceKind, targetKind, seeThrough, colors))) return std::nullopt;
        // Made anew without the palette: resetting it in place trips GCC's uninitialised-use warning at -O3.
        return MipTexture(std::move(result.mips), std::nullopt);
    }

    const auto sourceSky = source_->skyScroll(), targetSky = target_->skyScroll();
    // A sky is split only when both kinds are sky and both games scroll skies; the front layer's
    // transparent index maps onto the target's.
    if (sourceKind == SurfaceKind::sky && targetKind == SurfaceKind::sky && sourceSky && targetSky) {
        const IndexMap& front =
            sharedTable({SurfaceKind::sky, SurfaceKind::sky,
                         SeeThrough{sourceSky->frontTransparentIndex, targetSky->frontTransparentIndex}},
                        tables);
        const IndexMap& back = sharedTable({SurfaceKind::sky, SurfaceKind::sky, std::nullopt}, tables);
        for (IndexedImage& level : result.mips) {
            const std::int64_t width = level.width();
            // The left half is the front layer and the right half the back layer (SkyScroll::layers). A
            // level of odd width has no such halves; matched as a whole through the back map it still ends
            // in the target palette, never left in the source's.
            const std::int64_t frontWidth = width % 2 == 0 ? width / 2 : 0;
            const bool read = level.withMutablePixels([&](std::span<std::uint8_t> pixels) {
                for (std::size_t at = 0; at < pixels.size(); ++at) {
                    // x is the pixel's column in row order. At width 256, columns 0–127 use front
                    // and 128–255 use back; with frontWidth 0, every pixel uses back.
                    const auto x = static_cast<std::int64_t>(at) % width;
                    pixels[at] = (x < frontWidth ? front : back)[pixels[at]];
                }
            });
            // One unreadable level abandons the whole texture, and the partly rewritten copy is
            // discarded.
            if (!read) return std::nullopt;
        }
        return result;
    }

    // Every other texture shares the cached map for its kind pair and see-through pair.
    if (!reindexAll(sharedTable({sourceKind, targetKind, seeThrough}, tables))) return std::nullopt;
    return result;
}

// A lump is replaced only when it is opaque, the format describes it as a palette lump, it parses
// as a palette, and its mean channel difference from the source palette is at most
// samePaletteDifference. Otherwise nothing comes back and the caller keeps the lump.
std::optional<Lump> GameConversion::convertedPalette(const Lump& lump) const {
    const OpaqueLump* opaque = lump.payload().opaqueLump();
    if (!opaque || !format_) return std::nullopt;
    if (!std::holds_alternative<OpaqueLumpKind::PaletteLump>(
            format_->describeOpaque(opaque->type, opaque->bytes).value))
        return std::nullopt;
    try {
        const Palette palette = Palette::fromData(opaque->bytes.data(lump.name()));
        if (GameProfileRegistry::meanChannelDifference(palette, source_->palette()) > samePaletteDifference)
            return std::nullopt;
    } catch (const WADError&) {
        return std::nullopt;
    }
    Lump result = lump;
    // Keeps the directory entry exactly when the bytes come out equal.
    result.setPayload(LumpPayload::opaque(opaque->type, target_->palette().data()));
    return result;
}

GameConversion::Converted GameConversion::convert(const std::vector<Lump>& lumps) const {
    Converted converted;
    if (!isNeeded()) {
        converted.lumps = lumps;
        return converted;
    }
    Tables tables;
    converted.lumps.reserve(lumps.size());
    // The texture types the target tolerates for the format in use, or for its default format when
    // there is none.
    const auto tolerated =
        target_->toleratedTextureLumpTypes(format_ ? format_->id() : target_->defaultFormatID());
    for (const Lump& lump : lumps) {
        // Opaque lumps only go through the palette check and are otherwise passed on unchanged.
        if (lump.payload().opaqueLump()) {
            converted.lumps.push_back(convertedPalette(lump).value_or(lump));
            continue;
        }
        Lump result = lump;
        // Lumps that are neither opaque nor textures are copied unchanged.
        if (const MipTexture* texture = lump.mipTexture()) {
            if (auto newTexture = convert(*texture, lump.facts(), tables)) {
                // Keeps the directory entry exactly when levels and palette come out equal.
                result.setPayload(std::move(*newTexture));
                // A type another game's tools stored the texture under goes where the target game would
                // call it wrong: the target's validation could never clear it.
                if (const auto type = result.storedTextureType(); type && !tolerated.contains(*type)) {
                    // The repair runs only when there is a format; the stored type is cleared
                    // either way.
                    if (format_) format_->repairStoredTextureType(result);
                    result.setStoredTextureType(std::nullopt);
                }
            } else {
                // The lump goes out unchanged and its id is reported.
                converted.unconverted.push_back(lump.id());
            }
        }
        converted.lumps.push_back(std::move(result));
    }
    return converted;
}

Lump GameConversion::convert(const Lump& lump) const {
    // The list form yields exactly one lump per input, so front() exists.
    return std::move(convert(std::vector<Lump>{lump}).lumps.front());
}

} // namespace radidu
