#pragma once
// The lines a command-line program writes to its error stream, from its main thread and from a deadline's:
// each is one line that begins with the program's name, whatever control characters a file name brings.
// Thread-safe; throws only what the stream throws.

#include <exception>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace texelforge {

class Messages {
public:
    Messages(std::ostream& stream, std::string programName);

    // Writes "PROGRAM: text"; returns the text as written, without the program's name.
    std::string line(std::string text);
    // The line "FILE: reason" for a request that failed: the file system's error ("not a regular file" for a
    // FIFO, device or socket), the WADError's text, "out of memory", or what else the error says.
    std::string failure(const std::filesystem::path& file, const std::exception_ptr& error);
    // Text as it is, such as the usage.
    void write(std::string_view text);

private:
    std::mutex lock_;
    std::ostream& stream_;
    const std::string programName_;
};

} // namespace texelforge
