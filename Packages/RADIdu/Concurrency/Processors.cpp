/*
 * Reads the Linux kernel's view of what this process may run on and how loaded the machine is. The
 * affinity mask comes from sched_getaffinity, and a cgroup v2 quota comes from the cpu.max files
 * on the path from the process's group up to the root. Load comes from /proc/loadavg and
 * /proc/stat. The parsers take text, and each …Now function feeds them a file read by
 * readSmallFile. usableProcessors combines mask and quota, while otherWork, idleWidth and
 * loopWidth turn readings into a thread count for a loop. Failures become empty optionals or
 * fallbacks, never exceptions.
 */
#include "RADIdu/Concurrency/Processors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace radidu {

namespace {

// A small text file of the kernel's, read whole; nothing where it cannot be opened or read.
std::optional<std::string> readSmallFile(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of any program started by another thread while the file
    // is open.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(file, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than taken as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(file);
            return std::nullopt;
        }
        // Reading stops at end of file or once more than 64 KiB is held, so the text ends at most
        // one buffer past that size.
        if (n == 0 || text.size() > 65536) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(file);
    return text;
}

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: an empty text, a sign, a trailing newline or a value past 64
    // bits gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The processors of the calling thread's affinity mask; nothing where it cannot be read.
std::optional<std::vector<int>> readAffinity() {
    // Machines with more processors than a cpu_set_t holds need a larger mask.
    for (std::size_t capacity = CPU_SETSIZE; capacity <= 65536; capacity *= 2) {
        // Each pass allocates a set of `capacity` bits, starting at CPU_SETSIZE and doubling up to
        // 65536.
        cpu_set_t* set = CPU_ALLOC(capacity);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(capacity);
        CPU_ZERO_S(size, set);
        const bool read = ::sched_getaffinity(0, size, set) == 0;
        // EINVAL means the kernel's mask is wider than this set, so the loop retries with double
        // the capacity; any other error ends the search.
        const bool tooSmall = !read && errno == EINVAL;
        std::vector<int> processors;
        // Every bit up to `capacity` is tested, so processor numbers come out in ascending order.
        if (read)
            for (std::size_t cpu = 0; cpu < capacity; ++cpu)
                if (CPU_ISSET_S(cpu, size, set)) processors.push_back(static_cast<int>(cpu));
        CPU_FREE(set);
        if (read) return processors;
        if (!tooSmall) break;
    }
    return std::nullopt;
}

std::size_t affinityProcessors() {
    // An empty mask still counts as one processor; without a mask the hardware count is used,
    // floored at 1 because it may be 0.
    if (const auto mask = readAffinity()) return std::max<std::size_t>(mask->size(), 1);
    return std::max(1u, std::thread::hardware_concurrency());
}

// The smallest quota of the process's cgroup v2 group and the groups above it.
std::optional<std::size_t> cgroupQuota() {
    // Lines read "id:controllers:path"; the last line with id 0 and no controllers wins, and
    // substr(3) keeps its leading slash.
    const auto groups = readSmallFile("/proc/self/cgroup");
    if (!groups) return std::nullopt;
    // The unified hierarchy's line reads "0::/path/of/the/group".
    std::string_view group;
    for (std::string_view rest = *groups; !rest.empty();) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with("0::/")) group = line.substr(3);
    }
    if (group.empty() || group.find("/..") != std::string_view::npos) return std::nullopt;
    std::optional<std::size_t> least;
    // Walks from the group to the root: "/a/b" reads /sys/fs/cgroup/a/b/cpu.max, then /a, then
    // "/", which maps to /sys/fs/cgroup/cpu.max. Unreadable files and "max" are skipped, and the
    // smallest quota is kept.
    for (std::string path(group);;) {
        if (const auto text =
                readSmallFile("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max"))
            if (const auto quota = quotaProcessors(*text); quota && (!least || *quota < *least))
                least = quota;
        if (path == "/") break;
        const auto slash = path.rfind('/');
        // A slash at index 0 means the last component sits directly under the root.
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    return least;
}

} // namespace

std::optional<std::size_t> quotaProcessors(std::string_view cpuMax) {
    // The file's trailing newline is trimmed first, or the period would not parse as digits.
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' '))
        cpuMax.remove_suffix(1);
    const auto space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto quota = number(cpuMax.substr(0, space));
    const auto period = number(cpuMax.substr(space + 1));
    if (!quota || !period || *quota == 0 || *period == 0) return std::nullopt;
    // Rounds up: "150000 100000" is 1 with 50000 left over, giving 2, and "50000 100000" gives 1,
    // never 0 since a zero quota is rejected above.
    return static_cast<std::size_t>(*quota / *period + (*quota % *period != 0 ? 1 : 0));
}

std::size_t usableProcessors() {
    const std::size_t mask = affinityProcessors();
    const auto quota = cgroupQuota();
    // A quota only ever lowers the mask's count: mask 8 with quota 2 gives 2, and no quota gives
    // 8.
    return quota ? std::min(mask, *quota) : mask;
}

std::size_t onlineProcessors() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it cannot tell.
    return online > 0 ? static_cast<std::size_t>(online) : std::max(1u, std::thread::hardware_concurrency());
}

