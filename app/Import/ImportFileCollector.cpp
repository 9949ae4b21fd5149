#include "Import/ImportFileCollector.h"

#include "Platform/Text.h"
#include "Support/ContentType.h"

#include "TexelforgeKit/Ordering/NameRanks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace texelforge::ImportFileCollector {

namespace {

namespace fs = std::filesystem;

// The last component of a given folder, also when the path ends in a separator.
fs::path lastComponent(const fs::path& folder) {
    fs::path name = folder.filename();
    if (name.empty()) name = folder.parent_path().filename();
    return name.empty() ? folder : name;
}

struct Walk {
    const QStringList& mimeTypes;
    Result& result;
    // Folders entered, by device and inode: a link to a folder it is in, or a bind mount of a folder inside
    // itself, can't loop the walk, and a folder reached by two links or two inputs gives its pictures once.
    std::set<std::pair<dev_t, ino_t>>& entered;
    // Files taken, by device and inode: a picture reached again, by a link, another hard link or another
    // input, is read once.
    std::set<std::pair<dev_t, ino_t>>& taken;

    // The picture at `path`, unless it was taken before; one whose identity can't be read is taken, for its
    // read to say why it fails.
    void picture(const fs::path& path, const struct stat* identity, const QString& folderPath) {
        if (identity && !taken.emplace(identity->st_dev, identity->st_ino).second) {
            ++result.repeated;
            return;
        }
        result.sources.push_back(ImportSource::file(path, folderPath));
    }

    // False for a folder entered before.
    bool folder(const fs::path& path, const QString& folderPath) {
        struct stat identity {};
        if (::stat(path.c_str(), &identity) != 0) {
            result.unreadable.push_back({folderPath, {errno, std::generic_category()}});
            return true;
        }
        if (!entered.emplace(identity.st_dev, identity.st_ino).second) return false;

        std::vector<fs::directory_entry> entries;
        {
            std::error_code error;
            fs::directory_iterator listing(path, error);
            for (const fs::directory_iterator end; !error && listing != end; listing.increment(error)) {
                const std::string name = listing->path().filename().string();
                if (!name.empty() && name.front() == '.') continue;
                entries.push_back(*listing);
            }
            // A folder that can't be read is no folder without pictures: the reason is kept.
            if (error) result.unreadable.push_back({folderPath, error});
        }

        std::vector<std::string> names;
        names.reserve(entries.size());
        for (const auto& entry : entries)
            names.push_back(Text::toUTF8(Text::fromPath(entry.path().filename())));
        const texelforgekit::NameRanks ranks(names);
        std::vector<std::size_t> order(entries.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return ranks.compare(names[a], names[b]) < 0; });

        std::vector<std::size_t> subfolders;
        for (const std::size_t at : order) {
            const auto& entry = entries[at];
            std::error_code error;
            const fs::file_status status = entry.symlink_status(error);
            const auto isPicture = [&] {
                return ContentType::conforms(Text::fromPath(entry.path()), mimeTypes);
            };
            if (error) {
                ++result.skipped;
            } else if (fs::is_symlink(status)) {
                // A link is what it leads to: a folder, or a picture; anything else is named, with why.
                struct stat target {};
                if (::stat(entry.path().c_str(), &target) != 0)
                    result.links.push_back({entry.path(), {errno, std::generic_category()}});
                else if (S_ISDIR(target.st_mode))
                    subfolders.push_back(at);
                else if (S_ISREG(target.st_mode) && isPicture())
                    picture(entry.path(), &target, folderPath);
                else
                    result.links.push_back({entry.path(), {}});
            } else if (fs::is_directory(status)) {
                subfolders.push_back(at);
            } else if (fs::is_regular_file(status) && isPicture()) {
                struct stat file {};
                picture(entry.path(), ::lstat(entry.path().c_str(), &file) == 0 ? &file : nullptr,
                        folderPath);
            } else {
                // Pipes, devices and sockets too: never opened.
                ++result.skipped;
            }
        }
        for (const std::size_t at : subfolders)
            folder(entries[at].path(),
                   folderPath + QLatin1Char('/') + Text::fromPath(entries[at].path().filename()));
        return true;
    }
};

} // namespace

const QStringList& pictureTypes() {
    // HEIC files are image/heif to the system, which names image/heic as its alias; TGA is read by a
    // decoder of our own.
    static const QStringList types{
        QStringLiteral("image/png"),   QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
        QStringLiteral("image/bmp"),   QStringLiteral("image/gif"),  QStringLiteral("image/heic"),
        QStringLiteral("image/x-tga"),
    };
    return types;
}

Result collect(const std::vector<ImportSource>& sources, const QStringList& mimeTypes) {
    return Collector(mimeTypes).collect(sources);
}

Collector::Collector(QStringList mimeTypes) : mimeTypes_(std::move(mimeTypes)) {}

Result Collector::collect(const std::vector<ImportSource>& sources) {
    Result result;
    for (const auto& source : sources) {
        const auto* file = source.as<ImportSource::File>();
        struct stat status {};
        if (!file || ::stat(file->url.c_str(), &status) != 0) {
            result.sources.push_back(source);
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            if (taken_.emplace(status.st_dev, status.st_ino).second)
                result.sources.push_back(source);
            else
                ++result.repeated;
            continue;
        }
        const QString name = Text::fromPath(lastComponent(file->url));
        if (Walk{mimeTypes_, result, entered_, taken_}.folder(file->url, name))
            result.folderNames.push_back(name);
    }
    return result;
}

bool isFolder(const std::filesystem::path& url) {
    std::error_code error;
    const auto status = std::filesystem::status(url, error);
    return !error && std::filesystem::is_directory(status);
}

} // namespace texelforge::ImportFileCollector
