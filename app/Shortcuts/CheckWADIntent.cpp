/*
 * Gives the Check WAD action its translated names and runs it: perform() turns the chosen file
 * into a path and leaves the checking to ShortcutActions::check.
 */
#include "Shortcuts/CheckWADIntent.h"

#include "Shortcuts/ShortcutActions.h"

namespace texelforge {

QString CheckWADIntent::title() {
    //: Shortcuts action
    return tr("Check WAD");
}

QString CheckWADIntent::summary(const QString& wad) {
    return tr("Check %1").arg(wad);
}

QString CheckWADIntent::wadTitle() {
    //: Shortcuts: the WAD to check
    return tr("WAD");
}

QStringList CheckWADIntent::perform() const {
    // No file chosen, or an input without a file URL, ends in notAFile before anything is read.
    const auto* file = wad ? wad->fileURL() : nullptr;
    if (!file) throw ShortcutError::notAFile();
    return ShortcutActions::check(*file);
}

} // namespace texelforge
