#include "Shortcuts/CategoryOption.h"

namespace texelforge {

const std::array<CategoryOption, 6> CategoryOption::allCases{solid,    liquid,      sky,
                                                             animated, transparent, randomTiles};

std::optional<CategoryOption> CategoryOption::fromRawValue(std::string_view rawValue) {
    for (const auto option : allCases) {
        if (option.rawValue() == rawValue) return option;
    }
    return std::nullopt;
}

std::string CategoryOption::rawValue() const {
    // The same names as the texture categories'.
    return category().rawValue();
}

QString CategoryOption::typeDisplayName() {
    //: Shortcuts: a texture category
    return tr("Category");
}

QString CategoryOption::title() const {
    switch (value_) {
    case solid:
        //: Shortcuts: texture category
        return tr("Solid");
    case liquid:
        //: Shortcuts: texture category
        return tr("Liquids");
    case sky:
        //: Shortcuts: texture category
        return tr("Sky");
    case animated:
        //: Shortcuts: texture category
        return tr("Animated");
    case transparent:
        //: Shortcuts: texture category
        return tr("Transparent");
    case randomTiles:
        break;
    }
    //: Shortcuts: texture category, Half-Life's textures picked per surface (-0…-9)
    return tr("Random Tiles");
}

texelforgekit::TextureCategory CategoryOption::category() const {
    switch (value_) {
    case solid:
        return texelforgekit::TextureCategory::solid;
    case liquid:
        return texelforgekit::TextureCategory::liquid;
    case sky:
        return texelforgekit::TextureCategory::sky;
    case animated:
        return texelforgekit::TextureCategory::animated;
    case transparent:
        return texelforgekit::TextureCategory::transparent;
    case randomTiles:
        break;
    }
    return texelforgekit::TextureCategory::randomTiles;
}

} // namespace texelforge
