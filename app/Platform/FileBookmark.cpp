/*
 * Turns a file into little-endian bytes (a version byte, then device, inode and normalized
 * absolute path) and turns those bytes back into a path. resolve first checks the stored path.
 * When nothing regular is there, findIn scans the old folder and then each sibling folder of its
 * parent. One entry budget, passed by reference, spans all of these scans.
 */
#include "Platform/FileBookmark.h"

#include <QDataStream>
#include <QIODevice>

#include <sys/stat.h>

#include <system_error>

namespace texelforge::FileBookmark {

namespace {

// Bytes carrying any other version byte are rejected by resolve.
constexpr quint8 version = 1;

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity(const std::filesystem::path& file) {
    struct stat info {};
    // Only a regular file has an identity, so a folder, device or missing entry at the path counts
    // as absent.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return Identity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

// The regular file of that identity directly in `folder`, looking at no more entries than `budget` allows.
std::optional<std::filesystem::path> findIn(const std::filesystem::path& folder, const Identity& wanted,
                                            int& budget) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied,
                                                error);
    if (error) return std::nullopt;
    for (const auto& entry : entries) {
        // The budget is shared by reference, so entries counted here also count against the rest
        // of resolve's sibling scan.
        if (--budget < 0) return std::nullopt;
        if (identity(entry.path()) == wanted) return entry.path();
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> make(const std::filesystem::path& file) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    if (error) return std::nullopt;
    const auto found = identity(absolute);
    if (!found) return std::nullopt;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const std::string path = absolute.lexically_normal().string();
    out << version << found->device << found->inode << QByteArray(path.data(), static_cast<qsizetype>(path.size()));
    return bytes;
}

std::optional<Resolved> resolve(const QByteArray& bookmark) {
    QDataStream in(bookmark);
    in.setByteOrder(QDataStream::LittleEndian);
    quint8 stored = 0;
    Identity wanted;
    QByteArray pathBytes;
    in >> stored >> wanted.device >> wanted.inode >> pathBytes;
    // A short stream, trailing bytes, another version or an empty path each mean the bytes are no
    // bookmark.
    if (in.status() != QDataStream::Ok || !in.atEnd() || stored != version || pathBytes.isEmpty()) return std::nullopt;
    const std::filesystem::path path(pathBytes.toStdString());
    if (!path.is_absolute()) return std::nullopt;

    // Any regular file at the path is returned, even with another inode; stale tells the caller it
    // isn't the bookmarked file.
    if (const auto there = identity(path)) return Resolved{path, *there != wanted};

    // Gone from its place: moved within its folder, or into a folder beside it.
    int budget = searchedEntryLimit;
    const auto folder = path.parent_path();
    if (auto found = findIn(folder, wanted, budget)) return Resolved{*found, false};
    const auto above = folder.parent_path();
    // The root is its own parent, so it has no siblings to search.
    if (above == folder) return std::nullopt;
    std::error_code error;
    std::filesystem::directory_iterator siblings(above, std::filesystem::directory_options::skip_permission_denied,
                                                 error);
    if (error) return std::nullopt;
    int folders = searchedFolderLimit;
    for (const auto& sibling : siblings) {
        // Each sibling also costs one entry of the budget; the scan stops once the entries or the
        // folder count run out.
        if (--budget < 0 || folders <= 0) break;
        // The old folder was searched already, and symlinked folders are skipped so that the
        // search stays one level beside it.
        if (sibling.path() == folder || !sibling.is_directory(error) || sibling.is_symlink(error)) continue;
        --folders;
        if (auto found = findIn(sibling.path(), wanted, budget)) return Resolved{*found, false};
    }
    return std::nullopt;
}

} // namespace texelforge::FileBookmark
