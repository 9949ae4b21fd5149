#pragma once
// What one grid tile shows of a lump: name, detail line, whether there is a picture at all, the spoken
// label, the texture's size and its badge. The grid's model answers it under `contentRole`, with the
// plain and accessible roles beside it (data()). A value; throws nothing.

#include "Grid/IssueSymbol.h"

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Validation/Issue.h"

#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace texelforge {

struct TextureItemContent {
    // The roles the grid's delegate reads from the model.
    enum Role {
        // This value.
        contentRole = Qt::UserRole + 0x100,
        // The tile's thumbnail, a QImage; a null image or nothing for none.
        thumbnailRole,
    };

    QString name;
    QString detail;
    // Not a mip texture: the document symbol stands where the picture would be.
    bool isOpaque = false;
    QString accessibilityLabel;
    // Level 0; none for lumps that are not textures.
    std::optional<QSize> textureSize;
    std::optional<IssueSymbol> issue;

    // The content of a lump in a container of `format` with these findings.
    static TextureItemContent make(const radidu::Lump& lump, const radidu::TextureContainerFormat& format,
                                   const std::vector<radidu::Issue>& issues);

    // Display: the name; accessible text: the spoken label; accessible description: the badge's text;
    // `contentRole`: this value. Nothing for other roles.
    QVariant data(int role) const;

    bool operator==(const TextureItemContent&) const = default;
};

} // namespace texelforge
