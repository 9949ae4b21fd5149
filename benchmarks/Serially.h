#pragma once
// A benchmark's serial path: the same function with every parallel loop of the process run inline on its
// caller, registered beside the parallel one so that the two are measured in the same run, under the same
// processors (`taskset`) and the same load.

#include "RADIdu/Concurrency/ParallelLoop.h"

#include <benchmark/benchmark.h>

namespace benchmarks {

template <void (*Bench)(benchmark::State&)> void Serially(benchmark::State& state) {
    const radidu::FixedParallelWidth one(1);
    Bench(state);
}

} // namespace benchmarks
