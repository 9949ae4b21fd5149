#include "Platform/FileError.h"

#include "Platform/Text.h"

namespace texelforge {

FileError::FileError(Kind kind, std::filesystem::path path, std::error_code code)
    : kind_(kind), path_(std::move(path)), code_(code) {
    const char* action = kind_ == Kind::write  ? "cannot write "
                         : kind_ == Kind::read ? "cannot read "
                                               : "not a file: ";
    what_ = action + path_.string();
    if (code_) what_ += ": " + code_.message();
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
        text = tr("The file “%1” couldn’t be saved.").arg(name);
        break;
    }
    //: A file error's text, then the system's reason, e.g. No space left on device
    if (code_) text = tr("%1 (%2)").arg(text, reason());
    return text;
}

} // namespace texelforge
