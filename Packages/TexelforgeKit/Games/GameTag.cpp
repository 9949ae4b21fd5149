#include "TexelforgeKit/Games/GameTag.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <sys/xattr.h>

#include <vector>

namespace texelforgekit::GameTag {

namespace {

bool isUTF8(const std::vector<char>& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

} // namespace

std::optional<std::string> read(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    // Asks the size first, so that an oversized value is never read; a size that changed in between reads
    // as none.
    const ssize_t size = ::getxattr(path.c_str(), attributeName, nullptr, 0);
    if (size < 1 || static_cast<std::size_t>(size) > maximumSize) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (::getxattr(path.c_str(), attributeName, buffer.data(), buffer.size()) != size) return std::nullopt;
    if (!isUTF8(buffer)) return std::nullopt;
    return std::string(buffer.begin(), buffer.end());
}

bool write(const std::string& id, const std::filesystem::path& path) {
    if (path.empty()) return false;
    if (read(path) == id) return true;
    return ::setxattr(path.c_str(), attributeName, id.data(), id.size(), 0) == 0;
}

radidu::GameProfileRegistry::ProfilePointer profile(const std::optional<std::filesystem::path>& path,
                                                    const std::string& detected, const std::string& formatID,
                                                    const radidu::GameProfileRegistry& registry) {
    if (path) {
        if (const auto tag = read(*path)) {
            // A tag of another format's game (a Half-Life tag on a WAD2 file) is not followed.
            for (const auto& game : registry.games(formatID))
                if (game->id() == *tag) return game;
        }
    }
    return registry.resolve(detected);
}

} // namespace texelforgekit::GameTag
