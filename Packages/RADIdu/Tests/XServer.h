#pragma once
// An X server of a test's own (Xvfb), on a display number it picks itself, for a program that is to find a
// display there; ended with the object. Not running where Xvfb can't be started.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace radidu::testing {

class XServer {
public:
    XServer() {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // It writes the number it took to descriptor 3 once it serves, and listens on no network port.
        char program[] = "Xvfb", displayfd[] = "-displayfd", three[] = "3", nolisten[] = "-nolisten",
             tcp[] = "tcp";
        char* argv[] = {program, displayfd, three, nolisten, tcp, nullptr};
        const bool started = ::posix_spawnp(&pid_, program, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (!started) pid_ = -1;
        std::string number;
        char byte;
        ssize_t read;
        while (started && ((read = ::read(pipe[0], &byte, 1)) > 0 || (read < 0 && errno == EINTR))) {
            if (read < 0) continue;
            if (byte == '\n') break;
            number += byte;
        }
        ::close(pipe[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display_.empty(); }
    // ":NUMBER".
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace radidu::testing
