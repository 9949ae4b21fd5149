/*
 * Builds a tile's content once from a lump, its container format and its issues, and serves it
 * through data() by item role.
 */
#include "Grid/TextureItemContent.h"

#include "Platform/Text.h"

#include "TexelforgeKit/Text/LumpDescription.h"

namespace texelforge {

TextureItemContent TextureItemContent::make(const radidu::Lump& lump,
                                            const radidu::TextureContainerFormat& format,
                                            const std::vector<radidu::Issue>& issues) {
    TextureItemContent content;
    content.name = Text::toQString(lump.name());
    content.detail = texelforgekit::LumpDescription::detail(lump, format);
    // Any lump without a mip texture is drawn as the document symbol, and its textureSize stays
    // empty as well.
    content.isOpaque = lump.mipTexture() == nullptr;
    content.accessibilityLabel =
        content.name + QStringLiteral(", ") + texelforgekit::LumpDescription::spokenDetail(lump, format);
    if (const auto* texture = lump.mipTexture())
        content.textureSize = QSize(static_cast<int>(texture->width()), static_cast<int>(texture->height()));
    content.issue = IssueSymbol::from(issues);
    return content;
}

QVariant TextureItemContent::data(int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return name;
    case Qt::AccessibleTextRole:
        return accessibilityLabel;
    case Qt::AccessibleDescriptionRole:
        // With no issue this returns an invalid QVariant, so no accessible description is set.
        return issue ? QVariant(issue->description) : QVariant();
    case contentRole:
        // Returns a copy of the whole struct, which TextureItemDelegate::content unpacks with
        // value<TextureItemContent>().
        return QVariant::fromValue(*this);
    default:
        return {};
    }
}

} // namespace texelforge
