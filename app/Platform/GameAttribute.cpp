/*
 * Reads and writes a WAD file's game identifier, kept as an extended attribute, by path or by open
 * descriptor. Both reads share readWith, which asks the attribute's size first and then reads its
 * bytes. Each write reads first and sets the attribute only when it differs.
 */
#include "Platform/GameAttribute.h"

#include <QStringDecoder>

#include <sys/xattr.h>
#include <vector>

namespace texelforge::GameAttribute {

namespace {

// Sizes of zero or above this, and negative error results, read as no tag.
constexpr ssize_t largest = 256;

// Asks the size first, then reads exactly that many bytes; a size that changed in between reads as none.
template <typename Get> std::optional<std::string> readWith(Get get) {
    const ssize_t size = get(nullptr, 0);
    if (size < 1 || size > largest) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (get(buffer.data(), buffer.size()) != size) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(buffer.data(), size));
    // The decoded text only checks that the bytes are UTF-8; the raw bytes are what is returned.
    if (decoder.hasError()) return std::nullopt;
    return std::string(buffer.data(), buffer.size());
}

} // namespace

std::optional<std::string> read(const std::filesystem::path& path) {
    return readWith(
        [&](void* buffer, std::size_t size) { return ::getxattr(path.c_str(), name, buffer, size); });
}

std::optional<std::string> read(int descriptor) {
    return readWith(
        [&](void* buffer, std::size_t size) { return ::fgetxattr(descriptor, name, buffer, size); });
}

bool write(const std::filesystem::path& path, const std::string& id) {
    // An equal tag counts as written without a set call, even where setting would fail.
    if (read(path) == id) return true;
    return ::setxattr(path.c_str(), name, id.data(), id.size(), 0) == 0;
}

bool write(int descriptor, const std::string& id) {
    if (read(descriptor) == id) return true;
    return ::fsetxattr(descriptor, name, id.data(), id.size(), 0) == 0;
}

} // namespace texelforge::GameAttribute
