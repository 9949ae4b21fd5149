#pragma once
// A lazily decoded listing of a WAD for previews and sheets: every lump's facts up front, the lump itself
// only on demand (the decoder may be called from any thread).

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/LumpFacts.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace radidu {

// Builds the lumps of a listing when they are asked for. One serves every entry of a listing, so that an
// entry holds no decoder of its own (a WAD may list a million lumps). Any thread may call it.
class LumpDecoder {
public:
    virtual ~LumpDecoder() = default;
    // The lump at `index` of the listing, with the id its entry was given.
    virtual Lump lump(std::size_t index, const UUID& id) const = 0;
};

struct TextureDirectory {
    class Entry {
    public:
        LumpFacts facts;
        std::int64_t byteCount = 0;

        // An entry whose lump `decoder` makes, at its own cost.
        Entry(LumpFacts lumpFacts, std::int64_t size, std::function<Lump()> decoder);
        // An entry for a lump already in memory: decoding returns that very lump.
        Entry(const Lump& lump, std::int64_t size);
        // The entry at `index` of a listing whose lumps `decoder` builds.
        Entry(LumpFacts lumpFacts, std::int64_t size, std::shared_ptr<const LumpDecoder> decoder,
              std::size_t index)
            : facts(std::move(lumpFacts)), byteCount(size), decoder_(std::move(decoder)), index_(index) {}

        const UUID& id() const { return facts.id; }
        const std::string& name() const { return facts.name; }
        // Throws what the decoder throws (a lump read from a file that has changed throws
        // WADError::unreadable), and std::bad_function_call for an entry made without a decoder.
        Lump decode() const;
        bool canDecode() const { return decoder_ != nullptr; }

    private:
        std::shared_ptr<const LumpDecoder> decoder_;
        std::size_t index_ = 0;
    };

    std::vector<Entry> entries;
    std::string formatID;
    std::string gameProfileID;

    std::vector<LumpFacts> facts() const {
        std::vector<LumpFacts> out;
        out.reserve(entries.size());
        for (const auto& e : entries) out.push_back(e.facts);
        return out;
    }
    Lump lump(const Entry& entry) const { return entry.decode(); }
};

} // namespace radidu
