/*
 * Looks up, compares and re-pairs the lumps of a texture WAD. The two after-save calls, rebased
 * and shareBytes, are meant for a container just written and the container read back from that
 * file. Both first require lineUp (same lump count and the same names in order), then pair lumps
 * by position. Both use carries to decide where the written lump's old lineage may stand for the
 * freshly read bytes.
 */
#include "RADIdu/Model/TextureContainer.h"

#include "RADIdu/Games/GameProfile.h"

namespace radidu {

TextureContainer TextureContainer::empty(const GameProfile& profile) {
    return TextureContainer({}, profile.defaultFormatID(), profile.id());
}

// Linear scan, so with duplicate ids the first lump wins.
std::optional<std::size_t> TextureContainer::indexOf(const UUID& id) const {
    for (std::size_t i = 0; i < lumps.size(); ++i)
        if (lumps[i].id() == id) return i;
    return std::nullopt;
}

const Lump* TextureContainer::lump(const UUID& id) const {
    const auto index = indexOf(id);
    return index ? &lumps[*index] : nullptr;
}

// Format, game and each lump by position must all agree, so the same lumps in another order
// differ.
bool TextureContainer::hasSameContent(const TextureContainer& other) const {
    if (formatID != other.formatID || gameProfileID != other.gameProfileID) return false;
    if (lumps.size() != other.lumps.size()) return false;
    for (std::size_t i = 0; i < lumps.size(); ++i)
        if (!lumps[i].hasSameContent(other.lumps[i])) return false;
    return true;
}

namespace {

// Keeps where the new slice reads from, but takes the old count and lineage. Callers only use it
// where both counts are equal, so the count does not change.
FileSlice withLineageOf(const FileSlice& slice, const FileSlice& old) {
    return FileSlice(slice.source(), slice.offset(), old.count(), old.lineage());
}

// The read texture, with the old lineages where the stored byte counts agree.
MipTexture carriedTexture(const MipTexture& fresh, const MipTexture& old) {
    // Indexes old.mips by the fresh texture's indices, so the caller must ensure both hold as many
    // mip levels. Levels or palettes whose counts differ, or that are not stored slices, stay as
    // read.
    MipTexture result = fresh;
    for (std::size_t i = 0; i < result.mips.size(); ++i) {
        const FileSlice* now = result.mips[i].storage().storedSlice();
        const FileSlice* before = old.mips[i].storage().storedSlice();
        if (now && before && now->count() == before->count())
            result.mips[i] = IndexedImage(result.mips[i].width(), result.mips[i].height(),
                                          PixelStorage::stored(withLineageOf(*now, *before)));
    }
    if (result.palette && old.palette) {
        const FileSlice* now = result.palette->storedSlice();
        const FileSlice* before = old.palette->storedSlice();
        // The palette is rebuilt with the same counted or uncounted kind it was read with. A
        // mismatch in that kind leaves it as read.
        if (now && before && now->count() == before->count() &&
            result.palette->isCounted() == old.palette->isCounted())
            result.palette = result.palette->isCounted() ? Palette::storedAfterCount(withLineageOf(*now, *before))
                                                         : Palette::stored(withLineageOf(*now, *before));
    }
    return result;
}

// Lineage proves equal bytes only when the old entry came from the format just written and covers as many
// bytes as the new one: that entry's bytes were written as they are.
bool carries(const Lump& old, const Lump& fresh) {
    // An entry missing on either side, or a changed format or entry size, leaves the lump
    // unproven.
    return old.originalEntry() && fresh.originalEntry() &&
           old.originalEntry()->formatID == fresh.originalEntry()->formatID &&
           old.originalEntry()->byteCount() == fresh.originalEntry()->byteCount();
}

// Pairs by name, not id, since the read-back lumps carry ids of their own.
bool lineUp(const TextureContainer& written, const TextureContainer& saved) {
    if (written.lumps.size() != saved.lumps.size()) return false;
    for (std::size_t i = 0; i < written.lumps.size(); ++i)
        if (written.lumps[i].name() != saved.lumps[i].name()) return false;
    return true;
}

// Visits the entry slice first, then the mip and palette slices of a texture, or else the bytes of
// an opaque lump. Parts not stored as slices are skipped.
template <typename Visit> void forEachSlice(const Lump& lump, Visit visit) {
    if (lump.originalEntry()) visit(lump.originalEntry()->slice);
    if (const auto* texture = lump.mipTexture()) {
        for (const auto& level : texture->mips)
            if (const auto* slice = level.storage().storedSlice()) visit(*slice);
        if (texture->palette)
            if (const auto* slice = texture->palette->storedSlice()) visit(*slice);
    } else if (const auto* opaque = lump.payload().opaqueLump()) {
        visit(opaque->bytes);
    }
}

} // namespace

// Keys the result by the written lump's id and keeps its name, but takes the stored texture type
// and metadata from the read-back lump. Two empty containers line up and give an empty map, not
// nullopt.
std::optional<std::unordered_map<UUID, Lump>> TextureContainer::rebased(const TextureContainer& saved) const {
    if (!lineUp(*this, saved)) return std::nullopt;
    std::unordered_map<UUID, Lump> result;
    if (lumps.empty()) return result;

    for (std::size_t i = 0; i < lumps.size(); ++i) {
        const Lump& old = lumps[i];
        const Lump& fresh = saved.lumps[i];
        // Where the bytes are not proven equal, the freshly read slices stay.
        const bool proven = carries(old, fresh);

        std::optional<OriginalEntry> entry = fresh.originalEntry();
        // Only the entry of a proven lump takes the old lineage.
        if (entry && proven) entry->slice = withLineageOf(entry->slice, old.originalEntry()->slice);

        LumpPayload payload = fresh.payload();
        const auto* oldOpaque = old.payload().opaqueLump();
        const auto* newOpaque = fresh.payload().opaqueLump();
        const auto* oldTexture = old.mipTexture();
        const auto* newTexture = fresh.mipTexture();
        // An opaque payload is carried only if the byte counts match, and a texture only if the
        // mip counts match. Any other pairing keeps the payload as read.
        if (proven && oldOpaque && newOpaque && oldOpaque->bytes.count() == newOpaque->bytes.count()) {
            payload = LumpPayload::opaque(newOpaque->type, withLineageOf(newOpaque->bytes, oldOpaque->bytes));
        } else if (proven && oldTexture && newTexture && oldTexture->mips.size() == newTexture->mips.size()) {
            payload = LumpPayload(carriedTexture(*newTexture, *oldTexture));
        }
        result.emplace(old.id(), Lump(old.id(), old.name(), std::move(payload), std::move(entry),
                                      fresh.storedTextureType(), fresh.metadata()));
    }
    return result;
}

// Collects every slice of the read-back lumps as an extent in use, plus, for each proven lump, its
// new offset and count with the old source and offset. It hands both lists to the one buffer all
// slices read from. A read-back container with no slices leaves buffer null and returns false.
bool TextureContainer::shareBytes(const TextureContainer& saved) const {
    if (!lineUp(*this, saved)) return false;
    std::shared_ptr<FileSource> buffer;
    bool one = true;
    std::vector<FileSource::Extent> used;
    std::vector<FileSource::Shared> shared;
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        const Lump& fresh = saved.lumps[i];
        forEachSlice(fresh, [&](const FileSlice& slice) {
            if (!buffer) buffer = slice.source();
            one = one && slice.source() == buffer;
            used.push_back({slice.offset(), slice.count()});
        });
        // Unproven lumps appear only among the extents in use, never in the shared list.
        if (carries(lumps[i], fresh)) {
            const FileSlice& before = lumps[i].originalEntry()->slice;
            const FileSlice& now = fresh.originalEntry()->slice;
            shared.push_back({now.offset(), now.count(), before.source(), before.offset()});
        }
    }
    return buffer && one && buffer->shareBytes(shared, used);
}

} // namespace radidu
