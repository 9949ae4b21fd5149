#pragma once
// What the machine gives this process to run on: the processors it may use (its affinity mask, fewer under a
// CPU quota of its control group) and how many threads are runnable right now. The thread pool is sized to
// the first and reads the second to tell whether a processor is idle. Nothing throws: what cannot be read
// is taken as no limit and no load.

#include <cstddef>
#include <optional>
#include <string_view>

namespace radidu {

// The processors this process may use: those in the calling thread's affinity mask, or fewer where a cgroup
// v2 CPU quota (`cpu.max` of the process's group or one above it) allows less time. At least 1.
std::size_t usableProcessors();

// The processors' worth of time a `cpu.max` text allows ("150000 100000": 1.5, rounded up to 2); nothing for
// "max" (no quota) or a text that is not a quota.
std::optional<std::size_t> quotaProcessors(std::string_view cpuMax);

// The processors online in the machine, at least 1.
std::size_t onlineProcessors();

// The threads of the whole machine that are running or waiting for a processor now, from the text of
// /proc/loadavg (its fourth field, "runnable/existing"); nothing for a text that is not one.
std::optional<std::size_t> runnableThreads(std::string_view loadavg);

// The same, read now; nothing where /proc/loadavg cannot be read.
std::optional<std::size_t> runnableThreadsNow();

} // namespace radidu
