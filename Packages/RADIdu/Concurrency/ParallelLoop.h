#pragma once
// A process-wide pool of worker threads and a blocking parallel loop over it, plus an order-keeping
// parallel map. The calling thread takes part in its own loop, so nested loops always make progress.

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace radidu {

// Runs body(0) … body(count - 1), spread over the pool and the calling thread; returns when all are done.
// `body` must be callable from several threads at once. When bodies throw, every index still runs and the
// first exception is rethrown on the calling thread.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

// body(begin, end) over 0 … count - 1 in runs of `run` indices (the last may be shorter), spread as
// parallelFor spreads indices: for work too small per index to be handed out one at a time.
void parallelForRuns(std::size_t count, std::size_t run,
                     const std::function<void(std::size_t, std::size_t)>& body);

// The number of threads a parallel loop may use (workers plus the caller).
std::size_t parallelWidth();

// One short pause of a thread that waits awake, easing the core for its sibling.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits, awake, until `ready()` holds: for a turn a few microseconds away, far less than a sleep and a wake.
// Yields now and then, in case the thread that holds the turn has lost its processor.
template <typename Ready> void awaitTurn(Ready ready) {
    for (unsigned round = 1; !ready(); ++round) {
        spinPause();
        if (round % 1024 == 0) std::this_thread::yield();
    }
}

// Held while a thread runs several parallel loops in quick succession with short stretches of its own work
// between them (a pass over a WAD's lumps, a few hundred microseconds on one thread, the next pass): the
// pool's workers then stay awake between the loops instead of sleeping and being woken again, which costs
// more than the gap. Outside such a stretch they sleep soon after a loop, leaving the processors to others.
class ParallelBurst {
public:
    ParallelBurst();
    ~ParallelBurst();
    ParallelBurst(const ParallelBurst&) = delete;
    ParallelBurst& operator=(const ParallelBurst&) = delete;
};

// Maps `input` through `transform`, serially below `minimumCount` elements, in parallel from it.
// Result i belongs to element i. When `transform` throws, the first exception caught reaches the caller
// once every element has been tried (an exception leaving a worker thread would end the process).
template <typename T, typename F>
auto concurrentMap(const std::vector<T>& input, std::size_t minimumCount, F&& transform)
    -> std::vector<decltype(transform(input[0]))> {
    using R = decltype(transform(input[0]));
    std::vector<R> results;
    if (input.size() < minimumCount) {
        results.reserve(input.size());
        for (const auto& element : input) results.push_back(transform(element));
        return results;
    }
    // Not named "slots": Qt defines that word as a macro in code that includes this after Qt.
    std::vector<std::optional<R>> done(input.size());
    std::mutex failureLock;
    std::exception_ptr failure;
    parallelFor(input.size(), [&](std::size_t i) {
        try {
            done[i].emplace(transform(input[i]));
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
    results.reserve(input.size());
    for (auto& slot : done) results.push_back(std::move(slot.value()));
    return results;
}

} // namespace radidu
