#pragma once
// Names in WAD files are ISO 8859-1 bytes; names in the core are UTF-8 strings.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radidu {

// Each byte becomes the Unicode scalar of the same value.
std::string latin1ToUtf8(std::span<const std::uint8_t> bytes);

// The same text in lower case. Full Unicode lower-casing keeps every scalar up to U+00FF in that range,
// so lower-casing byte by byte gives exactly the lower-cased decoded text.
std::string latin1ToUtf8Lowercased(std::span<const std::uint8_t> bytes);

// The Unicode scalars of a UTF-8 string; a malformed sequence gives U+FFFD for its first byte.
std::vector<char32_t> unicodeScalars(std::string_view utf8);

// Appends one scalar as UTF-8.
void appendUtf8(std::string& out, char32_t scalar);

} // namespace radidu
