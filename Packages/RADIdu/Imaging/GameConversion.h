#pragma once
// Moves textures from one game to another. Pixels are re-indexed into the target game's palette through
// 256-entry maps built per pair of surface kinds: fullbright colours stay fullbright where the target kind
// may glow and the target's fullbright colours are never produced otherwise, see-through pixels stay
// see-through, and the two layers of a scrolling sky are matched separately. Textures going to a game whose
// textures carry their own palette keep their pixels and take the source palette along. A palette lump
// holding the source game's palette gets the target's. Lumps whose content comes out unchanged keep their
// directory entry. A converted texture takes the target game's texture type, unless the type it was stored
// under is one the target game tolerates. A texture is converted whole or not at all: one whose pixels or own
// palette cannot be read is left as it was and reported. A value; safe on any thread. Throws nothing.

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Imaging/IndexMap.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/LumpFacts.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/UUID.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace radidu {

class GameConversion {
public:
    using FormatPointer = std::shared_ptr<const TextureContainerFormat>;

    // A source index that must map to exactly this target index.
    struct SeeThrough {
        std::uint8_t from = 0;
        std::uint8_t to = 0;
        bool operator==(const SeeThrough&) const = default;
    };

    // What one index map is made for.
    struct TableKey {
        SurfaceKind sourceKind = SurfaceKind::solid;
        SurfaceKind targetKind = SurfaceKind::solid;
        std::optional<SeeThrough> seeThrough;
        bool operator==(const TableKey&) const = default;
    };

    struct Converted {
        // One per lump, in order.
        std::vector<Lump> lumps;
        // The textures left as they were because their pixels or own palette could not be read, in order.
        std::vector<UUID> unconverted;
    };

    // Without a format, the standard registry's format for the target's default format id (which may be
    // absent, and then no palette lump is recognised). Precondition: both profiles.
    GameConversion(std::shared_ptr<const GameProfile> from, std::shared_ptr<const GameProfile> to,
                   FormatPointer format = nullptr);
    // Keeps copies of the profiles.
    GameConversion(const GameProfile& from, const GameProfile& to, FormatPointer format = nullptr);

    const GameProfile& source() const { return *source_; }
    const GameProfile& target() const { return *target_; }
    const FormatPointer& format() const { return format_; }

    // The two games differ.
    bool isNeeded() const;

    // Converts a whole list with one set of index maps.
    Converted convert(const std::vector<Lump>& lumps) const;
    // One lump; a texture that cannot be read comes back unchanged (the list form says which did).
    Lump convert(const Lump& lump) const;
    // One texture with maps of its own; nothing when a level or its own palette cannot be read.
    std::optional<MipTexture> convert(const MipTexture& texture, const LumpFacts& facts) const;

    // One index map from the source palette (or the given one) into the target palette; an unreadable
    // palette matches as all black.
    IndexMap table(SurfaceKind sourceKind, SurfaceKind targetKind,
                   const std::optional<SeeThrough>& seeThrough,
                   const std::optional<Palette>& sourcePalette = std::nullopt) const;

private:
    struct TableKeyHash {
        std::size_t operator()(const TableKey& key) const;
    };
    // The maps already made during one conversion run.
    using Tables = std::unordered_map<TableKey, IndexMap, TableKeyHash>;

    IndexMap table(SurfaceKind sourceKind, SurfaceKind targetKind,
                   const std::optional<SeeThrough>& seeThrough, const Palette::Colors& sourceColors) const;
    const IndexMap& sharedTable(const TableKey& key, Tables& tables) const;
    std::optional<MipTexture> convert(const MipTexture& texture, const LumpFacts& facts,
                                      Tables& tables) const;
    std::optional<Lump> convertedPalette(const Lump& lump) const;

    std::shared_ptr<const GameProfile> source_;
    std::shared_ptr<const GameProfile> target_;
    FormatPointer format_;
};

} // namespace radidu
