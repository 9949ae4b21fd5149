/*
 * Implements lower-casing and extended-grapheme splitting of UTF-8 text with ICU, with a
 * byte-level fast path for text whose only non-ASCII content is two-byte sequences for U+0080 to
 * U+00FF. lowercased and characters both test isLatin1 first. Otherwise lowercased round-trips
 * through UTF-16 with u_strToLower. characters runs a per-thread ICU character break iterator over
 * a UText of the raw bytes, and falls back to one piece per scalar from firstScalar when ICU
 * fails. prefix, dropFirst, characterCount and startsWith all build on characters, so they count
 * and cut at the same boundaries.
 */
#include "RADIdu/Games/UnicodeText.h"

#include <memory>
#include <unicode/ubrk.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

namespace radidu::UnicodeText {

namespace {

// Names read from WAD files are ISO 8859-1, so nearly every text holds only scalars up to U+00FF. In that
// range lower-casing maps scalar to scalar and every scalar is a character of its own except CR LF, so
// such texts need no ICU.
bool isLatin1(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) continue;
        // A C2 or C3 lead byte followed by a continuation byte encodes U+0080 to U+00FF. Example:
        // é (C3 A9) passes, while € (E2 82 AC), or a C3 at the very end, sends the text to ICU.
        if ((b == 0xC2 || b == 0xC3) && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

// Relies on isLatin1 having confirmed that a continuation byte follows every C2 and C3, which the
// reads of out[i + 1] depend on.
std::string lowercasedLatin1(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b + 0x20);
        } else if (b == 0xC3) {
            // U+00C0 to U+00DE less the multiplication sign U+00D7.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            // Example: É is C3 89, and adding 0x20 gives C3 A9, which is é. The byte ranges 0x80
            // to 0x9E map to U+00C0 to U+00DE.
            if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        } else if (b == 0xC2) {
            // Characters U+0080 to U+00BF are left unchanged, so the continuation byte is just
            // skipped.
            ++i;
        }
    }
    return out;
}

std::u16string utf16(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const auto size = static_cast<int32_t>(text.size());
    // The first call with no buffer only measures, reporting the needed length with
    // U_BUFFER_OVERFLOW_ERROR. Ill-formed input is replaced by U+FFFD in both calls.
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), size, 0xFFFD, nullptr, &status);
    // Any other failure yields an empty string.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), length, nullptr, text.data(), size, 0xFFFD, nullptr, &status);
    return U_SUCCESS(status) ? out : std::u16string();
}

// Same two-call pattern as utf16, in the other direction.
std::string utf8(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const auto size = static_cast<int32_t>(text.size());
    u_strToUTF8WithSub(nullptr, 0, &length, text.data(), size, 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), length, nullptr, text.data(), size, 0xFFFD, nullptr, &status);
    return U_SUCCESS(status) ? out : std::string();
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// Opening a break iterator loads rules, so each thread keeps one; null when ICU cannot make one.
UBreakIterator* characterBreaks() {
    // thread_local with BreakIteratorCloser: each thread opens its iterator once, and it is closed
    // when the thread ends.
    thread_local const std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* made = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            if (made) ubrk_close(made);
            made = nullptr;
        }
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(made);
    }();
    return iterator.get();
}

bool limitReached(const std::vector<std::string_view>& out, std::int64_t limit) {
    // A negative limit never stops the loop, and a limit of 0 stops it before the first piece.
    return limit >= 0 && static_cast<std::int64_t>(out.size()) >= limit;
}

// One character per scalar: the fallback when ICU has no break iterator.
void scalarCharacters(std::string_view text, std::int64_t limit, std::vector<std::string_view>& out) {
    std::size_t at = 0;
    while (at < text.size() && !limitReached(out, limit)) {
        // firstScalar reports a length of at least 1 for any non-empty text, so the loop always
        // advances.
        const std::size_t length = firstScalar(text.substr(at)).length;
        out.push_back(text.substr(at, length));
        at += length;
    }
}

} // namespace

LeadingScalar firstScalar(std::string_view text) {
    if (text.empty()) return {};
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t extra = 0;
    char32_t c = 0, minimum = 0;
    if ((b0 & 0xE0) == 0xC0)
        extra = 1, c = b0 & 0x1F, minimum = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
        extra = 2, c = b0 & 0x0F, minimum = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
        extra = 3, c = b0 & 0x07, minimum = 0x10000;
    else
        return {0xFFFD, 1};
    // A sequence cut short by the end of the text counts as one bad byte.
    if (extra >= text.size()) return {0xFFFD, 1};
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are rejected. Example: C0 80 decodes to
    // 0, which is below 0x80, so the result is U+FFFD with length 1, and the following 80 byte
    // becomes another U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0xFFFD, 1};
    return {c, extra + 1};
}

