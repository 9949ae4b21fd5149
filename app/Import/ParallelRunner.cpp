#include "Import/ParallelRunner.h"

#include <sched.h>

namespace texelforge::ParallelRunner {

int defaultWidth() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int usable = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::max(usable, 2);
}

} // namespace texelforge::ParallelRunner
