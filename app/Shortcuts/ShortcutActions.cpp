#include "Shortcuts/ShortcutActions.h"

#include "Document/DocumentError.h"
#include "Document/WADDocument.h"
#include "Import/ImportFileCollector.h"
#include "Platform/FileError.h"
#include "Platform/FileIO.h"
#include "Platform/Text.h"
#include "Platform/UnfinishedFile.h"
#include "Support/AppSettings.h"
#include "Transfer/ExportNaming.h"

#include "TexelforgeKit/Games/GameTag.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADFile/WADFile.h"
#include "RADIdu/Games/UnicodeText.h"
#include "RADIdu/Validation/Validator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace texelforge {

using radidu::GameProfileRegistry;
using radidu::TextureContainer;

namespace {

QString lastComponent(const std::filesystem::path& file) {
    return Text::fromPath(file.filename());
}

// The bytes in low … low + span (a span of 0 counts the bytes equal to low). Each lane of a 32-byte vector
// counts its own bytes, up to 255 vectors at a time so that no lane overflows; built for AVX2 and for plain
// x86-64 (two 16-byte halves), the processor choosing at run time.
using ByteVector = std::uint8_t __attribute__((vector_size(32)));
using SignedByteVector = std::int8_t __attribute__((vector_size(32)));
constexpr std::size_t vectorWidth = sizeof(ByteVector);

// Where the next block of at most 255 vectors ends.
inline std::size_t blockEnd(std::size_t i, std::size_t size) {
    return i + std::min((size - i) / vectorWidth, std::size_t{255}) * vectorWidth;
}

__attribute__((target_clones("avx2", "default"))) std::int64_t
countInRange(const std::uint8_t* pixels, std::size_t size, std::uint8_t low, std::uint8_t span) {
    // A byte is in the range when its distance above `low` is at most `span`, compared without sign. Moved
    // by 128 the distance compares with a sign, which takes one instruction, not two: one comparison counts
    // the bytes outside.
    const auto shift = static_cast<std::uint8_t>(128 - low);
    const auto limit = static_cast<std::int8_t>(span - 128);
    std::int64_t outside = 0;
    std::size_t i = 0;
    while (size - i >= vectorWidth) {
        ByteVector lanes{};
        for (const std::size_t end = blockEnd(i, size); i < end; i += vectorWidth) {
            ByteVector block;
            std::memcpy(&block, pixels + i, vectorWidth);
            // A true comparison is all ones: subtracting it adds one.
            lanes -= reinterpret_cast<ByteVector>(reinterpret_cast<SignedByteVector>(block + shift) > limit);
        }
        // The lanes summed eight at a time in 64-bit words: pairs, then fours, then eights.
        using WordVector = std::uint64_t __attribute__((vector_size(32)));
        constexpr std::uint64_t bytes = 0x00FF00FF00FF00FF;
        auto words = reinterpret_cast<WordVector>(lanes);
        words = (words & bytes) + ((words >> 8) & bytes);
        words += words >> 16;
        words += words >> 32;
        for (std::size_t word = 0; word < vectorWidth / sizeof(std::uint64_t); ++word)
            outside += static_cast<std::int64_t>(words[word] & 0xFFFF);
    }
    std::int64_t total = static_cast<std::int64_t>(i) - outside;
    for (; i < size; ++i)
        total += static_cast<std::uint8_t>(pixels[i] - low) <= span;
    return total;
}

// The pixels of a texture's first level that glow, counted the way the validator counts them, only faster:
// the glowing indices are a range (less the see-through index of a see-through texture), which the loop
// compares against in bulk; any other set goes through a table.
class FullbrightCounter {
public:
    FullbrightCounter(const radidu::GameProfile& profile, radidu::SurfaceKind kind) {
        for (int index = 0; index < 256; ++index)
            table_[static_cast<std::size_t>(index)] =
                profile.isFullbright(static_cast<std::uint8_t>(index), kind);
        int first = 0;
        while (first < 256 && !table_[static_cast<std::size_t>(first)])
            ++first;
        int last = 255;
        while (last >= first && !table_[static_cast<std::size_t>(last)])
            --last;
        if (first > last) return;
        low_ = static_cast<std::uint8_t>(first);
        span_ = static_cast<std::uint8_t>(last - first);
        int holes = 0;
        for (int index = first; index <= last; ++index) {
            if (table_[static_cast<std::size_t>(index)]) continue;
            ++holes;
            hole_ = static_cast<std::uint8_t>(index);
        }
        ranged_ = holes == 0 ? Shape::range : holes == 1 ? Shape::rangeWithHole : Shape::table;
    }

    std::int64_t count(std::span<const std::uint8_t> pixels) const {
        std::int64_t total = 0;
        switch (ranged_) {
        case Shape::empty:
            return 0;
        case Shape::table:
            for (const std::uint8_t index : pixels)
                total += table_[index];
            return total;
        case Shape::range:
        case Shape::rangeWithHole:
            break;
        }
        total = countInRange(pixels.data(), pixels.size(), low_, span_);
        if (ranged_ == Shape::rangeWithHole) total -= countInRange(pixels.data(), pixels.size(), hole_, 0);
        return total;
    }

