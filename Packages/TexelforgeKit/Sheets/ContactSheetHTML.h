#pragma once
// The web page of a contact sheet: one self-contained HTML text with its style sheet and script inline, a
// header like a first page, a grid of tiles per section that refer to the images in "textures/", a footer
// with the claim and its link, a light/dark/automatic switch that the browser remembers, and a large view
// of a texture. Names from the file reach the page only escaped, and the script sets them as text and
// attributes, never as markup. Also names the image files. A plain value; making the page reads nothing
// but its fields, the current locale and the kit's texts. Throws nothing.

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"
#include "TexelforgeKit/Sheets/SheetContent.h"

#include "RADIdu/Model/TextureDirectory.h"
#include "RADIdu/Model/UUID.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace texelforgekit {

class ContactSheetHTML {
public:
    // Of the options only tileSize, tileBackgrounds and gamma count; `numbers` gives each texture's
    // number in its file name; `appIcon` is the PNG of the page's icon.
    ContactSheetHTML(SheetContent content, ContactSheetOptions options, QDateTime date,
                     std::optional<QByteArray> appIcon,
                     std::unordered_map<radidu::UUID, std::int64_t> numbers);

    const SheetContent& content() const { return content_; }

    // The whole page.
    QString html() const;
    // "0007-blue.png": the number (0 when it has none) in at least four digits, then "-" and the ASCII
    // letters, digits, "_" and "-" of the name when there are any.
    QString fileName(const radidu::TextureDirectory::Entry& entry) const;
    // PNG of the header icon, 112 × 112 pixels; none without icon textures or when it can't be made.
    std::optional<QByteArray> headerIcon() const;

    // "&", "<", ">", the double quote and the apostrophe as entities, the ampersand first.
    static QString escaped(const QString& text);
    // The style sheet for a tile size and whether tiles have backgrounds.
    static QString styleSheet(ContactSheetOptions::TileSize tileSize, bool tileBackgrounds);
    static QString script();

private:
    QString tile(const radidu::TextureDirectory::Entry& entry, bool seeThrough) const;
    QString claimWithLink() const;

    SheetContent content_;
    ContactSheetOptions options_;
    QDateTime date_;
    std::optional<QByteArray> appIcon_;
    std::unordered_map<radidu::UUID, std::int64_t> numbers_;
};

} // namespace texelforgekit
