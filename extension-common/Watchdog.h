#pragma once
// Calls a function once, on a thread of its own, when a time limit has passed, unless it is destroyed
// before. Destroying it waits for a call under way. Throws nothing but what starting a thread throws.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace texelforge {

class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> expired);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace texelforge
