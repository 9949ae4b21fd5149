#pragma once
// Unicode text operations on UTF-8 strings that the game rules and name checks share: full lower-casing
// with the root locale and user-perceived characters (extended grapheme clusters). Malformed UTF-8 reads
// as U+FFFD, one per bad byte. Throws nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace radidu::UnicodeText {

// Full Unicode lower-casing (a character may become several, as İ does).
std::string lowercased(std::string_view text);

// The characters of the text, at most `limit` of them (all when limit is negative), as views into it.
std::vector<std::string_view> characters(std::string_view text, std::int64_t limit = -1);
std::int64_t characterCount(std::string_view text);

// The first `count` characters (the whole text when it has fewer) and what follows them.
std::string_view prefix(std::string_view text, std::int64_t count);
std::string_view dropFirst(std::string_view text, std::int64_t count);

// Whether the text's first characters are exactly the characters of `asciiPrefix`, one byte each, so
// "sky" followed by a combining accent does not start with "sky".
bool startsWith(std::string_view text, std::string_view asciiPrefix);

// Whether every byte is ASCII and none is a CR (the one ASCII byte that joins the LF after it into one
// character): then each byte is one character, and its lower case is its bytes' own.
inline bool isPlainASCII(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
    return true;
}

// Whether a character is one ASCII byte.
inline bool isASCII(std::string_view character) {
    return character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80;
}

// The first scalar of a UTF-8 text and how many bytes it takes (U+FFFD and 1 for a malformed byte);
// nothing for the empty text (scalar 0, length 0).
struct LeadingScalar {
    char32_t scalar = 0;
    std::size_t length = 0;
};
LeadingScalar firstScalar(std::string_view text);

} // namespace radidu::UnicodeText
