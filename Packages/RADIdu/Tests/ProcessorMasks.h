#pragma once
// The calling thread's affinity mask, read and narrowed: a thread (or a process) made to run on fewer
// processors, as a container, a small machine or `taskset` would.

#include <cstddef>
#include <vector>

#include <sched.h>

namespace radidu::testing {

// The processors the calling thread may run on.
inline std::vector<int> allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> allowed;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) allowed.push_back(cpu);
    return allowed;
}

// Lets the calling thread run on the first `count` of `allowed` only; whether that worked.
inline bool restrictTo(const std::vector<int>& allowed, std::size_t count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t i = 0; i < count && i < allowed.size(); ++i)
        CPU_SET(allowed[i], &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace radidu::testing