    // Whether the glowing indices are exactly low … high (whole), or those less `index` when it is among
    // them: the count is then the pixels in the range, less those equal to `index`. None for another set.
    enum class FromRange { whole, lessIndex };
    std::optional<FromRange> fromRange(std::uint8_t low, std::uint8_t high, std::uint8_t index) const {
        bool whole = true;
        bool lessIndex = low <= index && index <= high;
        for (int i = 0; i < 256; ++i) {
            const bool glows = table_[static_cast<std::size_t>(i)] != 0;
            const bool within = low <= i && i <= high;
            whole = whole && glows == within;
            lessIndex = lessIndex && glows == (within && i != index);
        }
        if (whole) return FromRange::whole;
        if (lessIndex) return FromRange::lessIndex;
        return std::nullopt;
    }

private:
    enum class Shape { empty, range, rangeWithHole, table };
    std::array<std::uint8_t, 256> table_{};
    Shape ranged_ = Shape::empty;
    std::uint8_t low_ = 0;
    std::uint8_t span_ = 0;
    std::uint8_t hole_ = 0;
};

// Glowing pixels counted while the file is read, each texture's first level as soon as the stretch holding
// it arrives, while its bytes are still in the cache: a pass after the whole file is read fetches them
// from memory again, which takes about as long as the read. Where a first level lies is guessed from the
// directory and the texture headers as read; a count serves only a lump whose first level is stored at
// exactly those bytes of the same buffer (anything else is counted as before). What is counted is the
// format's glowing range, when all of the format's games that glow agree on it and on their see-through
// index; the pixels of that index, which a see-through texture's glowing ones leave out, only for the few
// textures that need them, once they are known.
class GlowTally {
public:
    // FileIO::PieceObserver: called from several threads at once.
    void observe(std::int64_t offset, std::span<const std::uint8_t> bytes) {
        const std::uint8_t* base = bytes.data() - offset;
        if (!prepared_.load(std::memory_order_acquire)) {
            // Only the directory's own read prepares; the header was in the buffer before anything was read.
            if (isDirectory(base, offset, bytes.size())) prepare(base, bytes);
            return;
        }
        if (!glows_ || base != base_) return;
        const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
        auto lump =
            std::lower_bound(lumps_.begin(), lumps_.end(), offset,
                             [](const Stored& stored, std::int64_t at) { return stored.offset < at; });
        for (; lump != lumps_.end() && lump->offset < end; ++lump)
            count(static_cast<std::size_t>(lump - lumps_.begin()), offset, end);
    }

    // How the counts serve `counter`: none when its glowing indices are not what was counted.
    std::optional<FullbrightCounter::FromRange> serving(const FullbrightCounter& counter) const {
        if (!glows_) return std::nullopt;
        return counter.fromRange(low_, high_, index_);
    }

    // The glowing pixels, as `use` has them, of the first level of the lump of directory entry `entry` in
    // `bytes`, `count` pixels as its texture header has them (the header the counting read too); none where
    // they were not counted.
    std::optional<std::int64_t> glowingOfEntry(FullbrightCounter::FromRange use, const std::uint8_t* bytes,
                                               std::size_t entry, std::int64_t count) const {
        if (!glows_ || bytes != base_ || entry >= slotOfEntry_.size() || slotOfEntry_[entry] == noSlot)
            return std::nullopt;
        const auto& counted = counted_[slotOfEntry_[entry]];
        if (counted.count != count) return std::nullopt;
        if (use == FullbrightCounter::FromRange::whole) return counted.inRange;
        return counted.inRange -
               countInRange(base_ + counted.first, static_cast<std::size_t>(count), index_, 0);
    }

    // Once the file's `size` bytes are read, on the reading thread: the first levels that no stretch held
    // whole are counted now.
    void finish(std::int64_t size) {
        if (!glows_) return;
        for (std::size_t slot = 0; slot < counted_.size(); ++slot)
            if (counted_[slot].count == 0) count(slot, 0, size);
    }

private:
    struct Stored {
        std::int64_t offset;
        std::int64_t size;
        std::uint32_t entry;
    };
    static constexpr std::uint32_t noSlot = 0xFFFFFFFF;
    struct Counted {
        std::int64_t count = 0;
        std::int64_t inRange = 0;
        // Where the first level starts in the file.
        std::int64_t first = 0;
    };
    static constexpr std::int64_t textureHeaderSize = 40;
    static constexpr std::int64_t maximumSide = std::int64_t{1} << 16;

    static std::int64_t uint32At(const std::uint8_t* at) {
        return static_cast<std::int64_t>(at[0]) | static_cast<std::int64_t>(at[1]) << 8 |
               static_cast<std::int64_t>(at[2]) << 16 | static_cast<std::int64_t>(at[3]) << 24;
    }

