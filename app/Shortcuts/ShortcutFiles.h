#pragma once
// The files handed to an action, turned into files on disk: a file stays as it is; data (a picture on
// standard input) is spooled into a new private folder "TexelforgeShortcuts-<pid>-<UUID>" in the user's own
// temporary folder, which the caller removes when its work is done (or a later start, after a crash). Also the WAD content type and the
// conversion settings of the actions' parameters. Main thread; urls() throws FileError.

#include "Shortcuts/DitherOption.h"
#include "Shortcuts/SizeModeOption.h"
#include "Support/ContentType.h"

#include "Platform/UserTemporaryFolder.h"

#include "RADIdu/Imaging/ImportOptions.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace texelforge {

// A file given to an action: on disk, or bytes with a file name (the result of something else).
struct IntentFile {
    struct Data {
        QByteArray bytes;
        QString fileName;
        bool operator==(const Data&) const = default;
    };
    std::variant<std::filesystem::path, Data> value;

    static IntentFile file(std::filesystem::path path) { return {std::move(path)}; }
    static IntentFile data(QByteArray bytes, QString fileName) {
        return {Data{std::move(bytes), std::move(fileName)}};
    }

    // The file's path; none for data.
    const std::filesystem::path* fileURL() const { return std::get_if<std::filesystem::path>(&value); }
    const Data* dataValue() const { return std::get_if<Data>(&value); }

    bool operator==(const IntentFile&) const = default;
};

namespace ShortcutFiles {

inline constexpr const char* folderPrefix = "TexelforgeShortcuts-";

struct Spooled {
    // One per input, in input order.
    std::vector<std::filesystem::path> urls;
    // Made for the first data input; none when every input is a file.
    std::optional<std::filesystem::path> folder;
};

// Data is written under the last component of its name only (no "/" or NUL; "", "." and ".." become
// "image"), so a name never leads out of the folder; two inputs of one name are one file, the later
// bytes. When a write fails, the folder goes before the error is thrown.
Spooled urls(const std::vector<IntentFile>& files,
             const std::filesystem::path& temporaryFolder = UserTemporaryFolder::systemTemporaryFolder());

// The name a data input is spooled under.
std::string spoolName(const QString& fileName);

// WAD files: "org.texelforge.wad".
const ContentType& wadType();

// The user's default import settings, with the given size, dithering and fullbright choices in place of
// theirs.
radidu::ImportOptions options(std::optional<SizeModeOption> size, std::optional<DitherOption> dithering,
                              std::optional<bool> avoidFullbrights);

} // namespace ShortcutFiles

} // namespace texelforge
