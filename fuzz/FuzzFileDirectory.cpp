// Lists arbitrary bytes as a WAD directory from a file read on demand, and checks it against the listing of
// the same bytes in memory: the same error, or equal facts, byte counts, game and lumps.

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <variant>

using namespace radidu;

namespace {

using Outcome = std::variant<TextureDirectory, WADError>;

template <typename Read> Outcome outcome(Read read) {
    try {
        return read();
    } catch (const WADError& error) {
        return error;
    }
}

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One anonymous file for the whole run, refilled for each input.
    static const int file = ::memfd_create("fuzz-wad", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    require(file >= 0 && ::ftruncate(file, 0) == 0);
    require(::pwrite(file, data, size, 0) == static_cast<ssize_t>(size));

    const std::vector<std::uint8_t> bytes(data, data + size);
    const Outcome memory = outcome([&] { return FormatRegistry::standard().readDirectory(bytes); });
    const Outcome opened =
        outcome([&] { return FormatRegistry::standard().readDirectory(FileSource::open(path)); });

    require(memory.index() == opened.index());
    if (const auto* error = std::get_if<WADError>(&memory)) {
        require(*error == std::get<WADError>(opened));
        return 0;
    }
    const auto& a = std::get<TextureDirectory>(memory);
    const auto& b = std::get<TextureDirectory>(opened);
    require(a.formatID == b.formatID && a.gameProfileID == b.gameProfileID &&
            a.entries.size() == b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        LumpFacts facts = b.entries[i].facts;
        facts.id = a.entries[i].facts.id;
        require(facts == a.entries[i].facts && a.entries[i].byteCount == b.entries[i].byteCount);
        const Lump x = a.lump(a.entries[i]), y = b.lump(b.entries[i]);
        require(y.hasSameContent(x) && y.originalEntry() == x.originalEntry() &&
                y.storedTextureType() == x.storedTextureType());
        // What a listing tells of an entry is what its lump, once built, has.
        require(x.facts() == a.entries[i].facts && y.facts() == b.entries[i].facts);
    }
    return 0;
}
