#pragma once
// "Get Textures of WAD": the mip textures of a WAD file as entities. Main thread; perform() throws
// ShortcutError.

#include "Shortcuts/ShortcutFiles.h"
#include "Shortcuts/TextureEntity.h"

#include <QCoreApplication>
#include <QString>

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
};

} // namespace texelforge
