/*
 * Implements a lump's edits, copies and source queries. Each setter compares the new value first
 * and drops the kept directory entry only on a real change, so an untouched lump still writes back
 * byte for byte. facts() summarises without reading pixels. fileSources() gathers the FileSource
 * behind the kept entry, every stored mip level, a stored palette or the opaque bytes, and
 * isReadable checks each of them.
 */
#include "RADIdu/Model/Lump.h"

#include <algorithm>

namespace radidu {

Lump::Lump(UUID id, std::string name, LumpPayload payload, std::optional<OriginalEntry> originalEntry,
           std::optional<std::uint8_t> storedTextureType, LumpMetadata metadata)
    : id_(id), name_(std::move(name)), payload_(std::move(payload)), originalEntry_(std::move(originalEntry)),
      metadata_(std::move(metadata)), storedTextureType_(storedTextureType) {}

Lump::Lump(std::string name, MipTexture texture) : Lump(UUID(), std::move(name), LumpPayload(std::move(texture))) {}

void Lump::setName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    // The entry holds the old name field, so it can no longer describe this lump once the name
    // differs.
    originalEntry_.reset();
}

void Lump::setPayload(LumpPayload payload) {
    if (payload == payload_) return;
    payload_ = std::move(payload);
    originalEntry_.reset();
}

void Lump::setMetadata(LumpMetadata metadata) {
    if (metadata == metadata_) return;
    metadata_ = std::move(metadata);
    originalEntry_.reset();
}

LumpFacts Lump::facts() const {
    std::optional<TextureSize> size;
    if (const auto* texture = mipTexture()) size = TextureSize{texture->width(), texture->height()};
    // textureSize is set only when the payload is a mip texture; nothing here reads pixels.
    return LumpFacts{id_, name_, size, storedTextureType_, metadata_};
}

Lump Lump::copy(const std::optional<std::string>& named) const {
    // The copy starts with the kept entry included, and setName drops it only when the name really
    // differs.
    Lump result = *this;
    result.id_ = UUID();
    if (named) result.setName(*named);
    return result;
}

bool Lump::hasSameContent(const Lump& other) const {
    return name_ == other.name_ && payload_ == other.payload_ && metadata_ == other.metadata_;
}

std::vector<std::shared_ptr<FileSource>> Lump::fileSources() const {
    std::vector<std::shared_ptr<FileSource>> sources;
    auto add = [&](const std::shared_ptr<FileSource>& source) {
        // Sources are compared by pointer, so a file shared by several levels is listed once; null
        // sources are skipped.
        if (source && std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
    };
    if (originalEntry_) add(originalEntry_->slice.source());
    if (const auto* texture = mipTexture()) {
        for (const auto& level : texture->mips)
            if (const auto* slice = level.storage().storedSlice()) add(slice->source());
        if (texture->palette)
            if (const auto* slice = texture->palette->storedSlice()) add(slice->source());
    } else if (const auto* opaque = payload_.opaqueLump()) {
        add(opaque->bytes.source());
    }
    return sources;
}

bool Lump::isReadable() const {
    const auto sources = fileSources();
    // A lump with no sources counts as readable, since all_of over an empty list gives true.
    return std::all_of(sources.begin(), sources.end(), [](const auto& s) { return s->isIntact(); });
}

bool Lump::operator==(const Lump& other) const {
    // Unlike hasSameContent, this also compares the id, the kept entry and the stored type.
    return id_ == other.id_ && name_ == other.name_ && storedTextureType_ == other.storedTextureType_ &&
           metadata_ == other.metadata_ && originalEntry_ == other.originalEntry_ && payload_ == other.payload_;
}

} // namespace radidu
