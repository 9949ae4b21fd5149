#pragma once
// "Add Images to WAD": converts images and folders of images for a WAD file's game and adds them to the
// file, refused while a window has unsaved edits of it. Spooled inputs are removed however it ends. Main
// thread; perform() throws ShortcutError, and the file system's error (FileError) when an input can't be
// spooled.

#include "Shortcuts/DitherOption.h"
#include "Shortcuts/DocumentStates.h"
#include "Shortcuts/NameConflictOption.h"
#include "Shortcuts/ShortcutActions.h"
#include "Shortcuts/ShortcutFiles.h"
#include "Shortcuts/SizeModeOption.h"

#include <QCoreApplication>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace texelforge {

struct AddImagesIntent {
    Q_DECLARE_TR_FUNCTIONS(AddImagesIntent)

public:
    struct Result {
        std::filesystem::path wad;
        ShortcutActions::Added added;
    };

    std::vector<IntentFile> images;
    std::optional<IntentFile> wad;
    NameConflictOption existingNames = NameConflictOption::keepBoth;
    std::optional<SizeModeOption> size;
    std::optional<DitherOption> dithering;
    std::optional<bool> avoidFullbrights;
    // The open windows; none: nobody is asked.
    DocumentStates* openDocuments = nullptr;
    // Where data inputs are spooled.
    std::filesystem::path temporaryFolder = UserTemporaryFolder::systemTemporaryFolder();

    static QString title();
    static QString summary(const QString& images, const QString& wad);
    static QString imagesTitle();
    static QString wadTitle();
    static QString existingNamesTitle();
    static QString sizeTitle();
    static QString ditheringTitle();
    static QString avoidFullbrightsTitle();

    Result perform() const;
};

} // namespace texelforge
