#pragma once
// Names ranked once in the file manager's order (the current locale's collation, letter case ignored,
// digits compared by their value), so that sorting many lumps compares integers instead of strings.
// Names that compare as the same share a rank; ranks start at 0 and have no gaps. An immutable value,
// usable from any thread. Throws nothing.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace texelforgekit {

class NameRanks {
public:
    NameRanks() = default;
    // Ranks the distinct names (UTF-8).
    explicit NameRanks(const std::vector<std::string>& names);

    const std::unordered_map<std::string, std::int64_t>& ranks() const { return ranks_; }
    std::optional<std::int64_t> rank(const std::string& name) const;
    // By rank when both names are ranked, else by localizedStandardCompare.
    std::weak_ordering compare(const std::string& a, const std::string& b) const;

    // The file manager's order of two names: case-insensitive, numbers by value, in the current locale.
    static std::weak_ordering localizedStandardCompare(const std::string& a, const std::string& b);

    bool operator==(const NameRanks&) const = default;

private:
    std::unordered_map<std::string, std::int64_t> ranks_;
};

} // namespace texelforgekit
