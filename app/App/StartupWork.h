#pragma once
// Work of the program's start on a thread of its own, begun as it is made: what later parts of the start
// will find done (a library's files loaded, memory made ready). Work that only saves time: where no thread
// can be had, it is not done, and the start does it itself as it goes. `wait()` before the application goes;
// the destructor waits too. Throws nothing.

#include <functional>
#include <thread>

namespace texelforge {

class StartupWork {
public:
    // Empty work starts no thread.
    explicit StartupWork(std::function<void()> work);
    ~StartupWork();
    StartupWork(const StartupWork&) = delete;
    StartupWork& operator=(const StartupWork&) = delete;

    void wait();

private:
    std::thread thread_;
};

} // namespace texelforge
