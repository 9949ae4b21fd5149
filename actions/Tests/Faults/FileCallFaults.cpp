// Loaded into a program (LD_PRELOAD) by the tests that make its file system calls fail one at a time. It
// sees the calls that touch the paths in TEXELFORGE_FILE_FAULTS_PATHS (separated by ':'): those paths, what
// lies below them, and the descriptors opened on them. The rest of the program (its libraries, /proc, the
// settings) goes uncounted, so that a call's number stays the same from run to run. TEXELFORGE_FILE_FAULTS
// says what happens:
//   "count"     nothing: each call seen is written to the log, "NAME\tPATH\tKINDS" ("o" for a call that
//               opens a file, "w" for one that writes or allocates);
//   "eio:N"     the Nth call fails with EIO, unmade (a close is made all the same, as Linux closes anyway);
//   "enfile:N"  the Nth call that opens a file fails with ENFILE;
//   "enospc:N"  the Nth call that writes or allocates fails with ENOSPC;
//   "kill:N"    the program is killed (SIGKILL) right before its Nth call.
// The call failed or killed at is written to the log (TEXELFORGE_FILE_FAULTS_LOG) as "N\tNAME\tPATH".
// Reads and writes through a FILE* or inside the C library are not seen; the calls that make them are.
// Seeks and copies of a descriptor are not counted (a copy carries the path of the one it copies).

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bit flags for what a call does; an open that creates counts as both, so it can be the Nth call
// of enfile and of enospc alike.
enum Kind : unsigned { opens = 1, writes = 2 };
// off is the state when the environment asks for nothing or names an unknown mode; every wrapper
// then passes straight through and remembers no descriptor.
enum class Mode { off, count, eio, enfile, enospc, kill };

// Room for a folder path joined with a relative one, which can exceed PATH_MAX; longer results are
// cut short by snprintf.
constexpr std::size_t pathSize = PATH_MAX * 2;
constexpr int maxPaths = 16;
// Descriptor numbers at or above this are never remembered, so calls on them are never counted.
constexpr int maxDescriptors = 65536;

Mode mode = Mode::off;
// target is the N of the mode; counted is the running number of calls that qualify for the mode,
// shared across threads.
long target = 0;
long counted = 0;
int logFile = -1;
// The watched paths with trailing slashes dropped, at most maxPaths of them.
char paths[maxPaths][PATH_MAX];
int pathCount = 0;

// The path each descriptor seen was opened on; null for the others.
pthread_mutex_t descriptorsLock = PTHREAD_MUTEX_INITIALIZER;
// Each entry is a strdup copy owned by the table, freed when its number is forgotten or remembered
// again.
char* descriptors[maxDescriptors];

// Looks up the next definition after this library, the C library's, so a wrapper can hand the call
// on.
template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
// A function-local static: dlsym runs once per wrapper, on its first call, and C++ runs that first
// initialisation only once even with several threads.
#define REAL(name) static const auto real_##name = real<decltype(&::name)>(#name)

// Writes through the real write, so the log line never passes through the write wrapper below;
// without a log file nothing is written.
void logLine(const char* line) {
    if (logFile < 0) return;
    REAL(write);
    (void)!real_write(logFile, line, std::strlen(line));
}

