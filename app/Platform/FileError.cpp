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

QString FileError::errorDescription() const {
    const QString name = Text::fromPath(path_.filename());
    switch (kind_) {
    case Kind::readCorruptFile:
        return tr("The file “%1” couldn’t be opened because it isn’t in the correct format.").arg(name);
    case Kind::read:
        return tr("The file “%1” couldn’t be opened.").arg(name);
    case Kind::write:
        break;
    }
    return tr("The file “%1” couldn’t be saved.").arg(name);
}

} // namespace texelforge
