/*
 * Implements the drag files. write() picks the mip-texture payloads, draws their PNGs in parallel,
 * and makes one fresh folder under the user's temporary folder. It then writes each picture there
 * under a free name with an exclusive create. Cleaning is passed on to ProcessFolders with this
 * writer's prefix.
 */
#include "Transfer/LumpPromiseWriter.h"

#include "Platform/FileError.h"
#include "Platform/ProcessFolders.h"
#include "Platform/UserTemporaryFolder.h"
#include "Support/WorkQueues.h"
#include "Transfer/ExportNaming.h"

#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge {

namespace {

struct Picture {
    // Points into the caller's payloads vector, which outlives the blocking map and the loop that
    // follows it.
    const LumpPromiseProvider::Payload* payload;
    QByteArray png;
};

// A new file, never one that is there already nor through a link; false when any of it failed, and then
// nothing is left behind.
bool writeNew(const std::filesystem::path& path, const QByteArray& bytes) {
    // O_EXCL fails when the name exists and O_NOFOLLOW when it is a link, so a file placed there
    // after the name search is left alone and this write fails instead.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(file, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // A write interrupted by a signal is retried; a zero count ends the loop as a failure
        // rather than looping without progress.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += written;
    }
    const bool closed = ::close(file) == 0;
    if (done == bytes.size() && closed) return true;
    ::unlink(path.c_str());
    return false;
}

} // namespace

std::filesystem::path LumpPromiseWriter::defaultTemporaryFolder() {
    return UserTemporaryFolder::systemTemporaryFolder();
}

LumpPromiseWriter::LumpPromiseWriter(std::filesystem::path temporaryFolder)
    : temporaryFolder_(std::move(temporaryFolder)) {}

std::vector<std::filesystem::path>
LumpPromiseWriter::write(const std::vector<LumpPromiseProvider::Payload>& payloads) const {
    QList<Picture> pictures;
    for (const auto& payload : payloads)
        if (payload.isMipTexture()) pictures.append(Picture{&payload, {}});
    if (pictures.isEmpty()) return {};

    // Drawing is the slow part; the names are chosen in order afterwards, so that equal names number alike
    // however the drawing went.
    QtConcurrent::blockingMap(&WorkQueues::userInitiated(), pictures,
                              [](Picture& picture) { picture.png = picture.payload->png(); });
    // When no picture could be drawn, no folder is made, so a drag of unreadable textures leaves
    // nothing on disk.
    if (std::all_of(pictures.begin(), pictures.end(),
                    [](const Picture& picture) { return picture.png.isEmpty(); }))
        return {};

    std::filesystem::path folder;
    try {
        folder = UserTemporaryFolder::ensure(temporaryFolder_) / ProcessFolders::newName(folderPrefix);
    } catch (const FileError&) {
        return {};
    }
    // mkdir fails when the name already exists, so the folder is always new; mode 0700 limits it
    // to the user.
    if (::mkdir(folder.c_str(), 0700) != 0) return {};
    std::vector<std::filesystem::path> files;
    for (const auto& picture : pictures) {
        if (picture.png.isEmpty()) continue;
        // Names are searched in payload order: two textures both named wall become wall.png, then
        // wall 2.png, since the first file exists by the time the second is named.
        const auto path = ExportNaming::available(folder / picture.payload->fileName);
        if (writeNew(path, picture.png)) files.push_back(path);
    }
    return files;
}

void LumpPromiseWriter::startCleaning(const std::filesystem::path& temporaryFolder) {
    ProcessFolders::startCleaning(folderPrefix, temporaryFolder);
}

void LumpPromiseWriter::removeFoldersOfThisProcess(const std::filesystem::path& temporaryFolder) {
    ProcessFolders::removeFoldersOfThisProcess(folderPrefix, temporaryFolder);
}

} // namespace texelforge
