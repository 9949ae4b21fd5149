#pragma once
// One entry of a texture container. Its id stays the same through edits. While its name, payload and
// metadata are unchanged it keeps the directory entry it was read with, so it is written back byte for byte.

#include "RADIdu/Model/LumpFacts.h"
#include "RADIdu/Model/LumpPayload.h"
#include "RADIdu/Model/OriginalEntry.h"
#include "RADIdu/Model/TextureMetadata.h"
#include "RADIdu/Model/UUID.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace radidu {

class Lump {
public:
    Lump(UUID id, std::string name, LumpPayload payload, std::optional<OriginalEntry> originalEntry = std::nullopt,
         std::optional<std::uint8_t> storedTextureType = std::nullopt,
         LumpMetadata metadata = {});
    // A new texture lump with a new id.
    Lump(std::string name, MipTexture texture);

    const UUID& id() const { return id_; }
    const std::string& name() const { return name_; }
    const LumpPayload& payload() const { return payload_; }
    const std::optional<OriginalEntry>& originalEntry() const { return originalEntry_; }
    const LumpMetadata& metadata() const { return metadata_; }
    const std::optional<std::uint8_t>& storedTextureType() const { return storedTextureType_; }

    // Setting a different value drops the kept entry; an equal value keeps it.
    void setName(std::string name);
    void setPayload(LumpPayload payload);
    void setMetadata(LumpMetadata metadata);
    // Never touches the kept entry.
    void setStoredTextureType(std::optional<std::uint8_t> type) { storedTextureType_ = type; }
    // Direct access for a format's own repairs of its entry.
    std::optional<OriginalEntry>& mutableOriginalEntry() { return originalEntry_; }

    const MipTexture* mipTexture() const { return payload_.mipTexture(); }
    LumpFacts facts() const;

    // A copy with a new id; a different name drops the kept entry, an equal or absent one keeps it.
    Lump copy(const std::optional<std::string>& named = std::nullopt) const;
    // Equal names, payloads and metadata; ids, kept entries and stored types are not compared.
    bool hasSameContent(const Lump& other) const;

    // Every byte source the lump reads from, each once, in the order first met.
    std::vector<std::shared_ptr<FileSource>> fileSources() const;
    // Whether every source of the lump still matches the file it was bound to.
    bool isReadable() const;

    bool operator==(const Lump& other) const;

private:
    UUID id_;
    std::string name_;
    LumpPayload payload_;
    std::optional<OriginalEntry> originalEntry_;
    LumpMetadata metadata_;
    std::optional<std::uint8_t> storedTextureType_;
};

} // namespace radidu
