// Which game a WAD or a map was made for: WAD3 is always Half-Life; a WAD2 is Quake unless an embedded
// palette, its texture names or the smoothness of its textures under each palette speak for another game.

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Formats/BSP/MapTextures.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace radidu {

// What the tests look at, asked of the lumps where they are: a directory may have a million entries, and
// copies of their facts would cost more than the tests.
struct GameProfileRegistry::DetectionInput {
    virtual ~DetectionInput() = default;
    // Every method takes an index below size(), and the same i names the same lump in each of
    // them.
    virtual std::size_t size() const = 0;
    virtual const std::string& name(std::size_t i) const = 0;
    // Present exactly for textures.
    virtual std::optional<TextureSize> textureSize(std::size_t i) const = 0;
    // The byte count of a lump that is no texture.
    virtual std::int64_t opaqueByteCount(std::size_t i) const = 0;
    // Builds the whole lump, which for a directory means decoding its entry; the tests ask for it
    // only after cheaper checks.
    virtual Lump lump(std::size_t i) const = 0;
};

namespace {

// Adapts a loaded container: sizes come from mip textures, and byte counts from opaque payloads, 0
// for a lump without one.
class ContainerInput final : public GameProfileRegistry::DetectionInput {
public:
    explicit ContainerInput(const TextureContainer& container) : container_(container) {}
    std::size_t size() const override { return container_.lumps.size(); }
    const std::string& name(std::size_t i) const override { return container_.lumps[i].name(); }
    std::optional<TextureSize> textureSize(std::size_t i) const override {
        const auto* texture = container_.lumps[i].mipTexture();
        if (!texture) return std::nullopt;
        return TextureSize{texture->width(), texture->height()};
    }
    std::int64_t opaqueByteCount(std::size_t i) const override {
        const auto* opaque = container_.lumps[i].payload().opaqueLump();
        return opaque ? opaque->bytes.count() : 0;
    }
    Lump lump(std::size_t i) const override { return container_.lumps[i]; }

private:
    // Only a reference: each detectGame builds the input as a temporary for one call, inside the
    // container's lifetime.
    const TextureContainer& container_;
};

// Adapts a listing without decoding it: names, sizes and byte counts come from stored facts, and
// lump() decodes an entry only when a test asks.
class DirectoryInput final : public GameProfileRegistry::DetectionInput {
public:
    explicit DirectoryInput(const TextureDirectory& directory) : directory_(directory) {}
    std::size_t size() const override { return directory_.entries.size(); }
    const std::string& name(std::size_t i) const override { return directory_.entries[i].facts.name; }
    std::optional<TextureSize> textureSize(std::size_t i) const override {
        return directory_.entries[i].facts.textureSize;
    }
    // Returned for textures too; the tests read it only for lumps without a texture size.
    std::int64_t opaqueByteCount(std::size_t i) const override { return directory_.entries[i].byteCount; }
    Lump lump(std::size_t i) const override { return directory_.lump(directory_.entries[i]); }

private:
    const TextureDirectory& directory_;
};

} // namespace

GameProfileRegistry::ProfilePointer GameProfileRegistry::detectGame(const TextureContainer& container) const {
    return detectGame(container.formatID, ContainerInput(container));
}

GameProfileRegistry::ProfilePointer GameProfileRegistry::detectGame(const TextureDirectory& directory) const {
    return detectGame(directory.formatID, DirectoryInput(directory));
}

namespace {

using ProfilePointer = GameProfileRegistry::ProfilePointer;

// An embedded palette close to one candidate's palette decides for that candidate.
ProfilePointer embeddedPaletteTest(const std::string& formatID, const std::vector<ProfilePointer>& candidates,
                                   const GameProfileRegistry::DetectionInput& input) {
    // Without a registered format for the ID no lump can be described, so the test gives no
    // verdict.
    const auto format = FormatRegistry::standard().format(formatID);
    if (!format) return nullptr;
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Cheap filters first: only non-textures of exactly 768 bytes, the size of 256 RGB
        // colours, are decoded and described.
        if (input.textureSize(i) || input.opaqueByteCount(i) != 768) continue;
        const Lump lump = input.lump(i);
        const auto* opaque = lump.payload().opaqueLump();
        if (!opaque || format->describeOpaque(opaque->type, opaque->bytes) != OpaqueLumpKind::palette()) continue;
        std::optional<Palette> palette;
        // A palette that fails to parse skips this lump rather than ending detection.
        try {
            palette = Palette::fromData(opaque->bytes.data(lump.name()));
        } catch (const WADError&) {
            continue;
        }
        ProfilePointer best;
        double smallest = 0;
        for (const auto& candidate : candidates) {
            const double difference = GameProfileRegistry::meanChannelDifference(*palette, candidate->palette());
            // Only a strictly smaller difference replaces best, so ties keep the earlier
            // candidate.
            if (!best || difference < smallest) best = candidate, smallest = difference;
        }
        // The nearest candidate counts only within a mean of 4 per channel; otherwise the next
        // palette-sized lump is tried.
        if (smallest <= 4.0) return best;
    }
    return nullptr;
}

// Decides when exactly one candidate has at least half of the texture names as its fingerprints.
ProfilePointer fingerprintNameTest(const std::vector<ProfilePointer>& candidates,
                                   const GameProfileRegistry::DetectionInput& input) {
    // Pointers to the input's names avoid copying a large directory's strings; only textures are
    // judged.
    std::vector<const std::string*> names;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input.textureSize(i)) names.push_back(&input.name(i));
    if (names.empty()) return nullptr;
    // Each name is judged alone: a large WAD's are judged on every core, in blocks counted apart.
    constexpr std::size_t namesPerBlock = 512;
    // Rounds up: 1025 names make 3 blocks, the last holding one name.
    const std::size_t blocks = (names.size() + namesPerBlock - 1) / namesPerBlock;
    ProfilePointer qualified;
    for (const auto& candidate : candidates) {
        // One counter per block, so blocks counted in parallel never write the same element.
        std::vector<std::size_t> counts(blocks, 0);
        const auto countBlock = [&](std::size_t block) {
            const std::size_t end = std::min(names.size(), (block + 1) * namesPerBlock);
            for (std::size_t i = block * namesPerBlock; i < end; ++i)
                if (candidate->isFingerprintName(*names[i])) ++counts[block];
        };
        if (blocks > 1)
            parallelFor(blocks, countBlock);
        else
            countBlock(0);
        std::size_t fingerprints = 0;
        for (const std::size_t count : counts)
            fingerprints += count;
        // At least half: 3 fingerprints among 6 names qualify. A second qualifying candidate makes
        // the test give no verdict instead of picking one.
        if (2 * fingerprints >= names.size()) {
            if (qualified) return nullptr;
            qualified = candidate;
        }
    }
    return qualified;
}

