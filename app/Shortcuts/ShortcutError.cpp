/*
 * Builds the errors the shortcut actions report: each factory sets its case and only the name,
 * reason or file lists that case uses, and the constructor renders the translated description once
 * into what_. caseName gives a fixed identifier for each case, and errorDescription gives the
 * user's text.
 */
#include "Shortcuts/ShortcutError.h"

namespace texelforge {

ShortcutError::ShortcutError(Case errorCase, QString name, QString why)
    : case_(errorCase), name_(std::move(name)), why_(std::move(why)) {
    // what_ is filled here, after case_, name_ and why_ are set, because errorDescription reads
    // them.
    what_ = errorDescription().toStdString();
}

ShortcutError ShortcutError::unreadable(QString name, QString why) {
    return {Case::unreadable, std::move(name), std::move(why)};
}

ShortcutError ShortcutError::unsavedChanges(QString name) {
    return {Case::unsavedChanges, std::move(name), {}};
}

ShortcutError ShortcutError::cannotWrite(QString why) {
    return {Case::cannotWrite, {}, std::move(why)};
}

ShortcutError ShortcutError::noImages(QStringList failed, QStringList reasons) {
    // failed_ and reasons_ are set after construction; the noImages text reads neither, so what_
    // built in the constructor still holds.
    ShortcutError error(Case::noImages, {}, {});
    error.failed_ = std::move(failed);
    error.reasons_ = std::move(reasons);
    return error;
}

ShortcutError ShortcutError::notAFile() {
    return {Case::notAFile, {}, {}};
}

std::string ShortcutError::caseName() const {
    switch (case_) {
    case Case::unreadable:
        return "unreadable";
    case Case::unsavedChanges:
        return "unsavedChanges";
    case Case::cannotWrite:
        return "cannotWrite";
    case Case::noImages:
        return "noImages";
    case Case::notAFile:
        // notAFile leaves the switch, so it and any value matching no case both get the name after
        // it.
        break;
    }
    return "notAFile";
}

QString ShortcutError::errorDescription() const {
    switch (case_) {
    case Case::unreadable:
        //: Shortcuts: a WAD that can't be read; its name and why
        return tr("“%1” can’t be read: %2").arg(name_, why_);
    case Case::unsavedChanges:
        return tr("“%1” is open in Texelforge with unsaved changes. Save or close it first.").arg(name_);
    case Case::cannotWrite:
        return tr("The WAD can’t be written: %1").arg(why_);
    case Case::noImages:
        return tr("None of the files is an image Texelforge can read.");
    case Case::notAFile:
        break;
    }
    return tr("The WAD has to be a file on this computer, not the result of another action.");
}

} // namespace texelforge
