#include "Shortcuts/ExportTexturesIntent.h"

namespace texelforge {

QString ExportTexturesIntent::title() {
    //: Shortcuts action
    return tr("Export Textures");
}

QString ExportTexturesIntent::summary(const QString& wad) {
    return tr("Export textures of %1").arg(wad);
}

QString ExportTexturesIntent::wadTitle() {
    //: Shortcuts: the WAD to read
    return tr("WAD");
}

QString ExportTexturesIntent::namesTitle() {
    //: Shortcuts: only the textures with these names
    return tr("Names");
}

QString ExportTexturesIntent::namesDescription() {
    //: Shortcuts: the names parameter's description
    return tr("Empty: every texture. Upper- and lowercase are the same.");
}

QString ExportTexturesIntent::categoryTitle() {
    //: Shortcuts: only the textures of this category
    return tr("Category");
}

std::vector<ShortcutActions::ExportedFile> ExportTexturesIntent::perform() const {
    std::vector<ShortcutActions::ExportedFile> files;
    perform([&](ShortcutActions::ExportedFile&& file) { files.push_back(std::move(file)); });
    return files;
}

QStringList
ExportTexturesIntent::perform(const std::function<void(ShortcutActions::ExportedFile&&)>& take) const {
    const auto wanted = names && !names->isEmpty() ? names : std::nullopt;
    const auto* file = wad ? wad->fileURL() : nullptr;
    if (!file) throw ShortcutError::notAFile();
    return ShortcutActions::exportTextures(
        *file, wanted, category ? std::optional(category->category()) : std::nullopt, take);
}

} // namespace texelforge
