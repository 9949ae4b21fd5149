#include "RADIdu/Concurrency/ParallelLoop.h"

#include "RADIdu/Concurrency/Processors.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace radidu {

namespace {

using Clock = std::chrono::steady_clock;

// One short pause of a thread that waits awake, easing the core for its sibling.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The machine's count of runnable threads is read at most this often: a read costs several microseconds,
// and loops and waits ask far more often than the load changes.
constexpr std::int64_t loadPeriodNs = 4'000'000;
// A thread that runs loops reads how busy its processors have been at most this often: their times come in
// ticks of 10 ms, so that a shorter span would tell little.
constexpr std::int64_t timesPeriodNs = 30'000'000;

// How long a wait stays awake at most, when it may: a worker looking for the next loop, a caller waiting for
// the last indices of its own, a turn in a chain of work.
constexpr auto workPatience = std::chrono::microseconds(100);
constexpr auto finishPatience = std::chrono::microseconds(200);
constexpr auto turnPatience = std::chrono::microseconds(100);
// Between the loops of a burst.
constexpr auto burstPatience = std::chrono::microseconds(3000);

// Set on the pool's workers, and on a thread while it runs a loop of its own: threads the pool counts as
// its own while they are awake.
thread_local bool counted = false;
// Set on the pool's workers only.
thread_local bool worker = false;
// The processor time this thread spent in loops of its own, in nanoseconds.
thread_local std::int64_t ownLoopsNs = 0;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::int64_t cpuNs(clockid_t clock) {
    timespec time{};
    if (::clock_gettime(clock, &time) != 0) return 0;
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// What a thread that runs loops last read of its processors' times, and of the time its pool took then.
struct Reading {
    std::optional<std::vector<ProcessorTime>> times;
    std::int64_t at = 0;
    // This thread's processor time, the workers' and that of the loops of every thread, in nanoseconds.
    std::int64_t thread = 0;
    std::int64_t workers = 0;
    std::int64_t loops = 0;
    std::int64_t ownLoops = 0;
};
thread_local Reading lastReading;

// One running loop: threads take indices from `next` until none are left.
struct Loop {
    std::size_t count;
    const std::function<void(std::size_t)>* body;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::mutex mutex;
    std::condition_variable done;
    // The first exception a body threw, handed to the loop's caller (guarded by `mutex`).
    std::exception_ptr error;

    void work() {
        std::size_t ran = 0;
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                (*body)(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
            ++ran;
        }
        if (ran == 0) return;
        if (finished.fetch_add(ran) + ran == count) {
            std::lock_guard lock(mutex);
            done.notify_all();
        }
    }
};

class Pool {
public:
    Pool()
        : usable_(usableProcessors()), online_(std::max(onlineProcessors(), usable_)), mask_(affinityMask()),
          partOfMachine_(!mask_.empty() && mask_.size() < online_) {}
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    std::size_t width() const { return usable_; }

    std::size_t available() {
        if (const std::size_t fixed = fixed_.load(std::memory_order_relaxed)) return fixed;
        return usable_ - std::min(taken(), usable_ - 1);
    }

    std::size_t fix(std::size_t width) { return fixed_.exchange(width, std::memory_order_relaxed); }

    // Whether every awake thread of the pool has a processor that other work leaves it: then waiting awake
    // takes time from no one.
    bool mayWaitAwake() { return taken() + running_.load(std::memory_order_relaxed) <= usable_; }

    // Waits awake until `done()` holds, for at most `patience` and only while it may; tells whether it holds.
    template <typename Done> bool awaitAwake(std::chrono::microseconds patience, Done done) {
        const auto until = Clock::now() + patience;
        for (unsigned round = 1; !done(); ++round) {
            spinPause();
            if (round % 64 == 0 && (Clock::now() >= until || !mayWaitAwake())) return done();
        }
        return true;
    }

    // Marks a counted thread asleep for as long as it lives: the machine's count of runnable threads then
    // leaves it out too.
    class Asleep {
    public:
        explicit Asleep(Pool& pool) : pool_(pool) {
            if (counted) pool_.running_.fetch_sub(1, std::memory_order_relaxed);
        }
        ~Asleep() {
            if (counted) pool_.running_.fetch_add(1, std::memory_order_relaxed);
        }
        Asleep(const Asleep&) = delete;
        Asleep& operator=(const Asleep&) = delete;

    private:
        Pool& pool_;
    };

    // Counts the calling thread as the pool's own while it runs a loop, unless it already is.
    class Joined {
    public:
        explicit Joined(Pool& pool) : pool_(pool), joined_(!counted) {
            if (!joined_) return;
            counted = true;
            pool_.running_.fetch_add(1, std::memory_order_relaxed);
            started_ = cpuNs(CLOCK_THREAD_CPUTIME_ID);
        }
        ~Joined() {
            if (!joined_) return;
            // The time of the loop is the pool's own, not other work on its processors.
            const std::int64_t spent = std::max<std::int64_t>(0, cpuNs(CLOCK_THREAD_CPUTIME_ID) - started_);
            ownLoopsNs += spent;
            pool_.loopsNs_.fetch_add(spent, std::memory_order_relaxed);
            pool_.running_.fetch_sub(1, std::memory_order_relaxed);
            counted = false;
        }
        Joined(const Joined&) = delete;
        Joined& operator=(const Joined&) = delete;

    private:
        Pool& pool_;
        bool joined_;
        std::int64_t started_ = 0;
    };

    void beginBurst() { bursts_.fetch_add(1, std::memory_order_acq_rel); }
    void endBurst() { bursts_.fetch_sub(1, std::memory_order_acq_rel); }

    void submit(const std::shared_ptr<Loop>& loop, std::size_t helpers) {
        {
            std::lock_guard lock(mutex_);
            // Started with the first loop that wants them: a program that never needs them never pays for
            // them.
            if (threads_.empty()) {
                for (std::size_t i = 1; i < usable_; ++i) {
                    threads_.emplace_back([this] { run(); });
                    clockid_t clock{};
                    if (::pthread_getcpuclockid(threads_.back().native_handle(), &clock) == 0)
                        workerClocks_.push_back(clock);
                }
                workersStarted_.store(true, std::memory_order_release);
            }
            for (std::size_t i = 0; i < helpers; ++i) queue_.push_back(loop);
            queued_.store(queue_.size(), std::memory_order_release);
        }
        if (helpers == 1) wake_.notify_one();
        else wake_.notify_all();
    }

    void awaitTurn(const std::atomic<std::int64_t>& turn, std::int64_t mine) {
        const auto reached = [&] { return turn.load(std::memory_order_seq_cst) >= mine; };
        if (reached()) return;
        if (mayWaitAwake() && awaitAwake(turnPatience, reached)) return;
        const Asleep asleep(*this);
        std::unique_lock lock(turnsMutex_);
        // Announced before the turn is looked at again, and the turn raised before its passer looks for
        // sleepers: one of the two sees the other.
        turnSleepers_.fetch_add(1, std::memory_order_seq_cst);
        turnsPassed_.wait(lock, reached);
        turnSleepers_.fetch_sub(1, std::memory_order_relaxed);
    }

    void passTurn(std::atomic<std::int64_t>& turn, std::int64_t next) {
        std::int64_t now = turn.load(std::memory_order_relaxed);
        while (now < next && !turn.compare_exchange_weak(now, next, std::memory_order_seq_cst)) {
        }
        if (turnSleepers_.load(std::memory_order_seq_cst) == 0) return;
        { const std::lock_guard lock(turnsMutex_); }
        turnsPassed_.notify_all();
    }

private:
    void run() {
        counted = true;
        worker = true;
        running_.fetch_add(1, std::memory_order_relaxed);
        for (;;) {
            awaitWork();
            std::shared_ptr<Loop> loop;
            {
                std::unique_lock lock(mutex_);
                const auto ready = [this] { return stopping_ || !queue_.empty(); };
                if (!ready()) {
                    const Asleep asleep(*this);
                    wake_.wait(lock, ready);
                }
                if (stopping_ && queue_.empty()) return;
                loop = std::move(queue_.front());
                queue_.pop_front();
                queued_.store(queue_.size(), std::memory_order_release);
            }
            loop->work();
        }
    }

    // Loops often come in quick succession: a worker that just finished looks for the next loop for a
    // moment before it sleeps, and while a burst is held for a few milliseconds more (a holder that stalls
    // does not keep the workers spinning). Only where that keeps no other work from a processor.
    void awaitWork() {
        const auto queued = [this] { return queued_.load(std::memory_order_acquire) != 0; };
        if (!mayWaitAwake() || awaitAwake(workPatience, queued)) return;
        if (bursts_.load(std::memory_order_acquire) > 0)
            awaitAwake(burstPatience,
                       [&] { return queued() || bursts_.load(std::memory_order_acquire) == 0; });
    }

    // The usable processors that other work keeps busy now (see loopWidth). Where the mask leaves out some
    // of the machine's processors, the time each of its own was busy less what the pool's own threads took,
    // over the last span that a thread running loops read, tells; else the machine's count of runnable
    // threads that are not the pool's own awake ones.
    std::size_t taken() {
        const std::int64_t now = nowNs();
        MachineLoad load;
        if (partOfMachine_) {
            if (!worker && now - lastReading.at >= timesPeriodNs) readTimes(now);
            if (const double busy = busyHere_.load(std::memory_order_relaxed); busy >= 0)
                load.busyHere = busy;
        } else {
            std::int64_t last = sampledAt_.load(std::memory_order_relaxed);
            // One thread reads the load; the others go on with the last reading meanwhile.
            if (now - last >= loadPeriodNs &&
                sampledAt_.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
                std::size_t others = 0;
                if (const auto runnable = runnableThreadsNow()) {
                    const std::size_t own = running_.load(std::memory_order_relaxed) + (counted ? 0 : 1);
                    others = *runnable > own ? *runnable - own : 0;
                }
                otherThreads_.store(others, std::memory_order_relaxed);
            }
            load.otherThreads = otherThreads_.load(std::memory_order_relaxed);
        }
        return usable_ - loopWidth(usable_, mask_.size(), online_, load);
    }

    // Reads the mask's processors' times, and tells from the span since this thread's last reading how much
    // other work kept them busy: their busy time less the pool's own, which is the workers' time, the time
    // every thread spent in its own loops, and this thread's time outside its loops.
    void readTimes(std::int64_t now) {
        Reading reading;
        reading.times = processorTimesNow();
        reading.at = now;
        reading.thread = cpuNs(CLOCK_THREAD_CPUTIME_ID);
        reading.workers = workersNs();
        reading.loops = loopsNs_.load(std::memory_order_relaxed);
        reading.ownLoops = ownLoopsNs;
        const Reading& last = lastReading;
        if (reading.times && last.times && now > last.at) {
            const std::int64_t ownNs = (reading.workers - last.workers) + (reading.loops - last.loops) +
                                       (reading.thread - last.thread) - (reading.ownLoops - last.ownLoops);
            const double own =
                static_cast<double>(std::max<std::int64_t>(ownNs, 0)) / static_cast<double>(now - last.at);
            busyHere_.store(otherWork(*last.times, *reading.times, mask_, own), std::memory_order_relaxed);
        }
        lastReading = std::move(reading);
    }

    // The processor time of the pool's workers, in nanoseconds.
    std::int64_t workersNs() const {
        if (!workersStarted_.load(std::memory_order_acquire)) return 0;
        std::int64_t total = 0;
        for (const clockid_t clock : workerClocks_)
            total += cpuNs(clock);
        return total;
    }

    const std::size_t usable_;
    const std::size_t online_;
    // The processors of the mask the pool started with, by number, and whether it leaves out some.
    const std::vector<int> mask_;
    const bool partOfMachine_;
    std::vector<std::thread> threads_;
    // The workers' processor-time clocks, set once with the workers.
    std::vector<clockid_t> workerClocks_;
    std::atomic<bool> workersStarted_{false};
    std::deque<std::shared_ptr<Loop>> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // queue_.size(), readable without the lock.
    std::atomic<std::size_t> queued_{0};
    // ParallelBurst objects alive.
    std::atomic<int> bursts_{0};
    // Counted threads awake: workers not asleep, and threads running a loop of their own.
    std::atomic<std::size_t> running_{0};
    // The machine's runnable threads other than the pool's own by the last reading of the load, and when it
    // was taken (nanoseconds of the steady clock); the processors' worth of other work on the mask's
    // processors by the last reading of their times, below 0 before a first span.
    std::atomic<std::size_t> otherThreads_{0};
    std::atomic<std::int64_t> sampledAt_{std::numeric_limits<std::int64_t>::min() / 2};
    std::atomic<double> busyHere_{-1};
    // The processor time that threads spent in loops of their own, in nanoseconds.
    std::atomic<std::int64_t> loopsNs_{0};
    // A FixedParallelWidth's width, 0 when none is held.
    std::atomic<std::size_t> fixed_{0};
    // Threads asleep in awaitTurn, and what they sleep on.
    std::atomic<int> turnSleepers_{0};
    std::mutex turnsMutex_;
    std::condition_variable turnsPassed_;
};

Pool& pool() {
    static Pool instance;
    return instance;
}

// Every index on the calling thread, with the pool's promise: every index runs, the first exception after.
void runInline(std::size_t count, const std::function<void(std::size_t)>& body) {
    std::exception_ptr error;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            body(i);
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
}

} // namespace

std::size_t parallelWidth() { return pool().width(); }

std::size_t availableWidth() {
    return pool().available();
}

FixedParallelWidth::FixedParallelWidth(std::size_t width)
    : previous_(pool().fix(std::max<std::size_t>(width, 1))) {}

FixedParallelWidth::~FixedParallelWidth() {
    pool().fix(previous_);
}

void awaitTurn(const std::atomic<std::int64_t>& turn, std::int64_t mine) {
    pool().awaitTurn(turn, mine);
}

void passTurn(std::atomic<std::int64_t>& turn, std::int64_t next) {
    pool().passTurn(turn, next);
}

ParallelBurst::ParallelBurst() { pool().beginBurst(); }

ParallelBurst::~ParallelBurst() { pool().endBurst(); }

void parallelForRuns(std::size_t count, std::size_t run,
                     const std::function<void(std::size_t, std::size_t)>& body) {
    run = std::max<std::size_t>(run, 1);
    parallelFor((count + run - 1) / run, [&](std::size_t r) { body(r * run, std::min(count, (r + 1) * run)); });
}

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    if (count == 1) {
        body(0);
        return;
    }
    Pool& threads = pool();
    // A worker only for a processor it would have: one without waits for its turn and holds up the loop.
    const std::size_t helpers = std::min({count - 1, threads.width() - 1, threads.available() - 1});
    if (helpers == 0) {
        runInline(count, body);
        return;
    }
    const Pool::Joined joined(threads);
    auto loop = std::make_shared<Loop>();
    loop->count = count;
    loop->body = &body;
    threads.submit(loop, helpers);
    loop->work();
    // The last indices usually end within microseconds of the caller's.
    const auto finished = [&] { return loop->finished.load(std::memory_order_acquire) == count; };
    if (!finished() && threads.mayWaitAwake()) threads.awaitAwake(finishPatience, finished);
    if (!finished()) {
        const Pool::Asleep asleep(threads);
        std::unique_lock lock(loop->mutex);
        loop->done.wait(lock, finished);
    }
    std::lock_guard lock(loop->mutex);
    if (loop->error) std::rethrow_exception(loop->error);
}

} // namespace radidu
