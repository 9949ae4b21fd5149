/*
 * Runs Make WAD from Images: the inputs are spooled to files, converted for a game into lumps, and
 * put in a new texture container with a file name. The container is then written next to the first
 * input, or else turned into bytes when handsBackData is set, or only handed back. A scope guard
 * deletes the spooled folder on return and on throw alike.
 */
#include "Shortcuts/MakeWADIntent.h"

#include "Document/DocumentError.h"
#include "Import/ImportFileCollector.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"
#include "Support/AppSettings.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QScopeGuard>

namespace texelforge {

QString MakeWADIntent::title() {
    //: Shortcuts action
    return tr("Make WAD from Images");
}

QString MakeWADIntent::summary(const QString& images) {
    return tr("Make WAD from %1").arg(images);
}

QString MakeWADIntent::imagesTitle() {
    //: Shortcuts: images or folders to convert
    return tr("Images");
}

QString MakeWADIntent::gameTitle() {
    //: Shortcuts: the game a new WAD is for
    return tr("Game");
}

QString MakeWADIntent::gameDescription() {
    //: Shortcuts: the game parameter's description
    return tr("Empty: the game set in Settings ▸ General.");
}

QString MakeWADIntent::nameTitle() {
    //: Shortcuts: the new WAD's name
    return tr("Name");
}

QString MakeWADIntent::nameDescription() {
    //: Shortcuts: the name parameter's description
    return tr("Empty: the folder’s name, or the first image’s.");
}

QString MakeWADIntent::saveNextToSourceTitle() {
    //: Shortcuts: write the WAD beside the first image or folder
    return tr("Save Next to the Source");
}

QString MakeWADIntent::saveNextToSourceDescription() {
    //: Shortcuts: Save Next to the Source's description
    return tr(
        "Saves the WAD next to the first image or folder, under a new name if one is there already. Use "
        "it instead of Save File, not together with it.");
}

MakeWADIntent::Result MakeWADIntent::perform() const {
    const auto spooled = ShortcutFiles::urls(images, temporaryFolder);
    const auto cleanUp = qScopeGuard([&] {
        if (spooled.folder) TreeRemoval::removePath(*spooled.folder);
    });

    // An identifier the registry lacks gives a null profile, just like no game at all, and both
    // fall back to the default game of the settings.
    auto profile = game ? radidu::GameProfileRegistry::standard().profile(Text::toUTF8(*game)) : nullptr;
    if (!profile) profile = AppSettings::defaultGame();
    const auto options = ShortcutFiles::options(size, dithering, avoidFullbrights);
    auto converted = ShortcutActions::convert(spooled.urls, profile, {}, options);

    ShortcutActions::MadeWAD made;
    made.container =
        radidu::TextureContainer(std::move(converted.lumps), profile->defaultFormatID(), profile->id());
    made.fileName = ShortcutActions::fileName(name, spooled.urls);
    made.converted = std::move(converted);

    Result result;
    // The file name starts as the made one; saving next to the source replaces it with the name
    // the written file actually got, which differs when one is there already.
    result.fileName = made.fileName;
    result.failed = made.converted.failed;
    result.refusals = made.converted.reasons;
    if (saveNextToSource) {
        const auto* first = images.empty() ? nullptr : images.front().fileURL();
        // An empty image list, or a first input with no file URL, leaves no place to save beside.
        if (!first) throw ShortcutError::notAFile();
        auto source = ShortcutActions::standardized(*first);
        // "Brick/" is the folder Brick: the WAD goes beside it.
        if (!source.has_filename() && source.has_parent_path()) source = source.parent_path();
        result.file = made.write(source.parent_path() / Text::toPath(made.fileName));
        result.fileName = Text::fromPath(result.file->filename());
    } else if (handsBackData) {
        try {
            const auto bytes = radidu::FormatRegistry::standard().write(made.container);
            result.data =
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        } catch (const radidu::WADError& error) {
            // A WADError while encoding becomes cannotWrite with the saving error's description;
            // with neither switch set, data stays empty and only the container is handed back.
            throw ShortcutError::cannotWrite(
                DocumentError(error, DocumentError::Operation::saving).errorDescription());
        }
    }
    result.container = std::move(made.container);
    return result;
}

} // namespace texelforge