    // Counts the first level of the lump in `slot` when the bytes from `begin` to `end` of the file hold
    // its texture header and the level, both within the lump (the only bytes of it that are read).
    void count(std::size_t slot, std::int64_t begin, std::int64_t end) {
        const std::int64_t offset = lumps_[slot].offset;
        end = std::min(end, offset + lumps_[slot].size);
        if (end - offset < textureHeaderSize) return;
        const std::uint8_t* header = base_ + offset;
        const std::int64_t width = uint32At(header + 16);
        const std::int64_t height = uint32At(header + 20);
        const std::int64_t first = offset + uint32At(header + 24);
        if (width <= 0 || height <= 0 || width > maximumSide || height > maximumSide) return;
        const std::int64_t pixels = width * height;
        if (first < begin || first > end - pixels) return;
        auto& counted = counted_[slot];
        counted.count = pixels;
        counted.first = first;
        counted.inRange = countInRange(base_ + first, static_cast<std::size_t>(pixels), low_, high_ - low_);
    }

    static bool isDirectory(const std::uint8_t* base, std::int64_t offset, std::size_t size) {
        const std::int64_t count = uint32At(base + 4);
        return offset == uint32At(base + 8) && count > 0 &&
               static_cast<std::int64_t>(size) == count * radidu::WADFile::entrySize;
    }

    void prepare(const std::uint8_t* base, std::span<const std::uint8_t> directory) {
        base_ = base;
        std::optional<std::array<std::uint8_t, 3>> glow;
        bool agreed = true;
        for (const auto& format : radidu::FormatRegistry::standard().formats()) {
            if (!format->matches(std::span<const std::uint8_t>(base, radidu::WADFile::headerSize))) continue;
            for (const auto& game : GameProfileRegistry::standard().games(format->id())) {
                const auto range = game->fullbrightRange();
                if (!range) continue;
                const std::array<std::uint8_t, 3> mine{range->lowerBound, range->upperBound,
                                                       game->transparentIndex().value_or(range->lowerBound)};
                agreed = agreed && (!glow || *glow == mine);
                glow = mine;
            }
            break;
        }
        if (glow && agreed) {
            std::tie(low_, high_, index_) = std::tuple((*glow)[0], (*glow)[1], (*glow)[2]);
            glows_ = low_ <= high_;
            const auto entries = directory.size() / static_cast<std::size_t>(radidu::WADFile::entrySize);
            lumps_.reserve(entries);
            for (std::size_t i = 0; i < entries; ++i) {
                const auto* entry =
                    directory.data() + i * static_cast<std::size_t>(radidu::WADFile::entrySize);
                const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(uint32At(entry)));
                // Compressed lumps keep no first level as it is.
                if (offset >= radidu::WADFile::headerSize && entry[13] == 0)
                    lumps_.push_back({offset, uint32At(entry + 4), static_cast<std::uint32_t>(i)});
            }
            std::sort(lumps_.begin(), lumps_.end(),
                      [](const Stored& a, const Stored& b) { return a.offset < b.offset; });
            counted_.resize(lumps_.size());
            slotOfEntry_.assign(entries, noSlot);
            for (std::size_t slot = 0; slot < lumps_.size(); ++slot)
                slotOfEntry_[lumps_[slot].entry] = static_cast<std::uint32_t>(slot);
        }
        prepared_.store(true, std::memory_order_release);
    }

    std::atomic<bool> prepared_{false};
    const std::uint8_t* base_ = nullptr;
    bool glows_ = false;
    std::uint8_t low_ = 0;
    std::uint8_t high_ = 0;
    std::uint8_t index_ = 0;
    std::vector<Stored> lumps_;
    std::vector<Counted> counted_;
    std::vector<std::uint32_t> slotOfEntry_;
};

// What is done per lump is independent: a WAD of thousands of lumps is gone through in runs of this many
// on every core.
constexpr std::size_t lumpsPerRun = 256;

// The kind of each texture lump by its index; other lumps have none.
std::vector<std::optional<radidu::SurfaceKind>> kindsOf(const radidu::GameProfile& profile,
                                                        const std::vector<radidu::LumpFacts>& facts) {
    std::vector<std::optional<radidu::SurfaceKind>> kinds(facts.size());
    radidu::parallelForRuns(facts.size(), lumpsPerRun, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (facts[i].isTexture()) kinds[i] = profile.classify(facts[i]);
        }
    });
    return kinds;
}

// What needs attention by each lump's index (a list per lump: a map of a million lumps costs more than the
// checks), and apart from it the glowing pixels of each lump by its index (0 where none glow), which most
// textures of a game with fullbrights have.
struct FoundIssues {
    std::vector<std::vector<radidu::Issue>> attention;
    std::vector<std::int64_t> glowing;

