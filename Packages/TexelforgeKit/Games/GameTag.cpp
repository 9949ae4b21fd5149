/*
 * Reads and writes the game tag through the extended-attribute calls, by path or open descriptor,
 * with both reads sharing one size-checked helper; profile() follows a path's tag only to a game
 * of the given format.
 */
#include "TexelforgeKit/Games/GameTag.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <sys/xattr.h>

#include <vector>

namespace texelforgekit::GameTag {

namespace {

// Asks the size first, so that an oversized value is never read; a size that changed in between reads as
// none.
template <typename Get> std::optional<std::string> readWith(Get get) {
    // With a null buffer and size 0 the call returns the value's length, or -1 on failure; the
    // next check drops that and an empty value.
    const ssize_t size = get(nullptr, 0);
    if (size < 1 || static_cast<std::size_t>(size) > maximumSize) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    // A value that grew since fails with -1, and one that shrank returns fewer bytes; either
    // differs from size.
    if (get(buffer.data(), buffer.size()) != size) return std::nullopt;
    // Decoding only checks that the bytes are UTF-8; the raw bytes, not the decoded text, are
    // returned.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(buffer.data(), size));
    if (decoder.hasError()) return std::nullopt;
    return std::string(buffer.begin(), buffer.end());
}

} // namespace

std::optional<std::string> read(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    return readWith([&](void* buffer, std::size_t size) { return ::getxattr(path.c_str(), attributeName, buffer, size); });
}

std::optional<std::string> read(int descriptor) {
    return readWith(
        [&](void* buffer, std::size_t size) { return ::fgetxattr(descriptor, attributeName, buffer, size); });
}

bool write(const std::string& id, const std::filesystem::path& path) {
    if (path.empty()) return false;
    if (read(path) == id) return true;
    // Flags 0 creates the attribute or replaces an existing one.
    return ::setxattr(path.c_str(), attributeName, id.data(), id.size(), 0) == 0;
}

bool write(const std::string& id, int descriptor) {
    if (read(descriptor) == id) return true;
    return ::fsetxattr(descriptor, attributeName, id.data(), id.size(), 0) == 0;
}

radidu::GameProfileRegistry::ProfilePointer profile(const std::optional<std::filesystem::path>& path,
                                                    const std::string& detected, const std::string& formatID,
                                                    const radidu::GameProfileRegistry& registry) {
    if (path) {
        // A missing or unreadable tag falls through to the detected game.
        if (const auto tag = read(*path)) {
            // A tag of another format's game (a Half-Life tag on a WAD2 file) is not followed.
            for (const auto& game : registry.games(formatID))
                if (game->id() == *tag) return game;
        }
    }
    return registry.resolve(detected);
}

} // namespace texelforgekit::GameTag
