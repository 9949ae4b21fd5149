// Validating a Quake container of 4,096 textures of mixed kinds (walls, liquids, skies, see-through
// textures, animation sets with gaps, odd sizes and letter-case clashes, duplicates, bad names): from lump
// facts alone, and in full with the fullbright count, with the pixels in memory and read from the file.

#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Validation/Validator.h"
#include "Serially.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace radidu;

namespace {

constexpr int textureCount = 4096;

MipTexture texture(std::int64_t width, std::int64_t height, std::uint32_t seed) {
    std::vector<IndexedImage> mips;
    for (int level = 0; level < 4; ++level) {
        const std::int64_t w = std::max<std::int64_t>(width >> level, 1);
        const std::int64_t h = std::max<std::int64_t>(height >> level, 1);
        IndexedImage::Bytes pixels(static_cast<std::size_t>(w * h));
        std::uint32_t x = seed * 2654435761u + 1u;
        // Mostly ordinary colours, with a few fullbright ones.
        for (auto& p : pixels) {
            x = x * 1664525u + 1013904223u;
            p = static_cast<std::uint8_t>((x >> 24) % 230);
        }
        if (seed % 3 == 0) pixels[0] = 240;
        mips.emplace_back(w, h, std::move(pixels));
    }
    return MipTexture(std::move(mips));
}

// The name, width and height of texture i: about one in five belongs to an animation set.
struct Entry {
    std::string name;
    std::int64_t width = 64;
    std::int64_t height = 64;
};

Entry entry(int i) {
    const std::string n = std::to_string(i);
    switch (i % 20) {
    case 0:
        return {"*lava" + n};
    case 1:
        return {"sky" + n, i % 40 == 1 ? 128 : 256, 128};
    case 2:
        return {"{grate" + n};
    case 3: // frame 0 of a set; frames 1 and 3 follow, frame 2 is missing
        return {"+0anim" + n};
    case 4:
        return {"+1anim" + std::to_string(i - 1)};
    case 5:
        return {"+3anim" + std::to_string(i - 2), 32, 64};
    case 6: // the same animation in another letter case
        return {"+2ANIM" + std::to_string(i - 3)};
    case 7:
        return {"+aalt" + n};
    case 8:
        return {"+10over" + n};
    case 9:
        return {"wall" + std::to_string(i - 1)}; // a duplicate of the name before, in lower case
    case 10:
        return {"odd" + n, 24, 16};
    case 11:
        return {"name with space" + n};
    case 12:
        return {"+xbroken" + n};
    default:
        return {"WALL" + n};
    }
}

TextureContainer container() {
    std::vector<Lump> lumps;
    lumps.reserve(textureCount);
    for (int i = 0; i < textureCount; ++i) {
        const Entry e = entry(i);
        lumps.emplace_back(e.name, texture(e.width, e.height, static_cast<std::uint32_t>(i)));
    }
    return TextureContainer(std::move(lumps), "wad2", "quake");
}

const TextureContainer& inMemory() {
    static const TextureContainer instance = container();
    return instance;
}

struct FileBound {
    std::filesystem::path path;
    TextureContainer container;

    FileBound() {
        path = std::filesystem::temp_directory_path() /
               ("texelforge-validationbench-" + std::to_string(::getpid()));
        const WAD2Format format;
        format.write(inMemory(), path);
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        container = format.read(std::move(bytes), "quake", ReadOptions{{0x43}});
        container.lumps.front().fileSources().front()->bind(path, /*cloning*/ false);
    }
    ~FileBound() { std::filesystem::remove(path); }
};

const TextureContainer& fileBound() {
    static const FileBound instance;
    return instance.container;
}

const Validator& validator() {
    static const Validator instance(QuakeProfile{});
    return instance;
}

void BM_AttentionIssues(benchmark::State& state) {
    std::vector<LumpFacts> facts;
    for (const auto& lump : inMemory().lumps)
        facts.push_back(lump.facts());
    std::size_t flagged = 0;
    for (auto _ : state) {
        const auto issues = validator().attentionIssues(facts);
        flagged = issues.size();
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["lumpsWithIssues"] = static_cast<double>(flagged);
}

void BM_ValidateInMemory(benchmark::State& state) {
    std::size_t flagged = 0;
    for (auto _ : state) {
        const auto issues = validator().validate(inMemory());
        flagged = issues.size();
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["lumpsWithIssues"] = static_cast<double>(flagged);
}

void BM_ValidateFileBound(benchmark::State& state) {
    std::size_t flagged = 0;
    for (auto _ : state) {
        const auto issues = validator().validate(fileBound());
        flagged = issues.size();
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["lumpsWithIssues"] = static_cast<double>(flagged);
}

} // namespace

BENCHMARK(BM_AttentionIssues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benchmarks::Serially<BM_ValidateInMemory>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ValidateFileBound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benchmarks::Serially<BM_ValidateFileBound>)->Unit(benchmark::kMillisecond)->UseRealTime();
