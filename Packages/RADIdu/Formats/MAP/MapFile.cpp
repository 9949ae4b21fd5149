#include "RADIdu/Formats/MAP/MapFile.h"

#include "RADIdu/Binary/Latin1.h"
#include "RADIdu/Formats/WADError.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_set>

namespace radidu {

namespace {

using Bytes = std::span<const std::uint8_t>;

struct Token {
    enum class Kind { quoted, word, openBrace, closeBrace, openParen, closeParen };
    Kind kind;
    Bytes text; // the bytes of a quoted text or a word; empty for the others
};

bool isBlank(std::uint8_t b) {
    return b == 0 || (b >= 9 && b <= 13) || b == ' ';
}

// Hands out one token at a time. Every call moves past at least one byte or reaches the end, so
// reading always terminates; tokens view the caller's bytes and copy nothing.
class Tokenizer {
public:
    explicit Tokenizer(Bytes data) : data_(data), count_(static_cast<std::int64_t>(data.size())) {}

    std::int64_t position() const { return pos_; }
    std::int64_t count() const { return count_; }

    std::optional<Token> next() {
        skipBlanksAndComments();
        if (pos_ == count_) return std::nullopt;
        const std::uint8_t b = at(pos_);
        if (b == '"') {
            const std::int64_t start = pos_ + 1;
            const std::int64_t close = find('"', start);
            if (close < 0) throw WADError::truncated(count_, 1, 0);
            pos_ = close + 1;
            return Token{Token::Kind::quoted, slice(start, close)};
        }
        if (b == '(' || b == ')') {
            ++pos_;
            return Token{b == '(' ? Token::Kind::openParen : Token::Kind::closeParen, {}};
        }
        const std::int64_t start = pos_;
        while (pos_ < count_ && !endsWord(at(pos_)))
            ++pos_;
        const Bytes word = slice(start, pos_);
        if (word.size() == 1 && word[0] == '{') return Token{Token::Kind::openBrace, {}};
        if (word.size() == 1 && word[0] == '}') return Token{Token::Kind::closeBrace, {}};
        return Token{Token::Kind::word, word};
    }

private:
    std::uint8_t at(std::int64_t i) const { return data_[static_cast<std::size_t>(i)]; }
    Bytes slice(std::int64_t from, std::int64_t to) const {
        return data_.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }
    static bool endsWord(std::uint8_t b) { return isBlank(b) || b == '(' || b == ')'; }

    // Index of the next byte b at or after from, or -1.
    std::int64_t find(std::uint8_t b, std::int64_t from) const {
        if (from >= count_) return -1;
        const auto* base = data_.data();
        const void* hit = std::memchr(base + from, b, static_cast<std::size_t>(count_ - from));
        return hit ? static_cast<const std::uint8_t*>(hit) - base : -1;
    }

    void skipBlanksAndComments() {
        while (pos_ < count_) {
            const std::uint8_t b = at(pos_);
            if (isBlank(b)) {
                ++pos_;
            } else if (b == '/' && count_ - pos_ >= 2 && at(pos_ + 1) == '/') {
                // The line feed that ends a comment is then skipped as a blank.
                const std::int64_t lineFeed = find('\n', pos_ + 2);
                pos_ = lineFeed < 0 ? count_ : lineFeed;
            } else {
                return;
            }
        }
    }

