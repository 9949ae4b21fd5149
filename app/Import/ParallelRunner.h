#pragma once
// Runs pieces of work by index on the user-initiated pool, at most `width` at once, starting them in index
// order. Each result comes back to the main thread, where it is stored, the progress action runs once for
// the piece, and the next piece starts. A cancellation, noticed after a piece ends, starts nothing more,
// lets the running pieces end (their results dropped) and then ends with no results; otherwise the results
// end in index order, whatever the order the pieces finished in. The work runs off the main thread on
// copies it owns; everything else runs on the main thread, and nothing runs any more once the context is
// gone. Call on the main thread. Throws nothing: a piece that throws gives a default result.

#include "Support/Continuation.h"
#include "Support/WorkQueues.h"

#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace texelforge {

namespace ParallelRunner {

// max(the processors this process may run on, 2).
int defaultWidth();

template <typename Result> struct Pieces {
    // Any thread; copied into every piece.
    std::function<Result(std::int64_t)> work;
    // The rest on the main thread.
    std::function<void()> progress = [] {};
    std::function<bool()> isCancelled = [] { return false; };
    std::function<void(std::optional<std::vector<Result>>)> done;
};

namespace detail {

template <typename Result> struct Run : std::enable_shared_from_this<Run<Result>> {
    QPointer<QObject> context;
    Pieces<Result> pieces;
    std::int64_t count = 0;
    std::int64_t next = 0;
    std::int64_t running = 0;
    bool cancelled = false;
    std::vector<std::optional<Result>> results;

    void start() {
        const std::int64_t index = next++;
        ++running;
        auto future = QtConcurrent::run(&WorkQueues::userInitiated(), [work = pieces.work, index]() {
            try {
                return work(index);
            } catch (...) {
                return Result{};
            }
        });
        Continuation::whenFinished(future, context.data(),
                                   [self = this->shared_from_this(), index](const QFuture<Result>& ended) {
                                       self->finished(index, ended);
                                   });
    }

    void finished(std::int64_t index, const QFuture<Result>& ended) {
        --running;
        if (cancelled) {
            if (running == 0) end(std::nullopt);
            return;
        }
        results[static_cast<std::size_t>(index)] = ended.resultCount() > 0 ? ended.result() : Result{};
        pieces.progress();
        if (!context) return;
        if (pieces.isCancelled()) {
            cancelled = true;
            if (running == 0) end(std::nullopt);
            return;
        }
        if (next < count) {
            start();
        } else if (running == 0) {
            std::vector<Result> all;
            all.reserve(results.size());
            for (auto& result : results)
                all.push_back(std::move(*result));
            end(std::move(all));
        }
    }

    void end(std::optional<std::vector<Result>> all) {
        auto done = std::move(pieces.done);
        pieces = {};
        if (context && done) done(std::move(all));
    }
};

} // namespace detail

template <typename Result> void run(QObject* context, std::int64_t count, int width, Pieces<Result> pieces) {
    auto state = std::make_shared<detail::Run<Result>>();
    state->context = context;
    state->pieces = std::move(pieces);
    state->count = std::max<std::int64_t>(count, 0);
    state->results.resize(static_cast<std::size_t>(state->count));
    if (state->count == 0) {
        state->end(std::vector<Result>{});
        return;
    }
    const std::int64_t first = std::min<std::int64_t>(state->count, std::max(width, 1));
    for (std::int64_t i = 0; i < first; ++i)
        state->start();
}

} // namespace ParallelRunner

} // namespace texelforge
