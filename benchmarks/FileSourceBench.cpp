// Reading a 64 MiB file through a source bound to it, against plain pread of the same file.

#include "RADIdu/Binary/FileSource.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace radidu;

namespace {

// 64 MiB, so the 1 MiB slices take 64 reads a pass and the 64 KiB slices take 1024, both ending
// exactly at the end of the file.
constexpr std::int64_t fileSize = 64 << 20;

struct SharedFile {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    SharedFile() {
        // The process id in the name keeps two runs at once from writing the same file.
        path = std::filesystem::temp_directory_path() / ("texelforge-bench-" + std::to_string(::getpid()));
        bytes.resize(fileSize);
        // The bytes stay in memory after being written out, because BM_BoundSource hands them to
        // the source as well as reading the file.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), fileSize);
    }
    // The file is removed when the static instance is destroyed at exit.
    ~SharedFile() { std::filesystem::remove(path); }
};

SharedFile& file() {
    static SharedFile instance;
    return instance;
}

void BM_PlainPread(benchmark::State& state) {
    const auto slice = state.range(0);
    const int fd = ::open(file().path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(slice));
    for (auto _ : state) {
        for (std::int64_t offset = 0; offset < fileSize; offset += slice) {
            // A fresh vector for each slice puts the allocation of every result inside the timed
            // work, as with the source's reads.
            std::vector<std::uint8_t> out(static_cast<std::size_t>(slice));
            // A read shorter than the slice marks the run as failed.
            if (::pread(fd, out.data(), out.size(), offset) != slice) state.SkipWithError("short read");
            benchmark::DoNotOptimize(out.data());
        }
    }
    ::close(fd);
    // Bytes processed give a throughput figure: one whole file per iteration.
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_BoundSource(benchmark::State& state) {
    const auto slice = state.range(0);
    // The source starts from the file's bytes and is bound to the file on disk before timing
    // starts; a failed bind skips the run.
    auto source = FileSource::pending(file().bytes);
    if (!source->bind(file().path, false)) {
        state.SkipWithError("bind failed");
        return;
    }
    for (auto _ : state) {
        for (std::int64_t offset = 0; offset < fileSize; offset += slice) {
            auto out = source->read(offset, slice, "");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

} // namespace

BENCHMARK(BM_PlainPread)->Arg(1 << 20)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundSource)->Arg(1 << 20)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
