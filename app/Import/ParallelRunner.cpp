/*
 * Picks the default parallel width, which is never below two.
 */
#include "Import/ParallelRunner.h"

#include "RADIdu/Concurrency/Processors.h"

namespace texelforge::ParallelRunner {

int defaultWidth() {
    return std::max(static_cast<int>(radidu::usableProcessors()), 2);
}

} // namespace texelforge::ParallelRunner
