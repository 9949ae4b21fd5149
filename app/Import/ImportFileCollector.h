#pragma once
// Turns the inputs of an import into the pictures to read: files and data as they are, folders replaced by
// the pictures inside them (their subfolders too, depth first, each folder's files in the file manager's
// order), with the number of entries left out, the names of the folders given and the folders that could
// not be listed, with the system's reason. A link to a folder is a folder, given or inside one; each folder
// is read once, however many links or inputs lead to it, so a loop of links ends. A link to a picture
// inside a folder is taken as the picture is, and any other link inside a folder is named with why it was
// left out; one given directly is passed on. Each file is taken once, however many links, names or inputs
// lead to it. Hidden entries (a leading ".") are neither taken nor counted. Touches only the file system;
// any thread. Throws nothing.

#include "Import/ImportSource.h"

#include <QStringList>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace texelforge {

namespace ImportFileCollector {

// A folder whose entries could not be read.
struct UnreadableFolder {
    // Its path from the folder given, that folder's name first ("F/x"), as the pictures' folders are named.
    QString name;
    std::error_code error;

    bool operator==(const UnreadableFolder&) const = default;
};

// A link inside a given folder that leads to no folder and no picture.
struct LeftOutLink {
    std::filesystem::path url;
    // Why it can't be followed; none for a link to something that is no picture.
    std::error_code error;

    bool operator==(const LeftOutLink&) const = default;
};

struct Result {
    std::vector<ImportSource> sources;
    // Files inside the given folders left out: of no wanted type, or of a type that can't be told.
    std::int64_t skipped = 0;
    // The last path component of each given folder, in the order given.
    QStringList folderNames;
    // The given folders and the folders inside them that could not be listed, in the order met; what was
    // read of them before the error is kept.
    std::vector<UnreadableFolder> unreadable;
    // The links inside the given folders left out, in the order met.
    std::vector<LeftOutLink> links;
    // Files left out because they were taken already, by another path or an earlier input.
    std::int64_t repeated = 0;

    bool operator==(const Result&) const = default;
};

// The picture types an import reads, by MIME type: PNG, JPEG, TIFF, BMP, GIF, HEIC and TGA.
const QStringList& pictureTypes();

// `mimeTypes` are the wanted content types; a file inside a folder is taken when its type is or inherits
// one of them. A file given directly is passed on untested, as is anything whose status can't be read. A
// folder given that was read already, given before or inside one given before, gives nothing and is not
// named; a file taken already, given before or inside a folder read before, gives nothing either.
Result collect(const std::vector<ImportSource>& sources, const QStringList& mimeTypes);

// Collects the inputs of one import a part at a time, each folder read and each file taken once across the
// parts.
class Collector {
public:
    explicit Collector(QStringList mimeTypes);
    // As collect(), the folders read by earlier calls counted as read.
    Result collect(const std::vector<ImportSource>& sources);

private:
    QStringList mimeTypes_;
    // The folders entered and the files taken, by device and inode.
    std::set<std::pair<dev_t, ino_t>> entered_;
    std::set<std::pair<dev_t, ino_t>> taken_;
};

// A folder, or a link to one; false when its status can't be read.
bool isFolder(const std::filesystem::path& url);

} // namespace ImportFileCollector

} // namespace texelforge
