// A WAD directory of a million entries (ManyEntriesWAD.h): the read of the whole file from its bytes, the
// listing read from the file on demand (what the thumbnailer and the previewer do), and as the baseline the
// directory's bytes read and every entry's fields taken out in a plain loop. Per entry: the time, and the
// memory the allocator holds for the result (mallinfo2). Argument 0: plain lumps; 1: small textures, each
// of which a reader classifies.

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Formats/FormatRegistry.h"

#include "ManyEntriesWAD.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

using namespace radidu;

namespace {

const benchsupport::ManyEntriesWAD& fixture(const benchmark::State& state) {
    static const benchsupport::ManyEntriesWAD lumps("texelforge-directorybench-lumps-", false);
    static const benchsupport::ManyEntriesWAD textures("texelforge-directorybench-textures-", true);
    return state.range(0) != 0 ? textures : lumps;
}

std::vector<std::uint8_t> fileBytes(const benchmark::State& state) {
    const auto& wad = fixture(state).wad;
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(wad));
    const int fd = ::open(wad.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// Large blocks are mapped apart from the heap and counted apart.
double held() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void perEntry(benchmark::State& state, double bytes) {
    const auto entries = static_cast<double>(benchsupport::ManyEntriesWAD::entries);
    state.counters["s_per_entry"] =
        benchmark::Counter(entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_entry"] = bytes / entries;
}

// The baseline: the directory's bytes read, and every entry's offset, size, type and name taken out.
void BM_PlainDirectoryLoop(benchmark::State& state) {
    const auto bytes = fileBytes(state);
    for (auto _ : state) {
        const ByteReader reader(bytes);
        const std::int64_t count = reader.int32(4), at = reader.int32(8);
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t entry = at + 32 * i;
            sum += reader.int32(entry) + reader.int32(entry + 4) + reader.uint8(entry + 12) +
                   static_cast<std::int64_t>(reader.string(entry + 16, 16).size());
        }
        benchmark::DoNotOptimize(sum);
    }
    perEntry(state, 0);
}
BENCHMARK(BM_PlainDirectoryLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole file read from its bytes, as a window and texelforge-actions read it.
void BM_ReadFromBytes(benchmark::State& state) {
    const auto bytes = fileBytes(state);
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = bytes;
        const double before = held();
        state.ResumeTiming();
        const auto container = FormatRegistry::standard().read(std::move(copy));
        state.PauseTiming();
        kept = held() - before;
        benchmark::DoNotOptimize(container.lumps.data());
        state.ResumeTiming();
    }
    perEntry(state, kept);
}
BENCHMARK(BM_ReadFromBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The listing read from the file on demand: the header, the directory and the texture heads.
void BM_DirectoryFromFile(benchmark::State& state) {
    const auto& wad = fixture(state).wad;
    double kept = 0;
    for (auto _ : state) {
        const double before = held();
        const auto directory = FormatRegistry::standard().readDirectory(FileSource::open(wad));
        state.PauseTiming();
        kept = held() - before;
        benchmark::DoNotOptimize(directory.entries.data());
        state.ResumeTiming();
    }
    perEntry(state, kept);
}
BENCHMARK(BM_DirectoryFromFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
