/*
 * Lets an entry made from a single function go through the same shared LumpDecoder pointer as a
 * listing's entries. Decoding then always dispatches through one interface.
 */
#include "RADIdu/Model/TextureDirectory.h"

namespace radidu {

namespace {

// A decoder of one entry's own, for entries made one at a time.
class FunctionDecoder final : public LumpDecoder {
public:
    explicit FunctionDecoder(std::function<Lump()> decode) : decode_(std::move(decode)) {}
    // The index and id are ignored: the function already knows its one lump.
    Lump lump(std::size_t, const UUID&) const override { return decode_(); }

private:
    std::function<Lump()> decode_;
};

} // namespace

// An empty function leaves the decoder null, so canDecode reports false and decode throws.
TextureDirectory::Entry::Entry(LumpFacts lumpFacts, std::int64_t size, std::function<Lump()> decoder)
    : facts(std::move(lumpFacts)), byteCount(size),
      decoder_(decoder ? std::make_shared<const FunctionDecoder>(std::move(decoder)) : nullptr) {}

// The lump is captured by value, so decoding returns a copy of it each time.
TextureDirectory::Entry::Entry(const Lump& lump, std::int64_t size)
    : Entry(lump.facts(), size, [lump] { return lump; }) {}

Lump TextureDirectory::Entry::decode() const {
    if (!decoder_) throw std::bad_function_call();
    return decoder_->lump(index_, facts.id);
}

} // namespace radidu
