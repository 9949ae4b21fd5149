#pragma once
// "Get Textures of WAD": the mip textures of a WAD file as entities. Main thread; perform() throws
// ShortcutError.

#include "Shortcuts/ShortcutActions.h"
#include "Shortcuts/ShortcutFiles.h"
#include "Shortcuts/TextureEntity.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace texelforge {

struct GetTexturesIntent {
    Q_DECLARE_TR_FUNCTIONS(GetTexturesIntent)

public:
    std::optional<IntentFile> wad;

    static QString title();
    static QString summary(const QString& wad);
    static QString wadTitle();

    std::vector<TextureEntity> perform() const;
    // The same textures handed out as they are described, a run at a time on several threads (see
    // ShortcutActions::describeTextures), for output of thousands of textures.
    void describe(const ShortcutActions::PrepareLines& prepare,
                  const std::function<void(std::size_t, const ShortcutActions::TextureLine&)>& line) const;
};

} // namespace texelforge
