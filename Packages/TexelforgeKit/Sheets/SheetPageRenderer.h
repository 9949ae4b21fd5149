#pragma once
// Draws the pages of a contact sheet, top-down in points with the origin at a page's top left: the page
// colour, the header band on the first page, the running header on later ones, section titles, tiles, and
// the footer with file name, date and page number and, on every page, the claim line whose last part is
// the website's host, linked where the device is a PDF. Fixed at construction and holding no caches, so
// one renderer may draw on several threads at once. Throws nothing.

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"
#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Sheets/SheetPages.h"
#include "TexelforgeKit/Tiles/TileRenderer.h"

#include "RADIdu/Model/TextureDirectory.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <utility>

class QPainter;

namespace texelforgekit {

class SheetPageRenderer {
public:
    // The pages of the content for the options, with the date the footer prints (the time of export).
    SheetPageRenderer(SheetContent content, ContactSheetOptions options, QDateTime date);

    const SheetContent& content() const { return content_; }
    const ContactSheetOptions& options() const { return options_; }
    const SheetPages& layout() const { return layout_; }
    // The content's game at the options' effective gamma, the contact-sheet style of the options.
    const TileRenderer& tiles() const { return tiles_; }
    const QDateTime& date() const { return date_; }

    // At least 1.
    std::int64_t pageCount() const;
    // The paper's size in points.
    QSizeF pageSize() const;

    // Draws page `page` (0 ≤ page < pageCount). With a scale, tiles are rendered for that many device pixels
    // per point (and scaled down to the tile's exact pixels unless keepsMipPixels); without one, every
    // texture is drawn from its full level 0.
    void draw(std::int64_t page, std::optional<qreal> scale, bool keepsMipPixels, QPainter& painter) const;

    // "walls.wad · contact sheet".
    QString runningHeader() const;
    static QString runningHeader(const QString& fileName);
    // "walls.wad · May 5, 2025 · Page 3 of 5".
    QString footerText(std::int64_t page) const;
    // A title's text and its whole section's count: "Solid  24", "Solid (continued)  24".
    QString sectionTitle(const SheetPages::Title& title) const;
    // Where the website's host sits in the footer, the same on every page.
    QRectF linkFrame() const;

    // The product's website, and its host as the sheets show it.
    static QUrl website();
    static QString websiteHost();
    // "Contact sheet made with Texelforge · " and the website's host.
    static QString claim();

private:
    std::optional<std::pair<QString, std::int64_t>> titleParts(const SheetPages::Title& title) const;
    void drawTile(const radidu::TextureDirectory::Entry& entry, const QRectF& rect,
                  std::optional<qreal> scale, bool exact, QPainter& painter) const;
    void drawFooter(std::int64_t page, const QRectF& footer, QPainter& painter) const;

    SheetContent content_;
    ContactSheetOptions options_;
    SheetPages layout_;
    TileRenderer tiles_;
    QDateTime date_;
};

} // namespace texelforgekit