// Runs when the library is loaded, before main. Nothing is set up unless the mode and a non-empty
// path list are both given.
__attribute__((constructor)) void configure() {
    const char* what = std::getenv("TEXELFORGE_FILE_FAULTS");
    const char* under = std::getenv("TEXELFORGE_FILE_FAULTS_PATHS");
    const char* log = std::getenv("TEXELFORGE_FILE_FAULTS_LOG");
    if (!what || !under || !*under) return;
    const char* colon = std::strchr(what, ':');
    // The mode name is what comes before the colon, matched whole: for "enospc:7" the length is 6,
    // the mode becomes enospc and the target 7; "count" has no colon and the target stays 0.
    const std::size_t length = colon ? static_cast<std::size_t>(colon - what) : std::strlen(what);
    const struct {
        const char* name;
        Mode mode;
    } modes[] = {{"count", Mode::count},
                 {"eio", Mode::eio},
                 {"enfile", Mode::enfile},
                 {"enospc", Mode::enospc},
                 {"kill", Mode::kill}};
    for (const auto& known : modes)
        if (std::strlen(known.name) == length && std::strncmp(what, known.name, length) == 0)
            mode = known.mode;
    if (mode == Mode::off) return;
    // counted reaches 1 on the first qualifying call, so a target of 0 is never reached.
    target = colon ? std::atol(colon + 1) : 0;
    for (const char* start = under; *start && pathCount < maxPaths;) {
        const char* end = std::strchr(start, ':');
        const std::size_t size = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
        // Empty segments, from "::" or a leading or trailing colon, and paths of PATH_MAX
        // characters or more are skipped; the loop stops at maxPaths.
        if (size > 0 && size < PATH_MAX) {
            // kept > 1 keeps "/" itself: "/data/" becomes "/data", while "/" stays "/".
            std::size_t kept = size;
            // A folder given with its slash is the same folder.
            while (kept > 1 && start[kept - 1] == '/')
                --kept;
            std::memcpy(paths[pathCount], start, kept);
            paths[pathCount][kept] = '\0';
            ++pathCount;
        }
        if (!end) break;
        start = end + 1;
    }
    if (log) {
        REAL(open);
        // Opened through the real open, so the log is never counted even when it lies under a
        // watched path; lines are appended, and the descriptor is closed on exec.
        logFile = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
}

bool active() {
    return mode != Mode::off;
}

// A watched path matches itself and what lies below it, compared as text: "/w" covers "/w" and
// "/w/a" but not "/wx".
bool isUnder(const char* path) {
    for (int index = 0; index < pathCount; ++index) {
        const std::size_t size = std::strlen(paths[index]);
        if (std::strncmp(path, paths[index], size) == 0 && (path[size] == '\0' || path[size] == '/'))
            return true;
    }
    return false;
}

// The descriptor's path into `out`; false when it is none of those seen.
bool descriptorPath(int fd, char* out) {
    // Copied while the lock is held, so a remember on another thread cannot free the string
    // mid-copy.
    if (fd < 0 || fd >= maxDescriptors) return false;
    pthread_mutex_lock(&descriptorsLock);
    const bool seen = descriptors[fd] != nullptr;
    if (seen) std::snprintf(out, pathSize, "%s", descriptors[fd]);
    pthread_mutex_unlock(&descriptorsLock);
    return seen;
}

// Remembers the path a new descriptor was opened on, or forgets an old one of that number (null).
void remember(int fd, const char* path) {
    if (fd < 0 || fd >= maxDescriptors) return;
    // The copy is made before the lock is taken, and whatever was stored for that number is freed;
    // a failing strdup leaves the number forgotten.
    char* copy = path ? strdup(path) : nullptr;
    pthread_mutex_lock(&descriptorsLock);
    std::free(descriptors[fd]);
    descriptors[fd] = copy;
    pthread_mutex_unlock(&descriptorsLock);
}

// The path as seen from `folder` (a descriptor, or AT_FDCWD) into `out`, and whether it is one to count.
bool pathAt(int folder, const char* path, char* out) {
    // Relative paths are joined to the working folder or to the remembered path of the descriptor,
    // and a path relative to a descriptor not remembered is not counted. Nothing is normalised:
    // ".", ".." and symbolic links stay as written, so only the text decides.
    if (!active() || !path) return false;
    if (path[0] == '/') {
        std::snprintf(out, pathSize, "%s", path);
    } else if (folder == AT_FDCWD) {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) return false;
        std::snprintf(out, pathSize, "%s/%s", here, path);
    } else {
        char base[pathSize];
        if (!descriptorPath(folder, base)) return false;
        // An empty path, as with AT_EMPTY_PATH, means the folder itself.
        if (*path)
            std::snprintf(out, pathSize, "%s/%s", base, path);
        else
            std::snprintf(out, pathSize, "%s", base);
    }
    return isUnder(out);
}

bool descriptorSeen(int fd, char* out) {
    return active() && descriptorPath(fd, out);
}

