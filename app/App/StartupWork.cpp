/*
 * Starts the given work on its own thread at once; wait() and the destructor join that thread.
 */
#include "App/StartupWork.h"

#include <system_error>

namespace texelforge {

StartupWork::StartupWork(std::function<void()> work) {
    if (!work) return;
    try {
        thread_ = std::thread(std::move(work));
    } catch (const std::system_error&) {
        // No thread to spare.
    }
}

StartupWork::~StartupWork() {
    wait();
}

void StartupWork::wait() {
    // Joinable only while a started thread is still unjoined, so a second call, or one after a
    // failed start, returns at once.
    if (thread_.joinable()) thread_.join();
}

} // namespace texelforge