    // A lump's issues as Validator::validate has them: those needing attention, then its glowing pixels,
    // the most severe first. Null when it has none; `merged` holds them where both are found.
    const std::vector<radidu::Issue>* of(std::size_t index, std::vector<radidu::Issue>& merged) const {
        const auto& found = attention[index];
        if (glowing.empty() || glowing[index] < 1) return found.empty() ? nullptr : &found;
        const auto moreSevere = [](const radidu::Issue& a, const radidu::Issue& b) {
            return a.severity() > b.severity();
        };
        radidu::Issue glow(radidu::Issue::Kind::fullbrightPixels(glowing[index]));
        merged = found;
        // The validator's issues come sorted: the new one goes after those as severe, as a stable sort puts
        // it, without the buffer a stable sort takes.
        if (std::is_sorted(merged.begin(), merged.end(), moreSevere)) {
            merged.insert(std::upper_bound(merged.begin(), merged.end(), glow, moreSevere), std::move(glow));
        } else {
            merged.push_back(std::move(glow));
            std::stable_sort(merged.begin(), merged.end(), moreSevere);
        }
        return &merged;
    }
};

// Where the glowing pixels of the textures' first levels come from. `known` is asked on one thread for each
// texture in turn, with how the counts made while reading serve the texture's kind: the count when it is
// known already, else none, the texture then readied for `count`, which counts it on any thread.
struct FirstLevels {
    std::function<std::optional<std::int64_t>(std::size_t lump,
                                              std::optional<FullbrightCounter::FromRange> counted)>
        known;
    std::function<std::int64_t(std::size_t lump, const FullbrightCounter& counter)> count;
};

// The issues of every lump, with the lumps' kinds already known.
FoundIssues findIssues(const radidu::GameProfile& profile, const std::vector<radidu::LumpFacts>& facts,
                       const std::vector<std::optional<radidu::SurfaceKind>>& kinds,
                       const FirstLevels& levels, const GlowTally* tally) {
    FoundIssues result;
    if (!profile.fullbrightRange()) {
        result.attention = radidu::Validator(profile).attentionIssuesInOrder(facts);
        return result;
    }
    struct Candidate {
        std::size_t lump;
        radidu::SurfaceKind kind;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (kinds[i] && profile.fullbrightsGlow(*kinds[i])) candidates.push_back({i, *kinds[i]});
    }
    std::map<radidu::SurfaceKind, FullbrightCounter> counters;
    // How the counts made while reading serve each kind's counter.
    std::map<radidu::SurfaceKind, std::optional<FullbrightCounter::FromRange>> tallyUse;
    for (const auto& candidate : candidates) {
        const auto [counter, made] = counters.try_emplace(candidate.kind, profile, candidate.kind);
        if (made) tallyUse[candidate.kind] = tally ? tally->serving(counter->second) : std::nullopt;
    }
    std::vector<std::int64_t> counts(candidates.size());
    // Those not known already (a few, where the counts made while reading serve) are counted after the
    // validator, which spreads its own work over the pool.
    std::vector<std::size_t> left;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (const auto count = levels.known(candidates[c].lump, tallyUse.at(candidates[c].kind)))
            counts[c] = *count;
        else
            left.push_back(c);
    }
    result.attention = radidu::Validator(profile).attentionIssuesInOrder(facts);
    radidu::parallelForRuns(left.size(), 32, [&](std::size_t begin, std::size_t end) {
        for (std::size_t l = begin; l < end; ++l) {
            const auto& candidate = candidates[left[l]];
            counts[left[l]] = levels.count(candidate.lump, counters.at(candidate.kind));
        }
    });
    result.glowing.assign(facts.size(), 0);
    for (std::size_t c = 0; c < candidates.size(); ++c)
        result.glowing[candidates[c].lump] = counts[c];
    return result;
}

// Unreadable pixels count as none, as the validator has them.
std::int64_t glowingPixels(const radidu::IndexedImage& level, const FullbrightCounter& counter) {
    return level.withPixels([&](std::span<const std::uint8_t> pixels) { return counter.count(pixels); })
        .value_or(0);
}

// The first levels of a container's textures. Pixels stored in a source still in memory are looked at where
// they are, the source's bytes taken once for all its textures: taking them for each (under the source's
// lock) from every thread at once costs more than counting a small texture. Others are read as usual.
class ContainerLevels {
public:
    explicit ContainerLevels(const TextureContainer& container)
        : container_(container), inMemory_(container.lumps.size()) {}

    FirstLevels levels() {
        return {[this](std::size_t lump, std::optional<FullbrightCounter::FromRange>) {
                    find(lump);
                    return std::optional<std::int64_t>();
                },
                [this](std::size_t lump, const FullbrightCounter& counter) {
                    if (inMemory_[lump]) return counter.count(*inMemory_[lump]);
                    return glowingPixels(level(lump), counter);
                }};
    }

private:
    const radidu::IndexedImage& level(std::size_t lump) const {
        return container_.lumps[lump].mipTexture()->mips.front();
    }

