/*
 * Parses and builds frame names over UTF-8, reading the marker after the sign as one Unicode
 * scalar. quakeFrame is the core parser. halfLifeFrame swaps a leading '-' for '+', reuses it and
 * marks the result random. frameName reverses the parse, and the last two helpers reread a frame
 * whose base starts with a digit as a two-digit index.
 */
#include "RADIdu/Games/FrameGrammar.h"

#include "RADIdu/Binary/Latin1.h"
#include "RADIdu/Games/UnicodeText.h"
#include "RADIdu/Model/Precondition.h"

namespace radidu::FrameGrammar {

namespace {

// ASCII digits only; callers widen bytes through unsigned char, so UTF-8 lead bytes never count as
// digits.
bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

} // namespace

std::optional<AnimationFrame> quakeFrame(std::string_view name) {
    if (name.empty() || name[0] != '+') return std::nullopt;
    const auto marker = UnicodeText::firstScalar(name.substr(1));
    if (marker.length == 0) return std::nullopt;
    // The marker counts by its lower-case mapping, which must be one scalar.
    char32_t lower = marker.scalar;
    // ASCII capitals fold by adding 0x20, 'C' to 'c'; other ASCII, digits included, stays as it
    // is.
    if (lower >= U'A' && lower <= U'Z') {
        lower += 0x20;
    } else if (lower >= 0x80) {
        const std::string mapped = UnicodeText::lowercased(name.substr(1, marker.length));
        const auto single = UnicodeText::firstScalar(mapped);
        if (single.length != mapped.size()) return std::nullopt;
        lower = single.scalar;
    }
    AnimationFrame frame;
    if (isDigit(lower)) {
        frame.variant = AnimationFrame::Variant::normal;
        // '7' gives normal frame 7; 'c' or 'C' gives alternate frame 2.
        frame.index = lower - U'0';
    } else if (lower >= U'a' && lower <= U'j') {
        frame.variant = AnimationFrame::Variant::alternate;
        frame.index = lower - U'a';
    } else {
        return std::nullopt;
    }
    // The base begins after the marker's full byte length, so a multi-byte marker is skipped
    // whole.
    frame.base = std::string(name.substr(1 + marker.length));
    frame.cycle = AnimationFrame::Cycle::timed;
    return frame;
}

std::optional<AnimationFrame> halfLifeFrame(std::string_view name) {
    if (name.empty() || name[0] != '-') return quakeFrame(name);
    // A copy with only the sign swapped, so -0rock parses as +0rock.
    std::string asTimed(name);
    asTimed[0] = '+';
    auto frame = quakeFrame(asTimed);
    if (frame) frame->cycle = AnimationFrame::Cycle::random;
    return frame;
}

std::string frameName(std::string_view base, AnimationFrame::Variant variant, std::int64_t index) {
    const char32_t first = variant == AnimationFrame::Variant::normal ? U'0' : U'a';
    // The bound keeps first + index within 0x10FFFF; a normal index of 9 gives '9', and 10 gives
    // ':'.
    precondition(index >= 0 && index <= 0x10FFFF - static_cast<std::int64_t>(first),
                 "frame index out of range");
    const auto marker = static_cast<char32_t>(first + static_cast<char32_t>(index));
    // Surrogate code points are no scalars and have no UTF-8 form.
    precondition(marker < 0xD800 || marker > 0xDFFF, "frame index gives no scalar");
    std::string name = "+";
    appendUtf8(name, marker);
    name += base;
    return name;
}

std::optional<std::string> beyondFrameLimit(std::string_view base) {
    // +10lava parses as frame 1 of base 0lava; dropping the leading digit leaves lava.
    if (base.empty() || !isDigit(static_cast<unsigned char>(base[0]))) return std::nullopt;
    return std::string(base.substr(1));
}

std::optional<AnimationFrame> intendedFrame(const AnimationFrame& frame,
                                            std::optional<AnimationFrame::Cycle> cycle) {
    if (frame.base.empty() || !isDigit(static_cast<unsigned char>(frame.base[0]))) return std::nullopt;
    // The parsed index times ten plus the base's first digit: frame 1 of 0lava becomes frame 10 of
    // lava, and alternate +b3x becomes alternate frame 13 of x.
    return AnimationFrame{frame.base.substr(1), frame.variant, frame.index * 10 + (frame.base[0] - '0'),
                          cycle.value_or(frame.cycle)};
}

} // namespace radidu::FrameGrammar