std::string lowercased(std::string_view text) {
    if (isLatin1(text)) return lowercasedLatin1(text);
    const std::u16string source = utf16(text);
    UErrorCode status = U_ZERO_ERROR;
    const auto size = static_cast<int32_t>(source.size());
    // Root locale (""), so no language-specific casing applies. The null buffer makes this call
    // only measure.
    const int32_t length = u_strToLower(nullptr, 0, source.data(), size, "", &status);
    // If measuring fails, the text comes back re-encoded but not lower-cased, with any malformed
    // bytes already replaced by U+FFFD.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return utf8(source);
    std::u16string lower(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strToLower(lower.data(), length, source.data(), size, "", &status);
    return utf8(U_SUCCESS(status) ? lower : source);
}

std::vector<std::string_view> characters(std::string_view text, std::int64_t limit) {
    std::vector<std::string_view> out;
    if (isLatin1(text)) {
        std::size_t at = 0;
        while (at < text.size() && !limitReached(out, limit)) {
            // isLatin1 guarantees that every non-ASCII byte starts a two-byte pair.
            std::size_t length = static_cast<unsigned char>(text[at]) < 0x80 ? 1 : 2;
            // CR followed by LF is the one ASCII pair that forms a single character.
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') length = 2;
            out.push_back(text.substr(at, length));
            at += length;
        }
        return out;
    }
    UBreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText source = UTEXT_INITIALIZER;
    if (breaks) utext_openUTF8(&source, text.data(), static_cast<int64_t>(text.size()), &status);
    if (breaks && U_SUCCESS(status)) ubrk_setUText(breaks, &source, &status);
    if (!breaks || U_FAILURE(status)) {
        utext_close(&source);
        scalarCharacters(text, limit, out);
        return out;
    }
    // Break positions over UTF-8 text are byte offsets.
    std::size_t start = 0;
    for (int32_t end = ubrk_next(breaks); end != UBRK_DONE && !limitReached(out, limit);
         end = ubrk_next(breaks)) {
        const auto stop = static_cast<std::size_t>(end);
        // Positions that do not advance or that pass the end are skipped, so no empty or
        // out-of-range views are produced.
        if (stop <= start || stop > text.size()) continue;
        out.push_back(text.substr(start, stop - start));
        start = stop;
    }
    // Bytes left after the last usable break form one final piece.
    if (start < text.size() && !limitReached(out, limit)) out.push_back(text.substr(start));
    // Detach the iterator from the text before the text goes away.
    ubrk_setText(breaks, u"", 0, &status);
    utext_close(&source);
    return out;
}

std::int64_t characterCount(std::string_view text) {
    return static_cast<std::int64_t>(characters(text).size());
}

std::string_view prefix(std::string_view text, std::int64_t count) {
    // A zero or negative count gives an empty view at the start of the text.
    if (count <= 0) return text.substr(0, 0);
    std::size_t length = 0;
    // The prefix length is the sum of the byte sizes of the first count characters, so cuts never
    // split a cluster.
    for (const auto character : characters(text, count))
        length += character.size();
    return text.substr(0, length);
}

std::string_view dropFirst(std::string_view text, std::int64_t count) {
    return text.substr(prefix(text, count).size());
}

bool startsWith(std::string_view text, std::string_view asciiPrefix) {
    // A byte mismatch rules the text out before any splitting is done.
    if (text.substr(0, asciiPrefix.size()) != asciiPrefix) return false;
    // ASCII followed by ASCII (or nothing) is one character per byte but for a CR before an LF: no split.
    if (isPlainASCII(asciiPrefix) && (text.size() == asciiPrefix.size() ||
                                      static_cast<unsigned char>(text[asciiPrefix.size()]) < 0x80))
        return true;
    // Example: "sky" followed by U+0301 splits into "s", "k" and "y" plus the accent, a three-byte
    // piece, so the check below returns false.
    const auto leading = characters(text, static_cast<std::int64_t>(asciiPrefix.size()));
    if (leading.size() != asciiPrefix.size()) return false;
    for (const auto character : leading)
        if (character.size() != 1) return false;
    return true;
}

} // namespace radidu::UnicodeText