// Counts the call; the errno to fail it with when it is the one, else 0. Kills the program there in the
// "kill" mode.
int fault(const char* name, const char* path, unsigned kinds) {
    // The count mode logs every seen call with its name and kinds, and fails none of them.
    if (mode == Mode::count) {
        char line[pathSize + 64];
        std::snprintf(line, sizeof line, "%s\t%s\t%s%s\n", name, path, kinds & opens ? "o" : "",
                      kinds & writes ? "w" : "");
        logLine(line);
        return 0;
    }
    // enfile numbers only opening calls and enospc only writing ones, so N counts within that
    // kind.
    if ((mode == Mode::enfile && !(kinds & opens)) || (mode == Mode::enospc && !(kinds & writes))) return 0;
    // The atomic increment gives each qualifying call its own number across threads, so exactly
    // one call can match.
    if (__atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST) != target) return 0;
    char line[pathSize + 64];
    std::snprintf(line, sizeof line, "%ld\t%s\t%s\n", target, name, path);
    logLine(line);
    switch (mode) {
    case Mode::kill:
        // SIGKILL cannot be caught, so the return after it is not reached; the logged line is the
        // last trace of the run.
        raise(SIGKILL);
        return EIO;
    case Mode::enfile:
        return ENFILE;
    case Mode::enospc:
        return ENOSPC;
    default:
        return EIO;
    }
}

int failed(int code) {
    // Sets errno and returns -1, the way the wrapped calls report failure.
    errno = code;
    return -1;
}

// The same for a call that returns a pointer.
std::nullptr_t none(int code) {
    errno = code;
    return nullptr;
}

// A call on a path: the errno to fail it with, or 0.
int onPath(const char* name, int folder, const char* path, unsigned kinds = 0) {
    // Resolves and checks the path first; 0 lets the call go ahead.
    char where[pathSize];
    return pathAt(folder, path, where) ? fault(name, where, kinds) : 0;
}

// A call on a descriptor: the errno to fail it with, or 0.
int onDescriptor(const char* name, int fd, unsigned kinds = 0) {
    char where[pathSize];
    return descriptorSeen(fd, where) ? fault(name, where, kinds) : 0;
}

