/*
 * Converts WAD names between ISO 8859-1 bytes and UTF-8: the two Latin-1 converters encode each
 * byte as one scalar through appendUtf8, and unicodeScalars decodes UTF-8 back into scalars,
 * turning malformed input into U+FFFD one byte at a time.
 */
#include "RADIdu/Binary/Latin1.h"

namespace radidu {

std::string latin1ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Each byte encodes to one or two UTF-8 bytes, so this is a lower bound.
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) appendUtf8(out, b);
    return out;
}

std::string latin1ToUtf8Lowercased(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        // A-Z and the Latin-1 capitals U+00C0 to U+00DE, less the multiplication sign U+00D7.
        const bool upper = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7);
        // Adding 0x20 maps each capital to its small letter, e.g. 'A' 0x41 to 0x61 and 0xC0 to
        // 0xE0.
        appendUtf8(out, upper ? static_cast<char32_t>(b + 0x20) : b);
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // Two bytes for scalars below 0x800, e.g. 0xE9 becomes 0xC3 0xA9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::vector<char32_t> unicodeScalars(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, c = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, c = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, c = b0 & 0x07, minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // All continuation bytes must lie inside the string; a sequence cut off at the end fails.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (b & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and surrogates. Only the lead byte is
        // consumed, so "C0 80" gives U+FFFD twice: 0xC0 decodes to 0, below its minimum, then the
        // stray 0x80 fails.
        if (!ok || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace radidu
