#include "RADIdu/Formats/RMF/RMFFile.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Binary/Latin1.h"
#include "RADIdu/Formats/WADError.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

namespace radidu {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Deeper containers are refused: the world is depth 0, so at most 63 groups nest inside one another.
constexpr std::int64_t maximumDepth = 64;

bool isClass(Bytes name, std::string_view expected) {
    return std::equal(name.begin(), name.end(), expected.begin(), expected.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// A cursor over the whole file. Every count is checked against the bytes left before anything is
// skipped or looped over, so a damaged count fails at once instead of driving a long walk.
class Reader {
public:
    explicit Reader(Bytes data) : bytes_(data), end_(bytes_.count()) {}

    void skip(std::int64_t n) {
        const std::int64_t remaining = end_ - pos_;
        if (n < 0 || n > remaining) throw WADError::truncated(pos_, n, remaining);
        pos_ += n;
    }

    // A signed 32-bit count of items of at least minimumSize bytes each.
    std::int64_t count(std::int64_t minimumSize) {
        const std::int64_t value = bytes_.int32(pos_);
        pos_ += 4;
        const std::int64_t fit = (end_ - pos_) / std::max<std::int64_t>(minimumSize, 1);
        if (value < 0 || value > fit) throw WADError::invalidLumpCount(value);
        return value;
    }

    // A length-prefixed string: its bytes up to the first 0.
    Bytes string() {
        const std::uint8_t length = bytes_.uint8(pos_);
        pos_ += 1;
        return fixedString(length);
    }

    // A fixed-width field: its bytes up to the first 0, or all of them.
    Bytes fixedString(std::int64_t length) {
        const Bytes field = bytes_.bytes(pos_, length);
        pos_ += length;
        return Bytes(field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0}));
    }

private:
    ByteReader bytes_;
    std::int64_t end_;
    std::int64_t pos_ = 0;
};

// Keeps each non-empty texture name once, as first written, ignoring letter case.
class NameCollector {
public:
    void add(Bytes name) {
        if (name.empty()) return;
        if (seen_.insert(latin1ToUtf8Lowercased(name)).second) names_.push_back(latin1ToUtf8(name));
    }
    std::vector<std::string> take() { return std::move(names_); }

private:
    std::vector<std::string> names_;
    std::unordered_set<std::string> seen_;
};

class TreeWalker {
public:
    TreeWalker(Reader& reader, NameCollector& names) : r_(reader), names_(names) {}

    void container(std::int64_t depth) {
        if (depth >= maximumDepth) throw WADError::unknownFormat();
        r_.skip(7);
        const std::int64_t children = r_.count(2);
        for (std::int64_t i = 0; i < children; ++i)
            object(depth + 1);
    }

private:
    void object(std::int64_t depth) {
        const Bytes kind = r_.string();
        if (isClass(kind, "CMapSolid")) {
            solid();
        } else if (isClass(kind, "CMapEntity")) {
            entity();
        } else if (isClass(kind, "CMapGroup")) {
            container(depth);
        } else {
            throw WADError::unknownFormat();
        }
    }

    void solid() {
        r_.skip(11);
        const std::int64_t faces = r_.count(360);
        for (std::int64_t i = 0; i < faces; ++i) {
            names_.add(r_.fixedString(256));
            r_.skip(64);
            const std::int64_t vertices = r_.count(12);
            r_.skip(12 * vertices + 36);
        }
    }

    void entity() {
        r_.skip(7);
        const std::int64_t solids = r_.count(2);
        for (std::int64_t i = 0; i < solids; ++i) {
            if (!isClass(r_.string(), "CMapSolid")) throw WADError::unknownFormat();
            solid();
        }
        r_.string(); // class name
        r_.skip(8);
        const std::int64_t pairs = r_.count(4);
        for (std::int64_t i = 0; i < pairs; ++i) {
            r_.string();
            r_.string();
        }
        r_.skip(30);
    }

    Reader& r_;
    NameCollector& names_;
};

// Written without the locale: a Qt program runs under the user's, where 1.8 may read "1,8".
std::string formatName(float version) {
    std::array<char, 64> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(version),
                                       std::chars_format::fixed, 1);
    return "Hammer map (RMF " + std::string(text.data(), written.ptr) + ")";
}

} // namespace

bool RMFFile::matches(std::span<const std::uint8_t> data) {
    return data.size() >= 7 && std::equal(magic.begin(), magic.end(), data.begin() + 4);
}

MapFile RMFFile::read(std::span<const std::uint8_t> data) {
    if (!matches(data)) throw WADError::unknownFormat();
    const float version = ByteReader(data).float32(0);
    // Written as the float 2.2; a NaN fails the comparison and is refused too.
    if (!(std::fabs(version - 2.2f) < 0.01f)) throw WADError::unsupportedFormat(formatName(version));

    Reader r(data);
    r.skip(4 + 3);
    const std::int64_t visgroups = r.count(140);
    r.skip(visgroups * 140);
    if (!isClass(r.string(), "CMapWorld")) throw WADError::unknownFormat();

    NameCollector names;
    TreeWalker(r, names).container(0);

    r.string(); // the world entity's class name
    r.skip(8);
    std::set<std::string> worldspawnKeys;
    const std::int64_t pairs = r.count(4);
    for (std::int64_t i = 0; i < pairs; ++i) {
        worldspawnKeys.insert(latin1ToUtf8Lowercased(r.string()));
        r.string();
    }
    return MapFile{names.take(), {}, std::move(worldspawnKeys)};
}

} // namespace radidu
