#pragma once
// "Make WAD from Images": a new WAD of the images' textures for a game, written next to the first image
// or folder under a name nothing has, or handed back as data. Spooled inputs are removed however it ends.
// Main thread; perform() throws ShortcutError, and FileError when an input can't be spooled.

#include "Shortcuts/DitherOption.h"
#include "Shortcuts/ShortcutActions.h"
#include "Shortcuts/ShortcutFiles.h"
#include "Shortcuts/SizeModeOption.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace texelforge {

struct MakeWADIntent {
    Q_DECLARE_TR_FUNCTIONS(MakeWADIntent)

public:
    struct Result {
        // The file written next to the source; none when the WAD is handed back as data.
        std::optional<std::filesystem::path> file;
        // The WAD's bytes when not written, with its name and the WAD content type.
        QByteArray data;
        QString fileName;
        radidu::TextureContainer container;
        // The pictures that gave no texture, by name, and why, one sentence each in the same order.
        QStringList failed;
        QStringList refusals;
    };

    std::vector<IntentFile> images;
    // A game identifier; none, or one no game has: the default game of the settings.
    std::optional<QString> game;
    std::optional<QString> name;
    std::optional<SizeModeOption> size;
    std::optional<DitherOption> dithering;
    std::optional<bool> avoidFullbrights;
    bool saveNextToSource = false;
    // Whether the WAD's bytes are handed back when it is not written next to the source; a caller that
    // writes the container itself needs none.
    bool handsBackData = true;
    // Where data inputs are spooled.
    std::filesystem::path temporaryFolder = UserTemporaryFolder::systemTemporaryFolder();

    static QString title();
    static QString summary(const QString& images);
    static QString imagesTitle();
    static QString gameTitle();
    static QString gameDescription();
    static QString nameTitle();
    static QString nameDescription();
    static QString saveNextToSourceTitle();
    static QString saveNextToSourceDescription();

    Result perform() const;
};

} // namespace texelforge
