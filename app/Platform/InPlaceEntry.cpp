#include "Platform/InPlaceEntry.h"

#include "Platform/StateFolder.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace texelforge::InPlaceEntry {

namespace {

constexpr const char* recordHeader = "texelforge in-place 1\n";

std::optional<std::filesystem::path> realPath(const std::filesystem::path& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::filesystem::path(real.get());
}

} // namespace

std::string Record::written() const {
    std::ostringstream out;
    out << recordHeader << "device " << device << "\ninode " << inode << "\ngame"
        << (game ? " " + *game : std::string()) << "\ntarget\n"
        << target.native();
    return out.str();
}

std::optional<Record> Record::parsed(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string line;
    if (!std::getline(in, line) || line + "\n" != recordHeader) return std::nullopt;
    Record record;
    std::string word;
    if (!(in >> word >> record.device) || word != "device") return std::nullopt;
    if (!(in >> word >> record.inode) || word != "inode") return std::nullopt;
    in.ignore(1);
    if (!std::getline(in, line) || line.rfind("game", 0) != 0) return std::nullopt;
    if (line.size() > 5) record.game = line.substr(5);
    if (!std::getline(in, line) || line != "target") return std::nullopt;
    const auto start = static_cast<std::size_t>(in.tellg());
    if (start >= bytes.size()) return std::nullopt;
    record.target = bytes.substr(start);
    if (!record.target.is_absolute()) return std::nullopt;
    return record;
}

std::string Aside::written() const {
    std::string bytes = reason + "\n" + copy.native();
    if (!target.empty()) bytes += '\0' + target.native();
    return bytes;
}

std::optional<Aside> Aside::parsed(const std::string& bytes) {
    const auto end = bytes.find('\n');
    if (end == std::string::npos) return std::nullopt;
    const auto nul = bytes.find('\0', end + 1);
    Aside aside{
        bytes.substr(0, end), bytes.substr(end + 1, nul == std::string::npos ? nul : nul - end - 1), {}};
    if (nul != std::string::npos) aside.target = bytes.substr(nul + 1);
    if (!aside.copy.is_absolute() || (!aside.target.empty() && !aside.target.is_absolute()))
        return std::nullopt;
    return aside;
}

Read<Record> readRecord(const std::filesystem::path& entry) {
    int error = 0;
    const auto bytes = StateFolder::readSmall(entry / recordName, &error);
    if (!bytes) return {std::nullopt, error};
    auto record = Record::parsed(*bytes);
    if (!record) return {std::nullopt, EBADMSG};
    record->target = resolved(record->target);
    return {std::move(record), 0};
}

Read<Aside> readAside(const std::filesystem::path& path) {
    int error = 0;
    const auto bytes = StateFolder::readSmall(path, &error);
    if (!bytes) return {std::nullopt, error};
    auto aside = Aside::parsed(*bytes);
    if (!aside) return {std::nullopt, EBADMSG};
    return {std::move(aside), 0};
}

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    if (auto whole = realPath(absolute)) return *whole;
    const auto normal = absolute.lexically_normal();
    if (!normal.has_filename()) return normal;
    if (auto folder = realPath(normal.parent_path())) return *folder / normal.filename();
    return normal;
}

} // namespace texelforge::InPlaceEntry
