#pragma once
// A lazily decoded listing of a WAD for previews and sheets: every lump's facts up front, the lump itself
// only on demand (the decoder may be called from any thread).

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/LumpFacts.h"

#include <functional>
#include <string>
#include <vector>

namespace radidu {

struct TextureDirectory {
    struct Entry {
        LumpFacts facts;
        std::int64_t byteCount = 0;
        std::function<Lump()> decode;

        Entry(LumpFacts lumpFacts, std::int64_t size, std::function<Lump()> decoder)
            : facts(std::move(lumpFacts)), byteCount(size), decode(std::move(decoder)) {}
        // An entry for a lump already in memory: its decoder returns that very lump.
        Entry(const Lump& lump, std::int64_t size) : facts(lump.facts()), byteCount(size), decode([lump] { return lump; }) {}

        const UUID& id() const { return facts.id; }
        const std::string& name() const { return facts.name; }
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