    Bytes data_;
    std::int64_t count_;
    std::int64_t pos_ = 0;
};

// Keeps each texture name once, as first written, ignoring letter case.
class NameCollector {
public:
    void add(Bytes name) {
        std::string lower = latin1ToUtf8Lowercased(name);
        if (std::find(MapFile::noTextureNames.begin(), MapFile::noTextureNames.end(), lower) !=
            MapFile::noTextureNames.end())
            return;
        if (seen_.insert(std::move(lower)).second) names_.push_back(latin1ToUtf8(name));
    }
    std::vector<std::string> take() { return std::move(names_); }

private:
    std::vector<std::string> names_;
    std::unordered_set<std::string> seen_;
};

WADError endOfBytes(const Tokenizer& t) {
    return WADError::truncated(t.position(), 1, 0);
}

Token nextInside(Tokenizer& t) {
    auto token = t.next();
    if (!token) throw endOfBytes(t);
    return *token;
}

// Called right after a brush's opening brace. A word or quoted text is a texture name when it directly
// follows three or more bracketed groups: the three points of a standard or Valve 220 face, or the points
// and the texture matrix of a brush-primitive face. Nesting is counted, never recursed into.
void brushTextureNames(Tokenizer& t, NameCollector& names) {
    std::int64_t depth = 0;
    std::int64_t groups = 0;
    for (;;) {
        const Token token = nextInside(t);
        switch (token.kind) {
        case Token::Kind::openBrace:
            ++depth;
            break;
        case Token::Kind::closeBrace:
            if (depth == 0) return;
            --depth;
            break;
        case Token::Kind::openParen: {
            std::int64_t open = 1;
            while (open > 0) {
                const Token inner = nextInside(t);
                if (inner.kind == Token::Kind::openParen)
                    ++open;
                else if (inner.kind == Token::Kind::closeParen)
                    --open;
            }
            ++groups;
            break;
        }
        case Token::Kind::closeParen:
            groups = 0;
            break;
        case Token::Kind::quoted:
        case Token::Kind::word:
            if (groups >= 3) names.add(token.text);
            groups = 0;
            break;
        }
    }
}

// A WAD list: pieces between ";", trimmed of spaces, tabs and no-break spaces (not of line breaks).
std::vector<std::string> splitWadList(Bytes value) {
    const auto isSpace = [](std::uint8_t b) { return b == ' ' || b == '\t' || b == 0xA0; };
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start <= value.size()) {
        const auto semicolon =
            std::find(value.begin() + static_cast<std::ptrdiff_t>(start), value.end(), ';');
        const auto end = static_cast<std::size_t>(semicolon - value.begin());
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && isSpace(value[first]))
            ++first;
        while (last > first && isSpace(value[last - 1]))
            --last;
        if (last > first) paths.push_back(latin1ToUtf8(value.subspan(first, last - first)));
        start = end + 1;
    }
    return paths;
}

// Lower-case keys to values as written; a later key replaces an earlier one.
using Properties = std::map<std::string, Bytes>;

// Called right after an entity's opening brace; reads up to and including its closing brace.
Properties readEntity(Tokenizer& t, NameCollector& names) {
    Properties properties;
    for (;;) {
        const Token token = nextInside(t);
        switch (token.kind) {
        case Token::Kind::quoted: {
            const Token value = nextInside(t);
            if (value.kind != Token::Kind::quoted) throw WADError::truncated(t.position(), 1, 0);
            properties.insert_or_assign(latin1ToUtf8Lowercased(token.text), value.text);
            break;
        }
        case Token::Kind::openBrace:
            brushTextureNames(t, names);
            break;
        case Token::Kind::closeBrace:
            return properties;
        case Token::Kind::word:
        case Token::Kind::openParen:
        case Token::Kind::closeParen:
            break;
        }
    }
}

} // namespace

MapFile MapFile::read(std::span<const std::uint8_t> data) {
    Tokenizer t(data);
    auto token = t.next();
    if (!token || token->kind != Token::Kind::openBrace) throw WADError::unknownFormat();

    NameCollector names;
    std::vector<std::string> wadPaths;
    std::set<std::string> worldspawnKeys;
    bool firstEntity = true;
    for (;;) {
        const Properties properties = readEntity(t, names);
        const auto classname = properties.find("classname");
        const bool isWorld = firstEntity || (classname != properties.end() &&
                                             latin1ToUtf8Lowercased(classname->second) == "worldspawn");
        firstEntity = false;
        if (isWorld) {
            // Both keys present: the first one that lists something wins.
            for (const auto key : wadKeys) {
                if (!wadPaths.empty()) break;
                const auto it = properties.find(std::string(key));
                if (it != properties.end()) wadPaths = splitWadList(it->second);
            }
            worldspawnKeys.clear();
            for (const auto& [key, value] : properties)
                worldspawnKeys.insert(key);
        }

        token = t.next();
        if (!token) break;
        if (token->kind != Token::Kind::openBrace) throw WADError::truncated(t.position(), 1, 0);
    }
    return MapFile{names.take(), std::move(wadPaths), std::move(worldspawnKeys)};
}

} // namespace radidu