std::optional<std::size_t> runnableThreads(std::string_view loadavg) {
    // "0.52 0.58 0.59 3/467 12345": three load averages, then runnable/existing.
    for (int field = 0; field < 3; ++field) {
        const auto space = loadavg.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        // Each pass drops one field and its space, leaving "3/467 12345" in the example.
        loadavg.remove_prefix(space + 1);
    }
    const auto slash = loadavg.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // Only the digits before the slash are parsed; the rest is ignored.
    const auto runnable = number(loadavg.substr(0, slash));
    if (!runnable) return std::nullopt;
    return static_cast<std::size_t>(*runnable);
}

std::optional<std::size_t> runnableThreadsNow() {
    const auto text = readSmallFile("/proc/loadavg");
    return text ? runnableThreads(*text) : std::nullopt;
}

std::vector<int> affinityMask() {
    return readAffinity().value_or(std::vector<int>());
}

std::optional<std::vector<ProcessorTime>> processorTimes(std::string_view stat) {
    std::vector<ProcessorTime> times;
    bool any = false;
    for (std::string_view rest = stat; !rest.empty();) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // "cpu3 user nice system idle iowait irq softirq steal guest guest_nice"; the line "cpu " is the sum.
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        // The digits after "cpu" up to the first space are the processor number; numbers above
        // 65535 are skipped below, which bounds the vector's size.
        line.remove_prefix(3);
        const auto space = line.find(' ');
        const auto cpu = number(line.substr(0, space));
        if (!cpu || space == std::string_view::npos || *cpu > 65535) continue;
        ProcessorTime time;
        std::size_t field = 0;
        // Fields count from 0 as user, nice, system, idle, iowait, irq, softirq, steal, guest,
        // guest_nice; a field that is not a number ends the line.
        for (line.remove_prefix(space); !line.empty();) {
            while (!line.empty() && line.front() == ' ')
                line.remove_prefix(1);
            const auto next = line.find(' ');
            const std::string_view text = line.substr(0, next);
            line = next == std::string_view::npos ? std::string_view() : line.substr(next);
            if (text.empty()) break;
            const auto value = number(text);
            if (!value) break;
            // Guest time is counted in user and nice already.
            if (field < 8) {
                time.all += *value;
                // For example, "cpu2 10 0 5 100 3 0 1 0 4 0" gives all 119 (the first eight
                // fields) and busy 16 (all but idle 100 and iowait 3).
                if (field != 3 && field != 4) time.busy += *value;
            }
            ++field;
        }
        // Idle is the fourth field: a line without it says nothing.
        if (field < 4) continue;
        // Gaps in the numbering leave zeroed entries, which otherWork skips because their totals
        // never advance.
        if (times.size() <= *cpu) times.resize(*cpu + 1);
        times[*cpu] = time;
        any = true;
    }
    if (!any) return std::nullopt;
    return times;
}

std::optional<std::vector<ProcessorTime>> processorTimesNow() {
    const auto text = readSmallFile("/proc/stat");
    return text ? processorTimes(*text) : std::nullopt;
}

double otherWork(const std::vector<ProcessorTime>& before, const std::vector<ProcessorTime>& after,
                 const std::vector<int>& mask, double own) {
    double busy = 0;
    for (const int cpu : mask) {
        const auto index = static_cast<std::size_t>(cpu);
        if (cpu < 0 || index >= before.size() || index >= after.size()) continue;
        const ProcessorTime& from = before[index];
        const ProcessorTime& to = after[index];
        // Skipping a processor whose total did not advance, or whose busy time went back, avoids a
        // division by zero and an unsigned wrap.
        if (to.all <= from.all || to.busy < from.busy) continue;
        // For example, busy going from 100 to 150 while all goes from 1000 to 1100 adds 0.5; each
        // processor adds at most 1.
        busy +=
            std::min(1.0, static_cast<double>(to.busy - from.busy) / static_cast<double>(to.all - from.all));
    }
    return std::max(0.0, busy - own);
}

std::size_t idleWidth(std::size_t usable, double busy) {
    usable = std::max<std::size_t>(usable, 1);
    // Rounds to nearest: busy 2.6 takes 3, so usable 4 leaves 1; busy 10 also leaves 1, since at
    // most usable − 1 are taken.
    const auto taken = static_cast<std::size_t>(std::max(0.0, busy) + 0.5);
    return usable - std::min(taken, usable - 1);
}

std::size_t loopWidth(std::size_t usable, std::size_t mask, std::size_t online, const MachineLoad& load) {
    usable = std::max<std::size_t>(usable, 1);
    if (mask > 0 && mask < online) {
        // Mask processors beyond the quota absorb other work for free. For example, mask 8, usable
        // 4 and busyHere 5.2 give spare 4 and busy 1.2, so idleWidth returns 3.
        const auto spare = static_cast<double>(mask - std::min(mask, usable));
        return idleWidth(usable, load.busyHere.value_or(0) - spare);
    }
    // Whole machine: the online processors outside `usable` absorb other runnable threads first.
    // With online 16, usable 4 and 14 others, elsewhere is 12 and crowded is 2, giving 2; with
    // online 8, usable 8 and 3 others, the result is 5.
    const std::size_t others = load.otherThreads.value_or(0);
    const std::size_t elsewhere = online - std::min(online, usable);
    const std::size_t crowded = others - std::min(others, elsewhere);
    return usable - std::min(crowded, usable - 1);
}

} // namespace radidu
