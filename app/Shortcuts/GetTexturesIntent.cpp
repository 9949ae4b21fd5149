/*
 * Runs Get Textures of WAD in two ways over the same chosen file: perform() collects every
 * texture's facts into entities, and describe() hands the work to
 * ShortcutActions::describeTextures and its callbacks.
 */
#include "Shortcuts/GetTexturesIntent.h"

namespace texelforge {

QString GetTexturesIntent::title() {
    //: Shortcuts action
    return tr("Get Textures of WAD");
}

QString GetTexturesIntent::summary(const QString& wad) {
    return tr("Get textures of %1").arg(wad);
}

QString GetTexturesIntent::wadTitle() {
    //: Shortcuts: the WAD to read
    return tr("WAD");
}

std::vector<TextureEntity> GetTexturesIntent::perform() const {
    const auto* file = wad ? wad->fileURL() : nullptr;
    if (!file) throw ShortcutError::notAFile();
    std::vector<TextureEntity> result;
    // Each record's name, kind and issues are moved out, since the records are not used after this
    // loop; width and height are plain values.
    for (auto& facts : ShortcutActions::textures(*file))
        result.push_back({std::move(facts.name), facts.width, facts.height, std::move(facts.kind),
                          std::move(facts.issues)});
    return result;
}

void GetTexturesIntent::describe(
    const ShortcutActions::PrepareLines& prepare,
    const std::function<void(std::size_t, const ShortcutActions::TextureLine&)>& line) const {
    const auto* file = wad ? wad->fileURL() : nullptr;
    // Like perform(), it refuses before any reading when no file is chosen or the input has no
    // file URL.
    if (!file) throw ShortcutError::notAFile();
    ShortcutActions::describeTextures(*file, prepare, line);
}

} // namespace texelforge
