/*
 * Turns each error case into the developer text that what() returns. A visitor built from one
 * lambda per payload alternative formats that case's fields into a sentence. The constructor runs
 * it once, so the text is fixed when the error is made.
 */
#include "RADIdu/Formats/WADError.h"

#include <string>

namespace radidu {

namespace {

// Merges the given lambdas into one type whose call operator overloads all of theirs, so
// std::visit can pick the lambda for the alternative held.
template <class... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Deduction guide that lets Overloaded{...} be written without naming the lambda types.
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

std::string describe(const WADError::Payload& payload) {
    using std::to_string;
    // Every lambda must return std::string for std::visit to compile. The two cases without fields
    // wrap their literal for that reason, since a bare literal would return const char*.
    return std::visit(
        Overloaded{
            [](const WADError::Truncated& e) {
                // Example: Truncated{offset 12, needed 16, available 4} reads "truncated: needed
                // 16 bytes at offset 12, 4 available".
                return "truncated: needed " + to_string(e.needed) + " bytes at offset " + to_string(e.offset) +
                       ", " + to_string(e.available) + " available";
            },
            [](const WADError::UnsupportedFormat& e) { return "unsupported format: " + e.name; },
            [](const WADError::InvalidLumpCount& e) { return "invalid lump count " + to_string(e.count); },
            [](const WADError::DirectoryOutOfBounds& e) {
                return "directory out of bounds: offset " + to_string(e.offset) + ", size " + to_string(e.size) +
                       ", file size " + to_string(e.fileSize);
            },
            [](const WADError::LumpOutOfBounds& e) {
                return "lump " + to_string(e.index) + " out of bounds: offset " + to_string(e.offset) +
                       ", size " + to_string(e.size) + ", file size " + to_string(e.fileSize);
            },
            [](const WADError::SuspiciousDirectory& e) {
                return "suspicious directory: lumps total " + to_string(e.totalLumpBytes) +
                       " bytes in a file of " + to_string(e.fileSize);
            },
            [](const WADError::InvalidPalette& e) {
                return "invalid palette of " + to_string(e.byteCount) + " bytes";
            },
            [](const WADError::NoWriter& e) { return "no writer for format " + e.formatID; },
            [](const WADError::Unreadable& e) { return "unreadable lump '" + e.name + "'"; },
            [](const WADError::UnknownFormat&) { return std::string("unknown format"); },
            [](const WADError::TooLarge&) { return std::string("file too large"); },
        },
        payload);
}

} // namespace

// payload_ is declared before description_, so it is already built when describe reads it.
// Swapping the two members would have describe read a member not yet constructed.
WADError::WADError(Payload payload) : payload_(std::move(payload)), description_(describe(payload_)) {}

} // namespace radidu
