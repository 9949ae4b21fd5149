#include "Platform/FileError.h"

#include "Platform/Text.h"

namespace texelforge {

FileError::FileError(Kind kind, std::filesystem::path path, std::error_code code)
    : kind_(kind), path_(std::move(path)), code_(code) {
    // The programs for file managers print this text after the file's path.
    if (kind_ == Kind::unfinished) {
        what_ = "a save of this file was interrupted";
        return;
    }
    if (kind_ == Kind::beingWritten) {
        what_ = "another program is writing this file";
        return;
    }
    if (kind_ == Kind::writtenMeanwhile) {
        what_ = "another program wrote " + path_.string() + " meanwhile";
        return;
    }
    const char* action = kind_ == Kind::write            ? "cannot write "
                         : kind_ == Kind::read           ? "cannot read "
                         : kind_ == Kind::folder         ? "cannot make the folder "
                         : kind_ == Kind::standardOutput ? "cannot write standard output"
                                                         : "not a file: ";
    what_ = action + path_.string();
    if (code_) what_ += ": " + code_.message();
}

FileError FileError::unfinished(std::filesystem::path path, std::optional<std::filesystem::path> keptCopy) {
    FileError error(Kind::unfinished, std::move(path));
    if (keptCopy) error.what_ += "; the saved version is kept at " + keptCopy->string();
    error.keptCopy_ = std::move(keptCopy);
    return error;
}

FileError FileError::leftUnfinished(std::filesystem::path path, std::error_code code,
                                    std::filesystem::path keptCopy) {
    FileError error(Kind::write, std::move(path), code);
    error.what_ += "; the file isn't whole, and the next start finishes it from " + keptCopy.string();
    error.keptCopy_ = std::move(keptCopy);
    return error;
}

FileError FileError::writtenMeanwhile(std::filesystem::path path, bool partly,
                                      std::optional<std::filesystem::path> keptCopy) {
    FileError error(Kind::writtenMeanwhile, std::move(path));
    error.partly_ = partly;
    if (keptCopy) error.what_ += "; the saved version is kept at " + keptCopy->string();
    error.keptCopy_ = std::move(keptCopy);
    return error;
}

QString FileError::reason() const {
    return code_ ? QString::fromLocal8Bit(code_.message()) : QString();
}

QString FileError::errorDescription() const {
    const QString name = Text::fromPath(path_.filename());
    QString text;
    switch (kind_) {
    case Kind::readCorruptFile:
        // What the entry is says more than the system's words for it.
        if (code_ == std::errc::is_a_directory)
            return tr("The file “%1” couldn’t be opened because it is a folder.").arg(name);
        return tr("The file “%1” couldn’t be opened because it isn’t a regular file.").arg(name);
    case Kind::read:
        text = tr("The file “%1” couldn’t be opened.").arg(name);
        break;
    case Kind::write:
        if (keptCopy_)
            //: First: the file's name; second: the system's reason, e.g. Input/output error; third: where the
            //: copy of the save is kept
            return tr("The file “%1” couldn’t be saved (%2), and it isn’t whole now. The next start of "
                      "Texelforge finishes it from the copy kept at “%3”.")
                .arg(name, reason(), Text::fromPath(*keptCopy_));
        text = tr("The file “%1” couldn’t be saved.").arg(name);
        break;
    case Kind::folder:
        //: The folder's whole path: a name alone can't tell which folder it is
        text = tr("The folder “%1” couldn’t be made.").arg(Text::fromPath(path_));
        break;
    case Kind::unfinished:
        if (keptCopy_)
            //: First: the file's name; second: where the saved version is
            return tr("A save of “%1” was interrupted, and the file isn’t whole. The saved version is kept "
                      "at “%2”.")
                .arg(name, Text::fromPath(*keptCopy_));
        return tr("A save of “%1” was interrupted, and the file isn’t whole.").arg(name);
    case Kind::beingWritten:
        //: The file's name
        return tr("Another program is writing “%1” now. Try again once it is done.").arg(name);
    case Kind::writtenMeanwhile:
        if (partly_)
            //: The file's name
            text = tr("Another program wrote “%1” while Texelforge was writing it, and the file may not be "
                      "whole.")
                       .arg(name);
        else
            //: The file's name
            text = tr("Another program wrote “%1” while Texelforge was about to write it.").arg(name);
        if (keptCopy_)
            //: After the sentence that another program wrote the file: where the copy of the save is kept
            text +=
                QLatin1Char(' ') + tr("The saved version is kept at “%1”.").arg(Text::fromPath(*keptCopy_));
        return text;
    case Kind::standardOutput:
        text = tr("Standard output couldn’t be written.");
        break;
    }
    //: A file error's text, then the system's reason, e.g. No space left on device
    if (code_) text = tr("%1 (%2)").arg(text, reason());
    return text;
}

} // namespace texelforge