// Below this many pixels under all palettes together, the roughness test runs on the calling thread.
constexpr std::int64_t serialComparisons = std::int64_t{1} << 18;

// The right palette draws textures smoother: another candidate must beat the first clearly.
ProfilePointer roughnessTest(const std::vector<ProfilePointer>& candidates,
                             const GameProfileRegistry::DetectionInput& input) {
    std::vector<std::size_t> eligible;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto& size = input.textureSize(i);
        if (size && size->width > 31 && size->height > 31) eligible.push_back(i);
    }
    if (eligible.empty()) return nullptr;
    // Up to 16 spread evenly: with 40 eligible, eligible[k*40/16] picks positions 0, 2, 5, 7 and
    // on.
    const std::size_t n = std::min<std::size_t>(eligible.size(), 16);
    std::vector<IndexedImage> images;
    for (std::size_t k = 0; k < n; ++k) {
        const Lump lump = input.lump(eligible[eligible.size() * k / n]);
        const auto* texture = lump.mipTexture();
        if (!texture) continue;
        // Read once for all candidates; an unreadable level adds nothing to any score.
        const auto& level = texture->mips[texture->mips.size() >= 2 ? 1 : 0];
        if (auto pixels = level.pixelArray())
            images.emplace_back(level.width(), level.height(), std::move(*pixels));
    }
    // Every image under every palette at once; each score then adds its images in order, as one pass would.
    std::vector<double> roughness(candidates.size() * images.size());
    // Slot at is candidate index times image count plus image index, so division picks the
    // candidate and remainder the image; a roughness that cannot be measured counts 0.
    const auto measure = [&](std::size_t at) {
        const auto& candidate = candidates[at / images.size()];
        roughness[at] =
            GameProfileRegistry::roughness(images[at % images.size()], candidate->palette()).value_or(0);
    };
    // Small textures' levels are a few thousand comparisons each: handing them to other threads costs more
    // than comparing them here (on a file's first read, it would start the pool's threads for them).
    std::int64_t pixels = 0;
    for (const auto& image : images)
        pixels += image.width() * image.height();
    // Two candidates and four 64×64 images make 2 × 16384 = 32768 comparisons, under 262144, so
    // they run here.
    if (pixels * static_cast<std::int64_t>(candidates.size()) < serialComparisons) {
        for (std::size_t at = 0; at < roughness.size(); ++at)
            measure(at);
    } else {
        parallelFor(roughness.size(), measure);
    }
    std::vector<double> scores;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        double score = 0;
        for (std::size_t k = 0; k < images.size(); ++k)
            score += roughness[c * images.size() + k];
        scores.push_back(score);
    }
    // Candidate 0 is the reference and best is sought from index 1; the winner must score under
    // 70% of candidate 0. Scores 10, 6.5, 8 pick candidate 1, since 6.5 < 7. With no readable
    // images every score is 0 and the test gives no verdict.
    std::size_t best = 1;
    for (std::size_t i = 2; i < candidates.size(); ++i)
        if (scores[i] < scores[best]) best = i;
    return scores[best] < 0.7 * scores[0] ? candidates[best] : nullptr;
}

} // namespace

