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
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(file, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(file);
            return std::nullopt;
        }
        if (n == 0 || text.size() > 65536) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(file);
    return text;
}

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::size_t affinityProcessors() {
    // Machines with more processors than a cpu_set_t holds need a larger mask.
    for (std::size_t capacity = CPU_SETSIZE; capacity <= 65536; capacity *= 2) {
        cpu_set_t* set = CPU_ALLOC(capacity);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(capacity);
        CPU_ZERO_S(size, set);
        const bool read = ::sched_getaffinity(0, size, set) == 0;
        const int count = read ? CPU_COUNT_S(size, set) : 0;
        const bool tooSmall = !read && errno == EINVAL;
        CPU_FREE(set);
        if (read) return static_cast<std::size_t>(std::max(count, 1));
        if (!tooSmall) break;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// The smallest quota of the process's cgroup v2 group and the groups above it.
std::optional<std::size_t> cgroupQuota() {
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
    for (std::string path(group);;) {
        if (const auto text =
                readSmallFile("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max"))
            if (const auto quota = quotaProcessors(*text); quota && (!least || *quota < *least))
                least = quota;
        if (path == "/") break;
        const auto slash = path.rfind('/');
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    return least;
}

} // namespace

std::optional<std::size_t> quotaProcessors(std::string_view cpuMax) {
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' '))
        cpuMax.remove_suffix(1);
    const auto space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto quota = number(cpuMax.substr(0, space));
    const auto period = number(cpuMax.substr(space + 1));
    if (!quota || !period || *quota == 0 || *period == 0) return std::nullopt;
    return static_cast<std::size_t>(*quota / *period + (*quota % *period != 0 ? 1 : 0));
}

std::size_t usableProcessors() {
    const std::size_t mask = affinityProcessors();
    const auto quota = cgroupQuota();
    return quota ? std::min(mask, *quota) : mask;
}

std::size_t onlineProcessors() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : std::max(1u, std::thread::hardware_concurrency());
}

std::optional<std::size_t> runnableThreads(std::string_view loadavg) {
    // "0.52 0.58 0.59 3/467 12345": three load averages, then runnable/existing.
    for (int field = 0; field < 3; ++field) {
        const auto space = loadavg.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        loadavg.remove_prefix(space + 1);
    }
    const auto slash = loadavg.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto runnable = number(loadavg.substr(0, slash));
    if (!runnable) return std::nullopt;
    return static_cast<std::size_t>(*runnable);
}

std::optional<std::size_t> runnableThreadsNow() {
    const auto text = readSmallFile("/proc/loadavg");
    return text ? runnableThreads(*text) : std::nullopt;
}

} // namespace radidu
