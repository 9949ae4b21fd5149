#pragma once
// A program started as the process the kernel gives a given identifier, as it gives a killed program's
// identifier to a later one: clone3 with set_tid, which needs the right to administer the process
// identifiers (root, where no container withholds it), and the identifier still free. The program's
// output and error streams are read back whole when it ends.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <linux/sched.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace texelforge::test {

struct EndedProcess {
    int code = -1;
    QByteArray out;
    QString err;
};

// A run as a chosen process: how it ended, or why it never started.
struct RunAs {
    std::optional<EndedProcess> ended;
    // The system's reason and what it means here, when the kernel refused.
    std::string refusal;

    explicit operator bool() const { return ended.has_value(); }
    const EndedProcess* operator->() const { return &*ended; }
};

// Why the kernel refused to start a process as a chosen identifier.
inline std::string refusal(int error) {
    const std::string said = std::strerror(error);
    switch (error) {
    case EPERM:
        return said + ": this process may not choose identifiers (that needs CAP_SYS_ADMIN or "
                      "CAP_CHECKPOINT_RESTORE over its process identifiers, which a user other than root "
                      "and many containers lack)";
    case EEXIST:
        return said + ": another process took the identifier meanwhile";
    case ENOSYS:
        return said + ": the kernel has no clone3";
    default:
        return said;
    }
}

// Runs the program with the arguments and the environment as the process `pid`, and waits for it; none, and
// the reason, when the kernel won't give that identifier.
inline RunAs runAs(pid_t pid, const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    // Everything the child needs is made before it exists: it only redirects and execs.
    std::vector<std::string> strings{program.toStdString()};
    for (const QString& argument : arguments)
        strings.push_back(argument.toStdString());
    const auto argumentCount = strings.size();
    for (const QString& variable : environment.toStringList())
        strings.push_back(variable.toStdString());
    std::vector<char*> argv, envp;
    for (std::size_t index = 0; index < strings.size(); ++index)
        (index < argumentCount ? argv : envp).push_back(strings[index].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return {std::nullopt, "pipe2: " + std::string(std::strerror(errno))};
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int out = ::memfd_create("out", MFD_CLOEXEC);
    clone_args arguments_{};
    arguments_.exit_signal = SIGCHLD;
    arguments_.set_tid = reinterpret_cast<std::uintptr_t>(&pid);
    arguments_.set_tid_size = 1;
    const long child = ::syscall(SYS_clone3, &arguments_, sizeof arguments_);
    const int cloneError = errno;
    if (child == 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    ::close(nothing);
    if (child < 0) {
        ::close(errPipe[0]);
        ::close(out);
        return {std::nullopt, refusal(cloneError)};
    }
    QByteArray err;
    char buffer[4096];
    for (ssize_t read; (read = ::read(errPipe[0], buffer, sizeof buffer)) != 0;) {
        if (read > 0)
            err.append(buffer, read);
        else if (errno != EINTR)
            break;
    }
    ::close(errPipe[0]);
    int status = 0;
    while (::waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR) {
    }
    QByteArray written;
    for (off_t at = 0;;) {
        const auto read = ::pread(out, buffer, sizeof buffer, at);
        if (read <= 0) break;
        written.append(buffer, read);
        at += read;
    }
    ::close(out);
    return {EndedProcess{WIFEXITED(status) ? WEXITSTATUS(status) : -1, written, QString::fromUtf8(err)}, {}};
}

} // namespace texelforge::test
