#pragma once
// A process-wide pool of worker threads and a blocking parallel loop over it, plus an order-keeping
// parallel map. The calling thread takes part in its own loop, so nested loops always make progress.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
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

// The threads a parallel loop may use at most: the pool's workers and the caller, one for each processor
// this process may use (usableProcessors(), read when the pool starts).
std::size_t parallelWidth();

// The threads a parallel loop started now has a processor each for: the caller, and a worker for each
// usable processor that other work (other processes, or threads of this one outside the pool) leaves
// idle; between 1 and parallelWidth(). Loops hand work to no more workers than this, and work whose parts
// wait for each other is split into no more parts, since a part without a processor stalls the others.
std::size_t availableWidth();

// Held while a test or a measurement needs a known width whatever the machine's load: availableWidth() is
// then `width`. 1 runs every loop inline on its caller, the plain serial path; more than parallelWidth()
// splits work into more parts than there are threads, which then take the parts in turn. One at a time.
class FixedParallelWidth {
public:
    explicit FixedParallelWidth(std::size_t width);
    ~FixedParallelWidth();
    FixedParallelWidth(const FixedParallelWidth&) = delete;
    FixedParallelWidth& operator=(const FixedParallelWidth&) = delete;

private:
    std::size_t previous_;
};

// Waits until `turn` reaches `mine`: for a turn a few microseconds away, awake, which is far quicker than a
// sleep and a wake; but only briefly, and only while no other work needs the processor, else asleep.
void awaitTurn(const std::atomic<std::int64_t>& turn, std::int64_t mine);

// Raises `turn` to `next` (never lowers it) and wakes the threads asleep in awaitTurn.
void passTurn(std::atomic<std::int64_t>& turn, std::int64_t next);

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
