#pragma once
// A file that could not be read or written, with the system's reason, as the document layer reports it; or
// one that an interrupted save left unfinished.

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace texelforge {

class FileError : public std::exception {
    Q_DECLARE_TR_FUNCTIONS(FileError)

public:
    enum class Kind {
        // No regular contents: a folder (the code is EISDIR), a device, a pipe.
        readCorruptFile,
        read,
        write,
        // A folder that could not be made, or is no folder of ours: a file is in its place, or it is
        // another user's.
        folder,
        // A write in place was interrupted: the file starts with its mark (UnfinishedFile), and isn't whole.
        unfinished,
        // Another program is writing the file in place now: it starts with the mark and its lock is held.
        beingWritten,
        // Another program wrote the file while this one was writing it in place; this one stopped.
        writtenMeanwhile,
        // Standard output could not be written; the path is empty.
        standardOutput,
    };
    // The platform's code of the read-corrupt-file error.
    static constexpr int readCorruptFileCode = 259;

    FileError(Kind kind, std::filesystem::path path, std::error_code code = {});
    // Kind::unfinished, naming where the saved version is kept, when that is known.
    static FileError unfinished(std::filesystem::path path, std::optional<std::filesystem::path> keptCopy);
    // Kind::writtenMeanwhile; `partly` when some of this program's bytes were written already. A write in
    // place names the copy it kept of what it was saving.
    static FileError writtenMeanwhile(std::filesystem::path path, bool partly,
                                      std::optional<std::filesystem::path> keptCopy = std::nullopt);
    // Kind::write of a write in place that failed once the file carried the mark: the file isn't whole, and
    // the next start finishes it from the copy kept at `keptCopy`.
    static FileError leftUnfinished(std::filesystem::path path, std::error_code code,
                                    std::filesystem::path keptCopy);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    const std::error_code& code() const { return code_; }
    // Where the saved version of an unfinished file is kept, or of one a failed write in place left
    // unfinished or another program wrote meanwhile; none for the other errors.
    const std::optional<std::filesystem::path>& keptCopy() const { return keptCopy_; }
    // For Kind::writtenMeanwhile: whether the file may hold bytes of both programs now.
    bool partly() const { return partly_; }

    // What could not be done with which file, and the system's reason when there is one.
    QString errorDescription() const;
    // The system's reason alone; empty without one.
    QString reason() const;
    // A developer's description.
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Kind kind_;
    std::filesystem::path path_;
    std::error_code code_;
    std::optional<std::filesystem::path> keptCopy_;
    bool partly_ = false;
    std::string what_;
};

} // namespace texelforge
