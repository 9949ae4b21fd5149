#pragma once
// A program started as the process the kernel gives a given identifier, as it gives a killed program's
// identifier to a later one: clone3 with set_tid, which needs the right to administer the process
// identifiers (root). The program's output and error streams are read back whole when it ends.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <linux/sched.h>

#include <csignal>
#include <cstdint>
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

// Runs the program with the arguments and the environment as the process `pid`, and waits for it; none
// when the kernel won't give that identifier.
inline std::optional<EndedProcess> runAs(pid_t pid, const QString& program, const QStringList& arguments,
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
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return std::nullopt;
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int out = ::memfd_create("out", MFD_CLOEXEC);
    clone_args arguments_{};
    arguments_.exit_signal = SIGCHLD;
    arguments_.set_tid = reinterpret_cast<std::uintptr_t>(&pid);
    arguments_.set_tid_size = 1;
    const long child = ::syscall(SYS_clone3, &arguments_, sizeof arguments_);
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
        return std::nullopt;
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
    return EndedProcess{WIFEXITED(status) ? WEXITSTATUS(status) : -1, written, QString::fromUtf8(err)};
}

} // namespace texelforge::test
