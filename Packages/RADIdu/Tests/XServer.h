#pragma once
// An X server of a test's own (Xvfb), on a display number it picks itself, for a program that is to find a
// display there; ended with the object. Not running where Xvfb can't be started; one that started but gave
// no number in time fails the test.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace radidu::testing {

class XServer {
public:
    XServer() {
        // Neither end goes to another program the test starts meanwhile: Xvfb gets only its copy as 3, which
        // dup2 leaves open across exec.
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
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
        if (started && !readNumber(pipe[0], number)) {
            ADD_FAILURE() << "Xvfb gave no display number within " << numberWait.count() << " s";
            number.clear();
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
    static constexpr std::chrono::seconds numberWait{30};

    // The line Xvfb writes once it serves, up to its end or the end of the pipe (Xvfb ended); false when
    // neither came in time.
    static bool readNumber(int fd, std::string& number) {
        const auto end = std::chrono::steady_clock::now() + numberWait;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
            if (polled < 0 && errno == EINTR) continue;
            if (polled == 0) return false;
            // A pipe that can't be waited for is taken as an Xvfb that ended.
            if (polled < 0) return true;
            char byte;
            const ssize_t got = ::read(fd, &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || byte == '\n') return true;
            number += byte;
        }
    }

    pid_t pid_ = -1;
    std::string display_;
};

} // namespace radidu::testing
