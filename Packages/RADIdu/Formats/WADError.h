/*
 * Errors are one exception type holding a variant of case structs. kind() maps the variant's index
 * onto the Kind enum, as<T>() gives typed access, and the static factories build each case. The
 * text what() returns is made once in the constructor from the payload and then stored, while
 * equality ignores it and compares payloads only.
 */
#pragma once
// The one error type of the format layer: every reader, codec and writer throws it.
// Each case carries plain numbers or texts saying where a file is wrong; equality compares them all.

#include <cstdint>
#include <exception>
#include <ostream>
#include <string>
#include <variant>

namespace radidu {

class WADError : public std::exception {
public:
    // The enumerators must stay in the order of Payload's alternatives. kind() casts the variant
    // index straight to this enum, so a case added or moved in one and not the other maps to the
    // wrong Kind.
    enum class Kind {
        truncated,
        unsupportedFormat,
        invalidLumpCount,
        directoryOutOfBounds,
        lumpOutOfBounds,
        suspiciousDirectory,
        invalidPalette,
        noWriter,
        unreadable,
        unknownFormat,
        tooLarge,
    };

    // `needed` bytes were wanted at `offset` but only `available` bytes were there. checkHeader
    // raises it with offset 0 and the file's size as available.
    struct Truncated {
        std::int64_t offset, needed, available;
        bool operator==(const Truncated&) const = default;
    };
    struct UnsupportedFormat {
        std::string name;
        bool operator==(const UnsupportedFormat&) const = default;
    };
    struct InvalidLumpCount {
        std::int64_t count;
        bool operator==(const InvalidLumpCount&) const = default;
    };
    struct DirectoryOutOfBounds {
        std::int64_t offset, size, fileSize;
        bool operator==(const DirectoryOutOfBounds&) const = default;
    };
    // index is the entry's position in the directory, counted from 0.
    struct LumpOutOfBounds {
        std::int64_t index, offset, size, fileSize;
        bool operator==(const LumpOutOfBounds&) const = default;
    };
    // Raised when the stored sizes of a directory's entries add up to more than twice the file's
    // size.
    struct SuspiciousDirectory {
        std::int64_t totalLumpBytes, fileSize;
        bool operator==(const SuspiciousDirectory&) const = default;
    };
    struct InvalidPalette {
        std::int64_t byteCount;
        bool operator==(const InvalidPalette&) const = default;
    };
    struct NoWriter {
        std::string formatID;
        bool operator==(const NoWriter&) const = default;
    };
    struct Unreadable {
        std::string name;
        bool operator==(const Unreadable&) const = default;
    };
    struct UnknownFormat {
        bool operator==(const UnknownFormat&) const = default;
    };
    struct TooLarge {
        bool operator==(const TooLarge&) const = default;
    };

    // Alternatives stand in the order of `Kind`.
    using Payload = std::variant<Truncated, UnsupportedFormat, InvalidLumpCount, DirectoryOutOfBounds,
                                 LumpOutOfBounds, SuspiciousDirectory, InvalidPalette, NoWriter, Unreadable,
                                 UnknownFormat, TooLarge>;

    // Takes the payload by value and moves it in. The description is computed here, so building an
    // error formats its text at once.
    explicit WADError(Payload payload);

    static WADError truncated(std::int64_t offset, std::int64_t needed, std::int64_t available) {
        return WADError(Truncated{offset, needed, available});
    }
    static WADError unsupportedFormat(std::string name) { return WADError(UnsupportedFormat{std::move(name)}); }
    static WADError invalidLumpCount(std::int64_t count) { return WADError(InvalidLumpCount{count}); }
    static WADError directoryOutOfBounds(std::int64_t offset, std::int64_t size, std::int64_t fileSize) {
        return WADError(DirectoryOutOfBounds{offset, size, fileSize});
    }
    static WADError lumpOutOfBounds(std::int64_t index, std::int64_t offset, std::int64_t size,
                                    std::int64_t fileSize) {
        return WADError(LumpOutOfBounds{index, offset, size, fileSize});
    }
    static WADError suspiciousDirectory(std::int64_t totalLumpBytes, std::int64_t fileSize) {
        return WADError(SuspiciousDirectory{totalLumpBytes, fileSize});
    }
    static WADError invalidPalette(std::int64_t byteCount) { return WADError(InvalidPalette{byteCount}); }
    static WADError noWriter(std::string formatID) { return WADError(NoWriter{std::move(formatID)}); }
    static WADError unreadable(std::string name) { return WADError(Unreadable{std::move(name)}); }
    static WADError unknownFormat() { return WADError(UnknownFormat{}); }
    static WADError tooLarge() { return WADError(TooLarge{}); }

    // Example: a Truncated payload has index 0 and yields Kind::truncated.
    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    const Payload& payload() const { return payload_; }
    // Null when the error holds another case, so callers can test for a case and read its fields
    // in one step.
    template <typename T> const T* as() const { return std::get_if<T>(&payload_); }

    // A developer's description (the user's wording lives in the document layer).
    const char* what() const noexcept override { return description_.c_str(); }

    // Two errors are equal when they hold the same case with equal fields. The description, being
    // derived from the payload, is not compared.
    bool operator==(const WADError& other) const { return payload_ == other.payload_; }

private:
    Payload payload_;
    // Kept as a member, so the pointer what() returns stays valid for as long as the error lives.
    std::string description_;
};

// Readable test failures.
inline void PrintTo(const WADError& error, std::ostream* out) { *out << error.what(); }

} // namespace radidu