GameProfileRegistry::ProfilePointer GameProfileRegistry::detectGame(const std::string& formatID,
                                                                    const DetectionInput& input) const {
    // Tests run from the strongest clue to the weakest; each returns null to defer, and the first
    // candidate is the fallback.
    const auto candidates = games(formatID);
    if (candidates.empty()) return defaultProfile();
    if (candidates.size() == 1) return candidates.front();
    if (auto found = embeddedPaletteTest(formatID, candidates, input)) return found;
    if (auto found = fingerprintNameTest(candidates, input)) return found;
    if (auto found = roughnessTest(candidates, input)) return found;
    return candidates.front();
}

// Walks a's colours and reads b at the same indices, summing absolute channel differences over 768
// channel values: identical palettes give 0, every channel off by 3 gives 3.
double GameProfileRegistry::meanChannelDifference(const Palette& a, const Palette& b) {
    const auto ca = a.colors(), cb = b.colors();
    int sum = 0;
    for (std::size_t i = 0; i < ca.size(); ++i)
        sum += std::abs(ca[i].r - cb[i].r) + std::abs(ca[i].g - cb[i].g) + std::abs(ca[i].b - cb[i].b);
    return sum / 768.0;
}

// Averages the RGB distance between each pixel and its right and lower neighbours; equal indices
// still count as comparisons at distance 0. A 2×2 image makes 4 comparisons.
std::optional<double> GameProfileRegistry::roughness(const IndexedImage& image, const Palette& palette) {
    const auto colors = palette.colors();
    return image.withPixels([&](std::span<const std::uint8_t> pixels) {
        const std::int64_t width = image.width(), height = image.height();
        double sum = 0;
        std::int64_t count = 0;
        auto compare = [&](std::uint8_t a, std::uint8_t b) {
            ++count;
            if (a == b) return;
            const double dr = colors[a].r - colors[b].r, dg = colors[a].g - colors[b].g, db = colors[a].b - colors[b].b;
            sum += std::sqrt(dr * dr + dg * dg + db * db);
        };
        for (std::int64_t y = 0; y < height; ++y) {
            for (std::int64_t x = 0; x < width; ++x) {
                const auto at = static_cast<std::size_t>(y * width + x);
                if (x + 1 < width) compare(pixels[at], pixels[at + 1]);
                if (y + 1 < height) compare(pixels[at], pixels[at + static_cast<std::size_t>(width)]);
            }
        }
        // A 1×1 image has no neighbours and scores 0.
        return count == 0 ? 0.0 : sum / static_cast<double>(count);
    });
}

