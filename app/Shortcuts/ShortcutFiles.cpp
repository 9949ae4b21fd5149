/*
 * Turns the files handed to an action into paths on disk. A path input passes straight through. A
 * data input is written into a folder with a fresh name, created with mode 0700 under the user's
 * temporary folder the first time data appears. If a write fails, that folder and everything in it
 * are removed before the FileError is rethrown. options() lays the action's explicit choices over
 * the user's saved import settings.
 */
#include "Shortcuts/ShortcutFiles.h"

#include "Import/ImportPreferences.h"
#include "Platform/FileError.h"
#include "Platform/ProcessFolders.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge::ShortcutFiles {

namespace {

void writeAll(const std::filesystem::path& path, const QByteArray& bytes) {
    // O_NOFOLLOW refuses a symbolic link standing at the path, and mode 0600 keeps the file to the
    // user. O_TRUNC makes a second input with the same spool name replace the earlier bytes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw FileError(FileError::Kind::write, path, {errno, std::generic_category()});
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
        // A write interrupted before it transferred anything is retried from the same offset.
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 with bytes still left would loop forever, so it is reported as
        // EIO. The descriptor is closed before throwing so that it does not leak.
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            throw FileError(FileError::Kind::write, path, {code, std::generic_category()});
        }
        // Partial writes advance the offset: with 10 bytes, if a write returns 4, the next call
        // writes the remaining 6 from offset 4.
        written += n;
    }
    // close() can report an error for data written earlier, so its failure counts as a failed
    // write.
    if (::close(fd) != 0) throw FileError(FileError::Kind::write, path, {errno, std::generic_category()});
}

} // namespace

// For example, "shots/pic.png" becomes "pic.png", and "shots/" becomes "" and then "image".
std::string spoolName(const QString& fileName) {
    QString name = fileName;
    // NULs are stripped first because a native path cannot hold one.
    name.remove(QChar(u'\0'));
    const auto slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) name = name.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("image");
    return Text::toPath(name).native();
}

Spooled urls(const std::vector<IntentFile>& files, const std::filesystem::path& temporaryFolder) {
    Spooled result;
    for (const auto& file : files) {
        if (const auto* path = file.fileURL()) {
            result.urls.push_back(*path);
            continue;
        }
        const auto* data = file.dataValue();
        // The folder is made lazily, so when every input is a path nothing is created on disk.
        if (!result.folder) {
            const auto own = UserTemporaryFolder::ensure(temporaryFolder);
            const auto folder = own / ProcessFolders::newName(folderPrefix);
            // A new name: anything already there is not ours to write into.
            if (::mkdir(folder.c_str(), 0700) != 0)
                throw FileError(FileError::Kind::write, folder, {errno, std::generic_category()});
            result.folder = folder;
        }
        const auto path = *result.folder / spoolName(data->fileName);
        try {
            writeAll(path, data->bytes);
        } catch (const FileError&) {
            // The whole folder goes, including files spooled for earlier inputs, because no result
            // reaches the caller for it to clean up.
            TreeRemoval::removePath(*result.folder);
            throw;
        }
        result.urls.push_back(path);
    }
    return result;
}

const ContentType& wadType() {
    return ContentType::quakeWAD();
}

radidu::ImportOptions options(std::optional<SizeModeOption> size, std::optional<DitherOption> dithering,
                              std::optional<bool> avoidFullbrights) {
    // Each choice that is given replaces one field; a nullopt keeps the user's setting.
    auto result = ImportPreferences::options();
    if (size) result.sizeMode = size->sizeMode();
    if (dithering) result.dither = dithering->ditherMethod();
    if (avoidFullbrights) result.avoidFullbrights = *avoidFullbrights;
    return result;
}

} // namespace texelforge::ShortcutFiles