    void find(std::size_t lump) {
        const auto* slice = level(lump).storage().storedSlice();
        if (!slice) return;
        if (held_.empty() || held_.back().source != slice->source().get())
            held_.push_back({slice->source().get(), slice->source()->bytesInMemory()});
        const auto& bytes = held_.back().bytes;
        if (!bytes) return;
        const auto size = static_cast<std::int64_t>(bytes->size());
        // Outside the bytes it is unreadable, which counts as none.
        if (slice->offset() < 0 || slice->count() < 0 || slice->offset() > size - slice->count()) {
            inMemory_[lump].emplace();
            return;
        }
        inMemory_[lump].emplace(bytes->data() + slice->offset(), static_cast<std::size_t>(slice->count()));
    }

    // A source's bytes, kept while the spans into them are counted.
    struct HeldSource {
        const radidu::FileSource* source = nullptr;
        std::shared_ptr<const radidu::ByteBuffer> bytes;
    };
    const TextureContainer& container_;
    std::vector<std::optional<std::span<const std::uint8_t>>> inMemory_;
    std::vector<HeldSource> held_;
};

} // namespace

// Every issue of every lump, fullbright pixels included: what Validator::validate finds, in its order.
radidu::Validator::IssueMap ShortcutActions::issues(const TextureContainer& container,
                                                    const radidu::GameProfile& profile,
                                                    const std::vector<radidu::LumpFacts>& facts) {
    if (!profile.fullbrightRange()) return radidu::Validator(profile).attentionIssues(facts);
    ContainerLevels levels(container);
    const auto found = findIssues(profile, facts, kindsOf(profile, facts), levels.levels(), nullptr);
    radidu::Validator::IssueMap result;
    std::vector<radidu::Issue> merged;
    for (std::size_t i = 0; i < container.lumps.size(); ++i)
        if (const auto* lumpIssues = found.of(i, merged))
            result.insert_or_assign(container.lumps[i].id(), *lumpIssues);
    return result;
}

PerWADMemory<QString>& ShortcutActions::gameMemory() {
    static PerWADMemory<QString> memory(QStringLiteral("gameByFile"), filesRemembered, AppSettings::store());
    return memory;
}

ShortcutActions::Path ShortcutActions::standardized(const Path& file) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

// Reading

