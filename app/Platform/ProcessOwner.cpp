#include "Platform/ProcessOwner.h"

#include "Platform/ProcessFolders.h"
#include "Platform/UserTemporaryFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace texelforge::ProcessOwner {

namespace {

std::string lockName(std::int32_t pid) {
    return lockPrefix + std::to_string(pid);
}

bool processExists(std::int32_t pid) {
    // A process of another user answers EPERM: it exists.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// What /proc/<pid>/stat says of the process with the identifier: whether it could be read, and when the
// process started, none for one that has ended and waits for its parent to take its status (a zombie keeps
// its identifier and nothing else). The name in parentheses may hold spaces and parentheses: the fields are
// counted after the last ")", where the state is field 3.
struct Seen {
    bool read = false;
    std::optional<std::uint64_t> start;
};

Seen seen(const std::string& pid) {
    const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[1024];
    const auto read = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (read <= 0) return {};
    const std::string_view stat(buffer, static_cast<std::size_t>(read));
    auto at = stat.rfind(')');
    if (at == std::string_view::npos || at + 2 >= stat.size()) return {};
    const char state = stat[at + 2];
    if (state == 'Z' || state == 'X') return {true, std::nullopt};
    // Field 22 is the 20th after the name.
    for (int field = 3; field <= 22; ++field) {
        at = stat.find_first_not_of(' ', stat.find(' ', at));
        if (at == std::string_view::npos) return {};
    }
    std::uint64_t start = 0;
    const auto [end, error] = std::from_chars(stat.data() + at, stat.data() + stat.size(), start);
    if (error != std::errc() || end == stat.data() + at) return {};
    return {true, start};
}

// Whether the lock file of `pid` exists and nobody holds its lock. With `remove`, a free lock file goes.
bool lockIsFree(int base, std::int32_t pid, bool remove) {
    const auto name = lockName(pid);
    const int fd = ::openat(base, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free && remove) ::unlinkat(base, name.c_str(), 0);
    ::close(fd);
    return free;
}

} // namespace

std::filesystem::path folder() {
    return UserTemporaryFolder::location();
}

Owner self() {
    // Read again in a child that a fork made of this process, and after a read that failed: a start that is
    // not known is never kept as one.
    static std::atomic<std::int64_t> known{-1};
    static std::atomic<std::uint64_t> start{0};
    const auto pid = static_cast<std::int32_t>(::getpid());
    if (known.load() == pid) return {pid, start.load()};
    const auto read = seen("self").start;
    if (!read) return {pid, std::nullopt};
    start = *read;
    known = pid;
    return {pid, *read};
}

std::string startMark() {
    const auto start = self().start;
    if (!start) return {};
    // Appended step by step: GCC 12 warns falsely (-Wrestrict) on the chained operator+ at -O2.
    std::string mark = "s";
    mark += std::to_string(*start);
    mark += '-';
    return mark;
}

std::optional<std::uint64_t> startIn(std::string_view text) {
    if (text.size() < 2 || text.front() != 's') return std::nullopt;
    const auto end = std::min(text.find('-'), text.size());
    std::uint64_t start = 0;
    const auto [parsed, error] = std::from_chars(text.data() + 1, text.data() + end, start);
    if (error != std::errc() || parsed != text.data() + end) return std::nullopt;
    return start;
}

bool hasEnded(const Owner& owner) {
    if (owner.start) {
        if (owner == self()) return false;
        const auto now = seen(std::to_string(owner.pid));
        // Where /proc can't tell, a process that exists is taken for the owner.
        if (!now.read) return !processExists(owner.pid);
        return now.start != owner.start;
    }
    // A name of an older build's process: never this one, which holds no lock.
    if (!processExists(owner.pid)) return true;
    const int base = UserTemporaryFolder::open();
    if (base < 0) return false;
    const bool free = lockIsFree(base, owner.pid, false);
    ::close(base);
    return free;
}

void sweep(const std::function<bool(std::int32_t)>& named) {
    const int base = UserTemporaryFolder::open();
    if (base < 0) return;
    for (const auto& name : ProcessFolders::namesIn(base)) {
        const auto pid = ProcessFolders::processIdentifier(name, lockPrefix);
        // A free lock whose identifier went to another process stays: it tells that process from the
        // owner of the places that still carry the identifier.
        if (pid && !processExists(*pid) && !(named && named(*pid))) (void)lockIsFree(base, *pid, true);
    }
    ::close(base);
}

} // namespace texelforge::ProcessOwner
