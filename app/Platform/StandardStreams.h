#pragma once
// The standard streams of a program: closed ones held, and standard output written knowing why a write
// failed.

#include <QIODevice>

#include <system_error>
#include <unistd.h>

namespace texelforge {

namespace StandardStreams {

// A program started with a standard stream closed (`2>&-`) would give that number to the next file it
// opens, a user's WAD or a file of the state folder, and write its messages into it. Each closed one gets
// a descriptor of /dev/null open for reading instead: reads end at once, writes fail, as on the closed
// stream, and what was to be said is known to be unsaid. Call first thing in main(). Throws nothing.
void holdClosedOnes();

// A descriptor, standard output by default, as a device that hands each write to the system at once: a
// failure is known at the write that met it, with the system's reason (a QFile buffers, and keeps only the
// reason's text). Any thread but one at a time; throws nothing.
class Output : public QIODevice {
public:
    explicit Output(int fd = STDOUT_FILENO);

    // The system's reason of the first failed write; none while every write went through.
    const std::error_code& failure() const { return failure_; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    int fd_;
    std::error_code failure_;
};

// Why a write to `device` failed: an Output's system reason, an I/O error for any other device.
std::error_code failureOf(const QIODevice* device);

// Ends the process as SIGPIPE does, the way the usual tools end once the reader of their output is gone. Qt
// ignores the signal once the program uses a socket, and a program may be started with it ignored: its
// default disposition is put back first. Call once nothing is left to do or to say.
[[noreturn]] void endAsBrokenPipe();

} // namespace StandardStreams

} // namespace texelforge
