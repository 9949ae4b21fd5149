#pragma once
// "Export Textures": PNG files of a WAD's textures, all of them or those of the given names and category.
// Main thread; perform() throws ShortcutError.

#include "Shortcuts/CategoryOption.h"
#include "Shortcuts/ShortcutActions.h"
#include "Shortcuts/ShortcutFiles.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace texelforge {

struct ExportTexturesIntent {
    Q_DECLARE_TR_FUNCTIONS(ExportTexturesIntent)

public:
    std::optional<IntentFile> wad;
    // Empty counts as none: every texture.
    std::optional<QStringList> names;
    std::optional<CategoryOption> category;

    static QString title();
    static QString summary(const QString& wad);
    static QString wadTitle();
    static QString namesTitle();
    static QString namesDescription();
    static QString categoryTitle();

    std::vector<ShortcutActions::ExportedFile> perform() const;
    // The same files handed to `take` one at a time as they are made (ShortcutActions::exportTextures);
    // returns the names that no texture of the WAD has.
    QStringList perform(const std::function<void(ShortcutActions::ExportedFile&&)>& take) const;
};

} // namespace texelforge
