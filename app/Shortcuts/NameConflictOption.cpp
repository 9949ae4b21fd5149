#include "Shortcuts/NameConflictOption.h"

namespace texelforge {

const std::array<NameConflictOption, 3> NameConflictOption::allCases{keepBoth, replace, skip};

std::optional<NameConflictOption> NameConflictOption::fromRawValue(std::string_view rawValue) {
    for (const auto option : allCases) {
        if (option.rawValue() == rawValue) return option;
    }
    return std::nullopt;
}

std::string NameConflictOption::rawValue() const {
    switch (value_) {
    case keepBoth:
        return "keepBoth";
    case replace:
        return "replace";
    case skip:
        break;
    }
    return "skip";
}

QString NameConflictOption::typeDisplayName() {
    //: Shortcuts: what to do with a name the WAD has
    return tr("Existing Names");
}

QString NameConflictOption::title() const {
    switch (value_) {
    case keepBoth:
        //: Shortcuts: add with a new name, as the conflict sheet does
        return tr("Keep Both");
    case replace:
        //: Shortcuts: replace the WAD's texture of that name
        return tr("Replace");
    case skip:
        break;
    }
    //: Shortcuts: leave out the image
    return tr("Skip");
}

ShortcutActions::NameConflict NameConflictOption::conflict() const {
    switch (value_) {
    case keepBoth:
        return ShortcutActions::NameConflict::keepBoth;
    case replace:
        return ShortcutActions::NameConflict::replace;
    case skip:
        break;
    }
    return ShortcutActions::NameConflict::skip;
}

} // namespace texelforge
