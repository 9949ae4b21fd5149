#include "RADIdu/Concurrency/ParallelLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace radidu {

namespace {

// Spins until `done()` holds or `patience` has passed; tells whether it holds. Waking a sleeping thread
// costs tens of microseconds, so a wait expected to be short is waited awake.
template <typename Done> bool awaitAwake(std::chrono::microseconds patience, Done done) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (unsigned round = 1; !done(); ++round) {
        spinPause();
        if (round % 64 == 0 && std::chrono::steady_clock::now() >= until) return done();
    }
    return true;
}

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
    Pool() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 1; i < n; ++i) threads_.emplace_back([this] { run(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    std::size_t width() const { return threads_.size() + 1; }

    void beginBurst() { bursts_.fetch_add(1, std::memory_order_acq_rel); }
    void endBurst() { bursts_.fetch_sub(1, std::memory_order_acq_rel); }

    void submit(const std::shared_ptr<Loop>& loop, std::size_t helpers) {
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < helpers; ++i) queue_.push_back(loop);
            queued_.store(queue_.size(), std::memory_order_release);
        }
        if (helpers == 1) wake_.notify_one();
        else wake_.notify_all();
    }

private:
    void run() {
        for (;;) {
            awaitWork();
            std::shared_ptr<Loop> loop;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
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
    // does not keep the workers spinning).
    void awaitWork() const {
        const auto queued = [this] { return queued_.load(std::memory_order_acquire) != 0; };
        if (awaitAwake(std::chrono::microseconds(100), queued)) return;
        if (bursts_.load(std::memory_order_acquire) > 0)
            awaitAwake(std::chrono::microseconds(3000),
                       [&] { return queued() || bursts_.load(std::memory_order_acquire) == 0; });
    }

    std::vector<std::thread> threads_;
    std::deque<std::shared_ptr<Loop>> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // queue_.size(), readable without the lock.
    std::atomic<std::size_t> queued_{0};
    // ParallelBurst objects alive.
    std::atomic<int> bursts_{0};
};

Pool& pool() {
    static Pool instance;
    return instance;
}

} // namespace

std::size_t parallelWidth() { return pool().width(); }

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
    auto loop = std::make_shared<Loop>();
    loop->count = count;
    loop->body = &body;
    pool().submit(loop, std::min(count - 1, pool().width() - 1));
    loop->work();
    // The last indices usually end within microseconds of the caller's.
    awaitAwake(std::chrono::microseconds(200),
               [&] { return loop->finished.load(std::memory_order_acquire) == count; });
    std::unique_lock lock(loop->mutex);
    loop->done.wait(lock, [&] { return loop->finished.load() == count; });
    if (loop->error) std::rethrow_exception(loop->error);
}

} // namespace radidu