// Each entry ends in two 32-bit values, a first face and a face count. First faces must not
// decrease, and first + count must stay within faceCount.
bool GameProfileRegistry::modelsFitFaces(std::span<const std::uint8_t> models, std::int64_t entrySize,
                                         std::int64_t faceCount) {
    if (entrySize < 8) return false;
    const ByteReader reader(models);
    std::int64_t previousFirst = 0;
    try {
        // With entry size 64 and 128 bytes, entries start at 0 and 64 and read at 56, 60 and 120,
        // 124.
        for (std::int64_t start = 0; start < reader.count(); start += entrySize) {
            const std::int64_t end = start + entrySize;
            const std::int64_t first = reader.int32(end - 8);
            const std::int64_t count = reader.int32(end - 4);
            if (end > reader.count()) return false;
            if (first < previousFirst || count < 0 || first + count > faceCount) return false;
            previousFirst = first;
        }
    } catch (const WADError&) {
        return false;
    }
    return true;
}

// A profile matches when any of its own keys is among the given ones; only a single match decides,
// and two or more give null.
GameProfileRegistry::ProfilePointer GameProfileRegistry::byWorldspawnKeys(const std::set<std::string>& keys) const {
    ProfilePointer found;
    for (const auto& profile : profiles()) {
        const auto own = profile->mapWorldspawnKeys();
        const bool shares = std::any_of(own.begin(), own.end(), [&](const std::string& key) { return keys.count(key) > 0; });
        if (!shares) continue;
        if (found) return nullptr;
        found = profile;
    }
    return found;
}

GameProfileRegistry::ProfilePointer GameProfileRegistry::detectGame(const MapFile& map) const {
    return byWorldspawnKeys(map.worldspawnKeys);
}

GameProfileRegistry::ProfilePointer GameProfileRegistry::detectGameInMap(std::span<const std::uint8_t> map) const {
    MapTextures::GameClues clues;
    try {
        // A map whose clues cannot be read is given no game.
        clues = MapTextures::gameClues(map);
    } catch (const WADError&) {
        return nullptr;
    }
    auto single = [](const std::vector<ProfilePointer>& list) { return list.size() == 1 ? list.front() : nullptr; };

    // Narrows in stages, deciding only on a single survivor: map format claims, then a model entry
    // size dividing the models' bytes, then models fitting the faces, and last worldspawn keys.
    std::vector<ProfilePointer> claiming;
    for (const auto& profile : profiles())
        if (profile->claimsMapFormat(clues.format)) claiming.push_back(profile);
    if (auto found = single(claiming)) return found;

    std::vector<ProfilePointer> sized;
    const auto modelBytes = static_cast<std::int64_t>(clues.models.size());
    for (const auto& profile : profiles()) {
        const auto size = profile->mapModelEntrySize();
        // 128 model bytes divide by entry sizes 64 and 32 alike, leaving two profiles for the fit
        // check.
        if (size && *size > 0 && modelBytes > 0 && modelBytes % *size == 0) sized.push_back(profile);
    }
    if (auto found = single(sized)) return found;
    // Fit is checked only among the size matches; with none, detection falls through to the keys.
    if (sized.size() >= 2) {
        std::vector<ProfilePointer> fitting;
        for (const auto& profile : sized)
            if (modelsFitFaces(clues.models, *profile->mapModelEntrySize(), clues.faceCount)) fitting.push_back(profile);
        if (auto found = single(fitting)) return found;
    }
    return byWorldspawnKeys(clues.worldspawnKeys);
}

} // namespace radidu