bool creates(int flags) {
    // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared: a plain O_DIRECTORY
    // open does not count as creating.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// An open at `folder`: counted, failed, or made, and its descriptor remembered with its path.
template <typename Open> int opening(const char* name, int folder, const char* path, int flags, Open open) {
    char where[pathSize];
    const bool seen = pathAt(folder, path, where);
    // A failed open is refused before the real call, so no file is made and no descriptor taken.
    if (seen)
        if (const int code = fault(name, where, opens | (creates(flags) ? writes : 0))) return failed(code);
    const int fd = open();
    // An unseen open still stores null, clearing a path left from an earlier descriptor of the
    // same number.
    if (fd >= 0 && active()) remember(fd, seen ? where : nullptr);
    return fd;
}

mode_t modeOf(int flags, va_list arguments) {
    // The mode is read from the variable arguments only when the flags create, as open does; it
    // arrives promoted to int.
    return creates(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// A new descriptor for the same file as `fd`: the same path.
int duplicated(int fd, int copy) {
    if (copy >= 0 && active()) {
        char where[pathSize];
        // The copy takes the path of the original, or null when the original is unwatched; a
        // failed copy (-1) is passed on untouched.
        remember(copy, descriptorPath(fd, where) ? where : nullptr);
    }
    return copy;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    REAL(open);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t permissions = modeOf(flags, arguments);
    va_end(arguments);
    // open and open64 both log under the name "open", so a run's log does not change with which of
    // them the program calls.
    return opening("open", AT_FDCWD, path, flags, [&] { return real_open(path, flags, permissions); });
}

int open64(const char* path, int flags, ...) {
    REAL(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t permissions = modeOf(flags, arguments);
    va_end(arguments);
    return opening("open", AT_FDCWD, path, flags, [&] { return real_open64(path, flags, permissions); });
}

int openat(int folder, const char* path, int flags, ...) {
    REAL(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t permissions = modeOf(flags, arguments);
    va_end(arguments);
    return opening("openat", folder, path, flags,
                   [&] { return real_openat(folder, path, flags, permissions); });
}

int openat64(int folder, const char* path, int flags, ...) {
    REAL(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t permissions = modeOf(flags, arguments);
    va_end(arguments);
    return opening("openat", folder, path, flags,
                   [&] { return real_openat64(folder, path, flags, permissions); });
}

int creat(const char* path, mode_t permissions) {
    REAL(creat);
    return opening("creat", AT_FDCWD, path, O_CREAT, [&] { return real_creat(path, permissions); });
}

int creat64(const char* path, mode_t permissions) {
    REAL(creat64);
    return opening("creat", AT_FDCWD, path, O_CREAT, [&] { return real_creat64(path, permissions); });
}

FILE* fopen(const char* path, const char* how) {
    REAL(fopen);
    // A mode with 'w' or 'a' creates the file, so it also counts as writing; "r+" does not.
    const int flags = std::strpbrk(how, "wa") ? O_CREAT : 0;
    FILE* file = nullptr;
    // When the call is failed the lambda never runs, so file stays null and errno holds the chosen
    // code.
    opening("fopen", AT_FDCWD, path, flags, [&] {
        file = real_fopen(path, how);
        return file ? fileno(file) : -1;
    });
    return file;
}

FILE* fopen64(const char* path, const char* how) {
    REAL(fopen64);
    const int flags = std::strpbrk(how, "wa") ? O_CREAT : 0;
    FILE* file = nullptr;
    opening("fopen", AT_FDCWD, path, flags, [&] {
        file = real_fopen64(path, how);
        return file ? fileno(file) : -1;
    });
    return file;
}

int fclose(FILE* file) {
    REAL(fclose);
    // fclose is neither counted nor failed; only its descriptor is forgotten, before the real
    // close lets the number be reused.
    if (file && active()) remember(fileno(file), nullptr);
    return real_fclose(file);
}

// Linux lets go of the descriptor even when close fails: so does a close failed here.
int close(int fd) {
    REAL(close);
    // Counted first, forgotten before the real close so that a number another thread gets right
    // away is not cleared afterwards; the real close runs even when the call is failed.
    const int code = onDescriptor("close", fd);
    if (active()) remember(fd, nullptr);
    const int result = real_close(fd);
    return code ? failed(code) : result;
}

ssize_t read(int fd, void* buffer, size_t size) {
    REAL(read);
    // Reads count as neither opening nor writing, so only eio:N and kill:N reach them.
    if (const int code = onDescriptor("read", fd)) return failed(code);
    return real_read(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
    REAL(pread);
    if (const int code = onDescriptor("pread", fd)) return failed(code);
    return real_pread(fd, buffer, size, at);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t at) {
    REAL(pread64);
    if (const int code = onDescriptor("pread", fd)) return failed(code);
    return real_pread64(fd, buffer, size, at);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    REAL(write);
    if (const int code = onDescriptor("write", fd, writes)) return failed(code);
    return real_write(fd, buffer, size);
}

ssize_t writev(int fd, const struct iovec* vectors, int count) {
    REAL(writev);
    if (const int code = onDescriptor("writev", fd, writes)) return failed(code);
    return real_writev(fd, vectors, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t at) {
    REAL(pwrite);
    if (const int code = onDescriptor("pwrite", fd, writes)) return failed(code);
    return real_pwrite(fd, buffer, size, at);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t at) {
    REAL(pwrite64);
    if (const int code = onDescriptor("pwrite", fd, writes)) return failed(code);
    return real_pwrite64(fd, buffer, size, at);
}

int fsync(int fd) {
    REAL(fsync);
    if (const int code = onDescriptor("fsync", fd, writes)) return failed(code);
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync);
    if (const int code = onDescriptor("fdatasync", fd, writes)) return failed(code);
    return real_fdatasync(fd);
}

int ftruncate(int fd, off_t size) noexcept {
    REAL(ftruncate);
    // A truncation is counted without the writes kind, so enospc:N passes it by.
    if (const int code = onDescriptor("ftruncate", fd)) return failed(code);
    return real_ftruncate(fd, size);
}

int ftruncate64(int fd, off64_t size) noexcept {
    REAL(ftruncate64);
    if (const int code = onDescriptor("ftruncate", fd)) return failed(code);
    return real_ftruncate64(fd, size);
}

int truncate(const char* path, off_t size) noexcept {
    REAL(truncate);
    if (const int code = onPath("truncate", AT_FDCWD, path)) return failed(code);
    return real_truncate(path, size);
}

int fallocate(int fd, int how, off_t at, off_t size) {
    REAL(fallocate);
    if (const int code = onDescriptor("fallocate", fd, writes)) return failed(code);
    return real_fallocate(fd, how, at, size);
}

int fallocate64(int fd, int how, off64_t at, off64_t size) {
    REAL(fallocate64);
    if (const int code = onDescriptor("fallocate", fd, writes)) return failed(code);
    return real_fallocate64(fd, how, at, size);
}

// Returns its error rather than setting errno.
int posix_fallocate(int fd, off_t at, off_t size) {
    REAL(posix_fallocate);
    if (const int code = onDescriptor("posix_fallocate", fd, writes)) return code;
    return real_posix_fallocate(fd, at, size);
}

int posix_fallocate64(int fd, off64_t at, off64_t size) {
    REAL(posix_fallocate64);
    if (const int code = onDescriptor("posix_fallocate", fd, writes)) return code;
    return real_posix_fallocate64(fd, at, size);
}

ssize_t copy_file_range(int from, off64_t* fromAt, int to, off64_t* toAt, size_t size, unsigned flags) {
    REAL(copy_file_range);
    char where[pathSize];
    // The destination is checked first, so its path is the one logged when both ends are watched;
    // the call counts once either way.
    if (descriptorSeen(to, where) || descriptorSeen(from, where))
        if (const int code = fault("copy_file_range", where, writes)) return failed(code);
    return real_copy_file_range(from, fromAt, to, toAt, size, flags);
}

ssize_t sendfile(int to, int from, off_t* at, size_t size) noexcept {
    REAL(sendfile);
    char where[pathSize];
    if (descriptorSeen(to, where) || descriptorSeen(from, where))
        if (const int code = fault("sendfile", where, writes)) return failed(code);
    return real_sendfile(to, from, at, size);
}

ssize_t sendfile64(int to, int from, off64_t* at, size_t size) noexcept {
    REAL(sendfile64);
    char where[pathSize];
    if (descriptorSeen(to, where) || descriptorSeen(from, where))
        if (const int code = fault("sendfile", where, writes)) return failed(code);
    return real_sendfile64(to, from, at, size);
}

int ioctl(int fd, unsigned long request, ...) noexcept {
    REAL(ioctl);
    va_list arguments;
    va_start(arguments, request);
    // One pointer-sized argument is read and handed on unchanged.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    // Clones write the destination file, so they count as writes; other requests count as neither
    // kind.
    const bool clone = request == FICLONE || request == FICLONERANGE;
    if (const int code = onDescriptor(clone ? "ioctl(FICLONE)" : "ioctl", fd, clone ? writes : 0))
        return failed(code);
    return real_ioctl(fd, request, argument);
}

int flock(int fd, int operation) noexcept {
    REAL(flock);
    if (const int code = onDescriptor("flock", fd)) return failed(code);
    return real_flock(fd, operation);
}

// Locks are counted; copies of the descriptor carry its path.
int fcntl(int fd, int command, ...) {
    REAL(fcntl);
    va_list arguments;
    va_start(arguments, command);
    // The third argument is read as a pointer and passed on as it is.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    switch (command) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
        // Lock commands are counted as neither opening nor writing.
        if (const int code = onDescriptor("fcntl(lock)", fd)) return failed(code);
        break;
    case F_DUPFD:
    case F_DUPFD_CLOEXEC:
        // The duplicate is made by the real call, then given the original's path.
        return duplicated(fd, real_fcntl(fd, command, argument));
    default:
        break;
    }
    return real_fcntl(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    // Goes through the fcntl wrapper above, so its locks and duplicates are handled the same way.
    return fcntl(fd, command, argument);
}

int dup(int fd) noexcept {
    REAL(dup);
    return duplicated(fd, real_dup(fd));
}

int dup2(int fd, int copy) noexcept {
    REAL(dup2);
    // dup2 onto a number already in use replaces what was stored for that number.
    return duplicated(fd, real_dup2(fd, copy));
}

int dup3(int fd, int copy, int flags) noexcept {
    REAL(dup3);
    return duplicated(fd, real_dup3(fd, copy, flags));
}

int rename(const char* from, const char* to) noexcept {
    REAL(rename);
    char where[pathSize];
    // The source is tried first; when only the destination is watched, the second pathAt leaves
    // the destination in where. The call counts once.
    if (pathAt(AT_FDCWD, from, where) || pathAt(AT_FDCWD, to, where))
        if (const int code = fault("rename", where, writes)) return failed(code);
    return real_rename(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    REAL(renameat);
    char where[pathSize];
    if (pathAt(fromFolder, from, where) || pathAt(toFolder, to, where))
        if (const int code = fault("renameat", where, writes)) return failed(code);
    return real_renameat(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
    REAL(renameat2);
    char where[pathSize];
    if (pathAt(fromFolder, from, where) || pathAt(toFolder, to, where))
        if (const int code = fault("renameat2", where, writes)) return failed(code);
    return real_renameat2(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) noexcept {
    REAL(link);
    char where[pathSize];
    if (pathAt(AT_FDCWD, from, where) || pathAt(AT_FDCWD, to, where))
        if (const int code = fault("link", where, writes)) return failed(code);
    return real_link(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    REAL(linkat);
    char where[pathSize];
    if (pathAt(fromFolder, from, where) || pathAt(toFolder, to, where))
        if (const int code = fault("linkat", where, writes)) return failed(code);
    return real_linkat(fromFolder, from, toFolder, to, flags);
}

int symlink(const char* linked, const char* path) noexcept {
    REAL(symlink);
    // Only the new link's own path is checked; the text it points to is not.
    if (const int code = onPath("symlink", AT_FDCWD, path, writes)) return failed(code);
    return real_symlink(linked, path);
}

int unlink(const char* path) noexcept {
    REAL(unlink);
    // Removals count as neither kind, so enospc:N and enfile:N pass them by.
    if (const int code = onPath("unlink", AT_FDCWD, path)) return failed(code);
    return real_unlink(path);
}

int unlinkat(int folder, const char* path, int flags) noexcept {
    REAL(unlinkat);
    if (const int code = onPath("unlinkat", folder, path)) return failed(code);
    return real_unlinkat(folder, path, flags);
}

int remove(const char* path) noexcept {
    REAL(remove);
    if (const int code = onPath("remove", AT_FDCWD, path)) return failed(code);
    return real_remove(path);
}

int mkdir(const char* path, mode_t permissions) noexcept {
    REAL(mkdir);
    // Making a folder counts as writing.
    if (const int code = onPath("mkdir", AT_FDCWD, path, writes)) return failed(code);
    return real_mkdir(path, permissions);
}

int mkdirat(int folder, const char* path, mode_t permissions) noexcept {
    REAL(mkdirat);
    if (const int code = onPath("mkdirat", folder, path, writes)) return failed(code);
    return real_mkdirat(folder, path, permissions);
}

int rmdir(const char* path) noexcept {
    REAL(rmdir);
    if (const int code = onPath("rmdir", AT_FDCWD, path)) return failed(code);
    return real_rmdir(path);
}

int chmod(const char* path, mode_t permissions) noexcept {
    REAL(chmod);
    // Changes of mode or owner count as neither kind.
    if (const int code = onPath("chmod", AT_FDCWD, path)) return failed(code);
    return real_chmod(path, permissions);
}

int fchmod(int fd, mode_t permissions) noexcept {
    REAL(fchmod);
    if (const int code = onDescriptor("fchmod", fd)) return failed(code);
    return real_fchmod(fd, permissions);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
    REAL(fchown);
    if (const int code = onDescriptor("fchown", fd)) return failed(code);
    return real_fchown(fd, owner, group);
}

int stat(const char* path, struct stat* st) noexcept {
    REAL(stat);
    // Status queries on watched paths are counted too, so they take part in the numbering for
    // eio:N and kill:N.
    if (const int code = onPath("stat", AT_FDCWD, path)) return failed(code);
    return real_stat(path, st);
}

int stat64(const char* path, struct stat64* st) noexcept {
    REAL(stat64);
    if (const int code = onPath("stat", AT_FDCWD, path)) return failed(code);
    return real_stat64(path, st);
}

int lstat(const char* path, struct stat* st) noexcept {
    REAL(lstat);
    if (const int code = onPath("lstat", AT_FDCWD, path)) return failed(code);
    return real_lstat(path, st);
}

int lstat64(const char* path, struct stat64* st) noexcept {
    REAL(lstat64);
    if (const int code = onPath("lstat", AT_FDCWD, path)) return failed(code);
    return real_lstat64(path, st);
}

int fstat(int fd, struct stat* st) noexcept {
    REAL(fstat);
    if (const int code = onDescriptor("fstat", fd)) return failed(code);
    return real_fstat(fd, st);
}

int fstat64(int fd, struct stat64* st) noexcept {
    REAL(fstat64);
    if (const int code = onDescriptor("fstat", fd)) return failed(code);
    return real_fstat64(fd, st);
}

int fstatat(int folder, const char* path, struct stat* st, int flags) noexcept {
    REAL(fstatat);
    if (const int code = onPath("fstatat", folder, path)) return failed(code);
    return real_fstatat(folder, path, st, flags);
}

int fstatat64(int folder, const char* path, struct stat64* st, int flags) noexcept {
    REAL(fstatat64);
    if (const int code = onPath("fstatat", folder, path)) return failed(code);
    return real_fstatat64(folder, path, st, flags);
}

int statx(int folder, const char* path, int flags, unsigned mask, struct statx* st) noexcept {
    REAL(statx);
    if (const int code = onPath("statx", folder, path)) return failed(code);
    return real_statx(folder, path, flags, mask, st);
}

char* realpath(const char* path, char* resolved) noexcept {
    REAL(realpath);
    // Fails with a null result and errno set, the way realpath reports errors.
    if (const int code = onPath("realpath", AT_FDCWD, path)) return none(code);
    return real_realpath(path, resolved);
}

ssize_t readlink(const char* path, char* buffer, size_t size) noexcept {
    REAL(readlink);
    if (const int code = onPath("readlink", AT_FDCWD, path)) return failed(code);
    return real_readlink(path, buffer, size);
}

ssize_t readlinkat(int folder, const char* path, char* buffer, size_t size) noexcept {
    REAL(readlinkat);
    if (const int code = onPath("readlinkat", folder, path)) return failed(code);
    return real_readlinkat(folder, path, buffer, size);
}

DIR* opendir(const char* path) {
    REAL(opendir);
    char where[pathSize];
    const bool seen = pathAt(AT_FDCWD, path, where);
    // Opening a listing counts as an opening call, so enfile:N can fail it.
    if (seen)
        if (const int code = fault("opendir", where, opens)) return none(code);
    DIR* listing = real_opendir(path);
    // The listing's descriptor is remembered, so readdir and closedir on it are seen.
    if (listing && active()) remember(dirfd(listing), seen ? where : nullptr);
    return listing;
}

DIR* fdopendir(int fd) {
    REAL(fdopendir);
    // The descriptor was remembered when it was opened, so nothing new is stored.
    if (const int code = onDescriptor("fdopendir", fd)) return none(code);
    return real_fdopendir(fd);
}

struct dirent* readdir(DIR* listing) {
    REAL(readdir);
    // A failed read of the listing returns null with errno set; only errno tells it apart from the
    // end of the listing.
    if (const int code = onDescriptor("readdir", dirfd(listing))) return none(code);
    return real_readdir(listing);
}

struct dirent64* readdir64(DIR* listing) {
    REAL(readdir64);
    if (const int code = onDescriptor("readdir", dirfd(listing))) return none(code);
    return real_readdir64(listing);
}

int closedir(DIR* listing) {
    REAL(closedir);
    const int fd = dirfd(listing);
    const int code = onDescriptor("closedir", fd);
    // Same order as close: counted, forgotten, then closed even when the call is failed.
    if (active()) remember(fd, nullptr);
    const int result = real_closedir(listing);
    return code ? failed(code) : result;
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept {
    REAL(getxattr);
    // Reading attributes counts as neither kind, while setting them counts as writing.
    if (const int code = onPath("getxattr", AT_FDCWD, path)) return failed(code);
    return real_getxattr(path, name, value, size);
}

ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept {
    REAL(lgetxattr);
    if (const int code = onPath("lgetxattr", AT_FDCWD, path)) return failed(code);
    return real_lgetxattr(path, name, value, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
    REAL(fgetxattr);
    if (const int code = onDescriptor("fgetxattr", fd)) return failed(code);
    return real_fgetxattr(fd, name, value, size);
}

int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) noexcept {
    REAL(setxattr);
    if (const int code = onPath("setxattr", AT_FDCWD, path, writes)) return failed(code);
    return real_setxattr(path, name, value, size, flags);
}

int lsetxattr(const char* path, const char* name, const void* value, size_t size, int flags) noexcept {
    REAL(lsetxattr);
    if (const int code = onPath("lsetxattr", AT_FDCWD, path, writes)) return failed(code);
    return real_lsetxattr(path, name, value, size, flags);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    REAL(fsetxattr);
    if (const int code = onDescriptor("fsetxattr", fd, writes)) return failed(code);
    return real_fsetxattr(fd, name, value, size, flags);
}

} // extern "C"
