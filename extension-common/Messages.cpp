/*
 * Turns a failed request's exception into a reason and writes every error line under one mutex, so
 * the main thread and a deadline's thread never mix their text. `failure` adds the file name to
 * `describe`'s reason, and `line` cleans the text before writing it.
 */
#include "Messages.h"

#include "RADIdu/Formats/WADError.h"

#include <algorithm>
#include <new>

namespace texelforge {

namespace {

// The exception is rethrown so that it can be sorted by type. The specific catches come before
// std::exception, which would otherwise take them.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const radidu::WADError& e) {
        return e.what();
    } catch (const std::filesystem::filesystem_error& e) {
        // How FileSource::open refuses a FIFO, device or socket.
        if (e.code() == std::errc::not_supported) return "not a regular file";
        return e.code().message();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

Messages::Messages(std::ostream& stream, std::string programName)
    : stream_(stream), programName_(std::move(programName)) {}

std::string Messages::line(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return (c >= 0 && c < ' ') || c == 0x7F; }, '?');
    std::lock_guard lock(lock_);
    stream_ << programName_ << ": " << text << '\n';
    // Each line is flushed at once, so a process ended by a deadline right after still shows it.
    stream_.flush();
    return text;
}

std::string Messages::failure(const std::filesystem::path& file, const std::exception_ptr& error) {
    return line(file.string() + ": " + describe(error));
}

void Messages::write(std::string_view text) {
    std::lock_guard lock(lock_);
    stream_ << text;
}

} // namespace texelforge