namespace {

// How long a reader waits for another program's write in place of the file to end.
constexpr std::chrono::seconds writeInPlaceWait{5};

// What `use` makes of the file's bytes, the reading's errors and the format's turned into unreadable.
template <typename Use>
auto fromWAD(const std::filesystem::path& file, const FileIO::PieceObserver& observer, Use&& use) {
    // A file another program is writing in place now is read once that write is done, for a while.
    const auto until = std::chrono::steady_clock::now() + writeInPlaceWait;
    try {
        for (;;) {
            try {
                return use(WADDocument::readWAD(file, false, observer));
            } catch (const FileError& error) {
                if (error.kind() != FileError::Kind::beingWritten) throw;
                while (UnfinishedFile::beingWritten(file)) {
                    if (std::chrono::steady_clock::now() >= until) throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
        }
    } catch (const FileError& error) {
        throw ShortcutError::unreadable(lastComponent(file), error.errorDescription());
    } catch (const radidu::WADError& error) {
        throw ShortcutError::unreadable(
            lastComponent(file), DocumentError(error, DocumentError::Operation::opening).fullDescription());
    }
}

} // namespace

std::pair<TextureContainer, ShortcutActions::ProfilePointer>
ShortcutActions::read(const Path& file, const FileIO::PieceObserver& observer) {
    radidu::FileSource::Origin origin;
    TextureContainer container = fromWAD(file, observer, [&](FileIO::Parts parts) {
        origin = std::move(parts.origin);
        return radidu::FormatRegistry::standard().read(std::move(parts.bytes));
    });

    // Every lump of one file reads from one source: bound to a private clone, so that the file may change
    // under us without changing what was read. Where no clone can be made the source goes on reading the
    // bytes read above, which are the program's own: copying them (keepInMemory) would only cost time.
    for (const auto& lump : container.lumps) {
        if (!lump.originalEntry()) continue;
        (void)lump.originalEntry()->slice.source()->bind(file, true, origin);
        break;
    }

    auto profile = chosenGame(file, container.formatID);
    if (!profile) profile = GameProfileRegistry::standard().resolve(container.gameProfileID);
    return {std::move(container), std::move(profile)};
}

ShortcutActions::ProfilePointer ShortcutActions::chosenGame(const Path& file, const std::string& formatID) {
    const auto candidates = GameProfileRegistry::standard().games(formatID);
    const auto candidate = [&](const std::string& id) -> ProfilePointer {
        for (const auto& profile : candidates) {
            if (profile->id() == id) return profile;
        }
        return nullptr;
    };
    if (const auto tag = texelforgekit::GameTag::read(file)) {
        if (auto profile = candidate(*tag)) return profile;
    }
    if (const auto remembered = gameMemory().value(standardized(file))) {
        if (auto profile = candidate(Text::toUTF8(*remembered))) return profile;
    }
    return nullptr;
}

// Checking and listing

namespace {

// A WAD as checking and listing see it: the listing of its directory over the file's bytes in memory (no
// lump is built unless asked for), the game, and each lump's facts, kind and issues by its index.
struct Listing {
    radidu::TextureDirectory directory;
    // The file's bytes, which the directory's source holds.
    const std::uint8_t* bytes = nullptr;
    ShortcutActions::ProfilePointer profile;
    std::vector<radidu::LumpFacts> facts;
    std::vector<std::optional<radidu::SurfaceKind>> kinds;
    FoundIssues found;
};

// The lump of a listed texture, built only when its pixels or palette are asked for. None where the bytes
// no longer make one, which a listing over bytes in memory never sees.
std::optional<radidu::Lump> listedLump(const Listing& listing, std::size_t index) {
    try {
        auto lump = listing.directory.entries[index].decode();
        if (lump.mipTexture()) return lump;
    } catch (const radidu::WADError&) {
    }
    return std::nullopt;
}

// The first levels of a listing's textures: their glowing pixels as counted while the file was read, else
// counted in their lump.
FirstLevels listedLevels(const Listing& listing, const GlowTally& tally) {
    return {[&](std::size_t lump,
                std::optional<FullbrightCounter::FromRange> counted) -> std::optional<std::int64_t> {
                if (!counted) return std::nullopt;
                const auto& size = *listing.facts[lump].textureSize;
                return tally.glowingOfEntry(*counted, listing.bytes, lump, size.width * size.height);
            },
            [&](std::size_t lump, const FullbrightCounter& counter) -> std::int64_t {
                const auto texture = listedLump(listing, lump);
                return texture ? glowingPixels(texture->mipTexture()->mips.front(), counter) : 0;
            }};
}

// The file read into a listing, its glowing pixels counted by `tally` as the bytes arrive. Throws unreadable.
Listing readListing(const std::filesystem::path& file, GlowTally& tally) {
    Listing listing;
    std::int64_t size = 0;
    listing.directory = fromWAD(
        file, [&](std::int64_t offset, std::span<const std::uint8_t> bytes) { tally.observe(offset, bytes); },
        [&](FileIO::Parts parts) {
            listing.bytes = parts.bytes.data();
            size = static_cast<std::int64_t>(parts.bytes.size());
            return radidu::FormatRegistry::standard().readDirectory(std::move(parts.bytes));
        });
    tally.finish(size);
    listing.profile = ShortcutActions::chosenGame(file, listing.directory.formatID);
    if (!listing.profile)
        listing.profile = GameProfileRegistry::standard().resolve(listing.directory.gameProfileID);
    const auto& profile = *listing.profile;

    listing.facts = listing.directory.facts();
    listing.kinds = kindsOf(profile, listing.facts);
    listing.found = findIssues(profile, listing.facts, listing.kinds, listedLevels(listing, tally), &tally);
    return listing;
}

} // namespace

QStringList ShortcutActions::check(const Path& file) {
    const radidu::ParallelBurst burst;
    GlowTally tally;
    const auto listing = readListing(file, tally);
    // Lump by lump in directory order, each lump's issues as issues() has them.
    QStringList lines;
    std::vector<radidu::Issue> merged;
    for (std::size_t i = 0; i < listing.facts.size(); ++i) {
        const auto* lumpIssues = listing.found.of(i, merged);
        if (!lumpIssues) continue;
        for (const auto& issue : *lumpIssues) {
            //: Shortcuts Check WAD: one problem; the texture's name and the message
            lines.push_back(tr("%1: %2").arg(Text::toQString(listing.facts[i].name),
                                             texelforgekit::LumpDescription::message(issue)));
        }
    }
    return lines;
}

void ShortcutActions::describeTextures(const Path& file, const PrepareLines& prepare,
                                       const std::function<void(std::size_t, const TextureLine&)>& describe) {
    // Reading, the facts, the issues and the descriptions are passes over the pool one after the other.
    const radidu::ParallelBurst burst;
    GlowTally tally;
    const auto listing = readListing(file, tally);
    const auto& profile = *listing.profile;
    const auto& found = listing.found;
    // Only a decal WAD's see-through textures have a decal colour, which takes the texture's palette.
    const bool decalWAD = profile.isDecalWAD(Text::toUTF8(lastComponent(file)));
    struct IssueHash {
        std::size_t operator()(const radidu::Issue::Kind& kind) const { return kind.hashValue(); }
    };
    const std::size_t count = listing.facts.size();
    // Thousands of textures share a few messages (glow counts repeat across a WAD): each is made (and
    // translated) once, before the textures are described, those of the issues that need attention by their
    // kind, then those of glowing pixels by their count.
    std::vector<QString> messages;
    std::unordered_map<radidu::Issue::Kind, std::size_t, IssueHash> attentionMessages;
    std::vector<std::int64_t> glowCounts;
    std::unordered_map<std::int64_t, std::uint32_t> glowSlots;
    // Each texture's glow count by its place in glowCounts; none for one without glowing pixels.
    constexpr std::uint32_t noGlow = 0xFFFFFFFF;
    std::vector<std::uint32_t> glowSlot(found.glowing.empty() ? 0 : count, noGlow);
    for (std::size_t i = 0; i < count; ++i) {
        if (!listing.kinds[i]) continue;
        for (const auto& issue : found.attention[i]) {
            if (const auto [made, added] = attentionMessages.try_emplace(issue.kind, messages.size()); added)
                messages.push_back(texelforgekit::LumpDescription::message(issue));
        }
        if (glowSlot.empty() || found.glowing[i] < 1) continue;
        const auto [slot, added] =
            glowSlots.try_emplace(found.glowing[i], static_cast<std::uint32_t>(glowCounts.size()));
        if (added) glowCounts.push_back(found.glowing[i]);
        glowSlot[i] = slot->second;
    }
    const std::size_t firstGlow = messages.size();
    messages.resize(firstGlow + glowCounts.size());
    // Made on every thread: a WAD of random pixels has hundreds of distinct counts.
    radidu::parallelFor(glowCounts.size(), [&](std::size_t g) {
        messages[firstGlow + g] = texelforgekit::LumpDescription::message(
            radidu::Issue(radidu::Issue::Kind::fullbrightPixels(glowCounts[g])));
    });
    prepare((count + lumpsPerRun - 1) / lumpsPerRun, messages);
    radidu::parallelForRuns(count, lumpsPerRun, [&](std::size_t begin, std::size_t end) {
        // A few kinds serve thousands of textures: each title is made (and translated) once per run.
        std::map<std::tuple<radidu::SurfaceKind, bool, bool>, QString> frameLessKinds;
        std::vector<radidu::Issue> merged;
        QString framed;
        std::vector<const QString*> issues;
        for (std::size_t i = begin; i < end; ++i) {
            if (!listing.kinds[i]) continue;
            const auto& facts = listing.facts[i];
            const auto kind = *listing.kinds[i];
            bool decal = false;
            if (decalWAD) {
                if (const auto lump = listedLump(listing, i))
                    decal = profile.decalColor(*lump->mipTexture(), kind, true).has_value();
            }
            const auto frame = profile.animationFrame(facts);
            const bool translucent = profile.isTranslucent(facts);
            const QString* title = &framed;
            if (frame) {
                framed = texelforgekit::LumpDescription::kindTitle(kind, frame, translucent, decal);
            } else {
                auto [known, made] = frameLessKinds.try_emplace({kind, translucent, decal});
                if (made)
                    known->second =
                        texelforgekit::LumpDescription::kindTitle(kind, frame, translucent, decal);
                title = &known->second;
            }
            issues.clear();
            const QString* glow =
                glowSlot.empty() || glowSlot[i] == noGlow ? nullptr : &messages[firstGlow + glowSlot[i]];
            // Most textures have glowing pixels alone, which need no merging.
            if (found.attention[i].empty()) {
                if (glow) issues.push_back(glow);
            } else if (const auto* lumpIssues = found.of(i, merged)) {
                for (const auto& issue : *lumpIssues)
                    issues.push_back(issue.kind.as<radidu::Issue::Kind::FullbrightPixels>()
                                         ? glow
                                         : &messages[attentionMessages.at(issue.kind)]);
            }
            describe(begin / lumpsPerRun, TextureLine{facts.name, facts.textureSize->width,
                                                      facts.textureSize->height, *title, issues});
        }
    });
}

std::vector<ShortcutActions::TextureFacts> ShortcutActions::textures(const Path& file) {
    std::vector<std::vector<TextureFacts>> runs;
    describeTextures(
        file, [&](std::size_t count, std::span<const QString>) { runs.resize(count); },
        [&](std::size_t run, const TextureLine& line) {
            QStringList issues;
            for (const auto* issue : line.issues)
                issues.push_back(*issue);
            runs[run].push_back({Text::toQString(line.name), line.width, line.height, line.kind, issues});
        });
    std::vector<TextureFacts> result;
    for (auto& run : runs)
        result.insert(result.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    return result;
}

// Exporting

std::string ShortcutActions::uniqueFileName(const std::string& name, std::set<std::string>& used) {
    const std::filesystem::path path(name);
    const std::string base = path.stem().string();
    const std::string extension = path.extension().string();
    std::string kept = name;
    for (std::int64_t number = 2; used.count(radidu::UnicodeText::lowercased(kept)) > 0; ++number)
        kept = base + " " + std::to_string(number) + extension;
    used.insert(radidu::UnicodeText::lowercased(kept));
    return kept;
}

std::vector<ShortcutActions::ExportedFile>
ShortcutActions::exportTextures(const Path& file, const std::optional<QStringList>& names,
                                std::optional<texelforgekit::TextureCategory> category) {
    std::vector<ExportedFile> result;
    exportTextures(file, names, category,
                   [&](ExportedFile&& exported) { result.push_back(std::move(exported)); });
    return result;
}

QStringList ShortcutActions::exportTextures(const Path& file, const std::optional<QStringList>& names,
                                            std::optional<texelforgekit::TextureCategory> category,
                                            const std::function<void(ExportedFile&&)>& take) {
    // Named, not bound: the loop's lambda below captures them.
    const auto read_ = read(file);
    const radidu::TextureContainer& container = read_.first;
    const ProfilePointer& profile = read_.second;
    const QString wadName = lastComponent(file);
    std::optional<std::set<std::string>> wanted;
    QStringList missing;
    if (names) {
        wanted.emplace();
        std::set<std::string> textures;
        for (const auto& lump : container.lumps)
            if (lump.mipTexture()) textures.insert(radidu::UnicodeText::lowercased(lump.name()));
        for (const auto& name : *names) {
            auto lowercased = radidu::UnicodeText::lowercased(Text::toUTF8(name));
            if (textures.count(lowercased) == 0 && wanted->count(lowercased) == 0) missing.push_back(name);
            wanted->insert(std::move(lowercased));
        }
    }
    const texelforgekit::TextureRendering rendering(profile, 1.0, std::nullopt, Text::toUTF8(wadName));
    // Drawn and compressed on the pool's threads, as the window exports, and handed over in container order
    // as soon as each one's turn comes, by whichever thread finished the texture whose turn it was. Holding
    // every PNG until the end would cost the memory of all of them, and the system time of finding that
    // memory, which is more than their writing; a thread that gets too far ahead of the handing over waits.
    struct Drawn {
        bool chosen = false;
        std::optional<QByteArray> png;
        // What drawing it threw, given in its turn: every texture has to come to its turn.
        std::exception_ptr error;
        bool done = false;
    };
    const std::size_t count = container.lumps.size();
    const std::size_t window = 8 * radidu::parallelWidth();
    std::vector<Drawn> drawn(std::min(count, window + 1));
    std::mutex mutex;
    std::size_t nextToHand = 0;
    bool handing = false;
    std::atomic<std::int64_t> handed{0};
    std::atomic<bool> stopped{false};
    std::exception_ptr failure;
    std::set<std::string> used;
    const auto hand = [&](std::size_t index, Drawn& made) {
        if (stopped.load(std::memory_order_relaxed) || !made.chosen) return;
        const auto& lump = container.lumps[index];
        try {
            if (made.error) std::rethrow_exception(made.error);
            if (!made.png)
                throw ShortcutError::unreadable(wadName,
                                                tr("“%1” can’t be read.").arg(Text::toQString(lump.name())));
            take({uniqueFileName(ExportNaming::fileName(lump.name(), 0), used), std::move(*made.png)});
        } catch (...) {
            failure = std::current_exception();
            stopped = true;
        }
    };
    radidu::parallelFor(count, [&](std::size_t i) {
        if (i > window) radidu::awaitTurn(handed, static_cast<std::int64_t>(i - window));
        Drawn made;
        const auto& lump = container.lumps[i];
        const auto* texture = lump.mipTexture();
        try {
            if (texture && !stopped.load(std::memory_order_relaxed) &&
                (!wanted || wanted->count(radidu::UnicodeText::lowercased(lump.name())) > 0)) {
                const auto kind = profile->classify(lump.facts());
                if (!category || texelforgekit::TextureCategory(kind) == *category) {
                    made.chosen = true;
                    if (const auto image =
                            texelforgekit::ImageBridge::qImage(rendering.rgba(*texture, kind, 0)))
                        made.png = texelforgekit::ImageBridge::pngData(*image);
                }
            }
        } catch (...) {
            made.chosen = true;
            made.error = std::current_exception();
        }
        made.done = true;
        std::unique_lock lock(mutex);
        drawn[i % drawn.size()] = std::move(made);
        if (handing || i != nextToHand) return;
        handing = true;
        while (nextToHand < count && drawn[nextToHand % drawn.size()].done) {
            Drawn next = std::move(drawn[nextToHand % drawn.size()]);
            drawn[nextToHand % drawn.size()] = {};
            lock.unlock();
            hand(nextToHand, next);
            lock.lock();
            ++nextToHand;
            radidu::passTurn(handed, static_cast<std::int64_t>(nextToHand));
        }
        handing = false;
    });
    if (failure) std::rethrow_exception(failure);
    return missing;
}

// Naming a made WAD

QString ShortcutActions::fileName(const std::optional<QString>& name, const std::vector<Path>& urls) {
    QString result = name ? name->trimmed() : QString();
    if (result.isEmpty() && !urls.empty()) {
        auto first = urls.front();
        // "Brick/" names the folder Brick.
        if (!first.has_filename() && first.has_parent_path()) first = first.parent_path();
        result = Text::fromPath(ImportFileCollector::isFolder(first) ? first.filename() : first.stem());
    }
    if (result.isEmpty()) {
        //: Shortcuts: the file name of a WAD made from images without a name
        result = tr("Textures");
    }
    if (!result.toLower().endsWith(QLatin1String(".wad"))) result += QStringLiteral(".wad");
    return result;
}

} // namespace texelforge
