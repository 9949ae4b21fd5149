#include "Shortcuts/AddImagesIntent.h"

#include "Platform/TreeRemoval.h"

#include <QScopeGuard>

namespace texelforge {

QString AddImagesIntent::title() {
    //: Shortcuts action
    return tr("Add Images to WAD");
}

QString AddImagesIntent::summary(const QString& images, const QString& wad) {
    return tr("Add %1 to %2").arg(images, wad);
}

QString AddImagesIntent::imagesTitle() {
    //: Shortcuts: images or folders to convert
    return tr("Images");
}

QString AddImagesIntent::wadTitle() {
    //: Shortcuts: the WAD to change
    return tr("WAD");
}

QString AddImagesIntent::existingNamesTitle() {
    //: Shortcuts: what happens to an image whose name the WAD has
    return tr("Existing Names");
}

QString AddImagesIntent::sizeTitle() {
    //: Shortcuts: how image sizes are made valid
    return tr("Size");
}

QString AddImagesIntent::ditheringTitle() {
    //: Shortcuts: the dithering parameter
    return tr("Dithering");
}

QString AddImagesIntent::avoidFullbrightsTitle() {
    //: Shortcuts: the fullbright parameter
    return tr("Avoid Fullbright Colors");
}

AddImagesIntent::Result AddImagesIntent::perform() const {
    const auto spooled = ShortcutFiles::urls(images, temporaryFolder);
    const auto cleanUp = qScopeGuard([&] {
        if (spooled.folder) TreeRemoval::removePath(*spooled.folder);
    });
    const auto* file = wad ? wad->fileURL() : nullptr;
    if (!file) throw ShortcutError::notAFile();
    const auto options = ShortcutFiles::options(size, dithering, avoidFullbrights);
    auto added = ShortcutActions::addImages(
        spooled.urls, *file, existingNames.conflict(),
        [options](const radidu::GameProfile&) { return options; }, openDocuments);
    return {*file, std::move(added)};
}

} // namespace texelforge
