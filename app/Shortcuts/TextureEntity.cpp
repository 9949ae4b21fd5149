#include "Shortcuts/TextureEntity.h"

namespace texelforge {

QString TextureEntity::typeDisplayName() {
    //: Shortcuts: the type of a texture result
    return tr("Texture");
}

QString TextureEntity::nameTitle() {
    //: Shortcuts: a texture's name
    return tr("Name");
}

QString TextureEntity::widthTitle() {
    //: Shortcuts: a texture's width
    return tr("Width");
}

QString TextureEntity::heightTitle() {
    //: Shortcuts: a texture's height
    return tr("Height");
}

QString TextureEntity::kindTitle() {
    //: Shortcuts: a texture's surface type
    return tr("Surface Type");
}

QString TextureEntity::problemsTitle() {
    //: Shortcuts: what needs attention in a texture
    return tr("Problems");
}

QString TextureEntity::subtitle() const {
    return QStringLiteral("%1 × %2 · %3").arg(width).arg(height).arg(kind);
}

} // namespace texelforge
