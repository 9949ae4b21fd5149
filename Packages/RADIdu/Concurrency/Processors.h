#pragma once
// What the machine gives this process to run on: the processors it may use (its affinity mask, fewer under a
// CPU quota of its control group), how many threads are runnable right now, and how busy each processor has
// been. The thread pool is sized to the first and reads the others to tell whether its processors are idle.
// Nothing throws: what cannot be read is taken as no limit and no load.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// The processors in the calling thread's affinity mask, by number; empty where it cannot be read.
std::vector<int> affinityMask();

// One processor's time since the machine started, in clock ticks: busy (every kind but idle and waiting for
// input or output) and all of it.
struct ProcessorTime {
    std::uint64_t busy = 0;
    std::uint64_t all = 0;
};

// Each processor's time from the text of /proc/stat (its "cpuN" lines), by processor number; a processor
// without a line has none. Nothing for a text without such a line.
std::optional<std::vector<ProcessorTime>> processorTimes(std::string_view stat);

// The same, read now; nothing where /proc/stat cannot be read.
std::optional<std::vector<ProcessorTime>> processorTimesNow();

// The processors' worth of time other work took on the processors `mask` names between two readings: the
// share of each one's time that it was busy, summed, less `own`, the processors' worth that this process's
// own loops took there. At least 0; a processor missing from either reading counts as idle.
double otherWork(const std::vector<ProcessorTime>& before, const std::vector<ProcessorTime>& after,
                 const std::vector<int>& mask, double own);

// The threads a parallel loop on `usable` processors has a processor each for, while other work keeps `busy`
// processors' worth of them busy: one for each of the others, to the nearest whole, and always one for the
// caller.
std::size_t idleWidth(std::size_t usable, double busy);

// What a pool has read of the machine's load when it sizes a loop.
struct MachineLoad {
    // The machine's runnable threads that are not the pool's own awake ones; nothing where unread.
    std::optional<std::size_t> otherThreads;
    // The processors' worth of other work on the mask's own processors over the last span (otherWork);
    // nothing before a first span.
    std::optional<double> busyHere;
};

// The threads a parallel loop has a processor each for, between 1 and `usable`, for a process whose affinity
// mask names `mask` of the machine's `online` processors (0: unread). Where the mask leaves some out, threads
// running elsewhere may be pinned there and never come to these: only the measured busy time of the mask's
// own processors counts, and none measured yet counts as idle. Under a quota, as many of the mask's
// processors as the quota leaves take other work at no cost. On the whole machine, each other runnable thread
// that the processors beyond the quota cannot hold takes one.
std::size_t loopWidth(std::size_t usable, std::size_t mask, std::size_t online, const MachineLoad& load);

} // namespace radidu
