#pragma once
// Draws the continuous texture sheet of a SheetContent, top-down in points: the header (icon, file name,
// subtitle, category counts, attention badge), then each section's title and its tiles or text rows, where
// a SheetLayout puts them. Tile images are kept in a bounded cache (oldest stored dropped first); with
// background loading on, drawing never renders a texture but notes the tiles without an image, and
// hands out self-contained jobs that render them on any thread. A renderer is used from one thread; its
// jobs may run anywhere and report back through store() on the renderer's thread. Throws nothing.

#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Sheets/SheetLayout.h"
#include "TexelforgeKit/Tiles/TileRenderer.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include "RADIdu/Model/TextureDirectory.h"
#include "RADIdu/Model/UUID.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QPainter;

namespace texelforgekit {

class SheetRenderer {
public:
    // Renders one tile image, or none; holds copies of all it needs.
    using ImageJob = std::function<std::optional<QImage>()>;

    static constexpr std::int64_t defaultImageLimit = 600;

    // The rendering is the content's game at gamma 1, decal WAD by the content's file name.
    SheetRenderer(SheetContent content, TileStyle style, qreal width, SheetLayout::Metrics metrics = {});

    const SheetContent& content() const { return content_; }
    const SheetLayout& layout() const { return layout_; }
    const TileRenderer& tiles() const { return tiles_; }
    // A new style (appearance) takes effect with the next draw; cached images stay.
    void setTiles(TileRenderer tiles) { tiles_ = std::move(tiles); }
    bool loadsImagesInBackground() const { return loadsImagesInBackground_; }
    void setLoadsImagesInBackground(bool on) { loadsImagesInBackground_ = on; }
    // Device pixels per point of the images jobs render; 2 at first.
    qreal scale() const { return scale_; }
    void setScale(qreal scale) { scale_ = scale; }
    std::int64_t imageLimit() const { return imageLimit_; }
    void setImageLimit(std::int64_t limit) { imageLimit_ = limit; }

    // Everything that meets the rectangle (sheet coordinates); `scale` is the device scale of images made
    // while drawing; the fallback icon stands in when the content has no icon textures.
    void draw(const QRectF& rect, qreal scale, const std::optional<QImage>& fallbackIcon, QPainter& painter);
    // The tile or row of a lump in the current layout; empty when it is not on the sheet.
    QRectF frame(const radidu::UUID& id) const;
    // The entries drawn without an image since the last call, in no particular order.
    std::vector<radidu::TextureDirectory::Entry> takeMissing();
    // Renders the entry's tile image at the layout's tile side and the current scale, scaled down to the
    // exact pixels; none for a lump that is no texture.
    ImageJob imageJob(const radidu::TextureDirectory::Entry& entry) const;
    // A job's result: none marks the lump as never to be tried again; an image for a lump that has one is
    // ignored.
    void store(std::optional<QImage> image, const radidu::UUID& id);
    // The cached image of a lump, if any.
    std::optional<QImage> cachedImage(const radidu::UUID& id) const;
    // A new layout for another width; caches stay.
    void relayout(qreal width);

    // Where the header's parts go in a header rectangle.
    struct HeaderGeometry {
        QRectF icon;                 // the icon square at the left, centred vertically
        std::optional<QRectF> badge; // at the right, only when textures need attention
        std::vector<QRectF> lines;   // file name, subtitle, category counts: those the style gives a height

        bool operator==(const HeaderGeometry&) const = default;
    };
    static HeaderGeometry headerGeometry(const SheetContent& content, const QRectF& rect,
                                         const TileStyle& style);
    // "⚠︎ " and the attention text; none when nothing needs attention.
    static std::optional<QString> badgeText(const SheetContent& content);

    // The header band of a content: icon square, text block and badge, separator at the bottom.
    static void drawHeader(const SheetContent& content, const QRectF& rect, const TileRenderer& tiles,
                           qreal scale, const std::optional<QImage>& fallbackIcon, QPainter& painter);
    // A centred notice: warning symbol, title and a wrapped message of at most 60 points.
    static void drawMessage(const QString& title, const QString& message, const TileStyle& style,
                            const QRectF& rect, QPainter& painter);
    static qreal textWidth(const QString& text, const QFont& font);
    // The layout of the content's sections for a width.
    static SheetLayout layout(const SheetContent& content, qreal width, const SheetLayout::Metrics& metrics);

private:
    struct Position {
        std::size_t key = 0; // the id's hash
        std::size_t section = 0;
        std::int64_t index = 0;
    };

    void drawTile(const radidu::TextureDirectory::Entry& entry, const QRectF& rect, qreal scale,
                  QPainter& painter);
    QString detail(const radidu::TextureDirectory::Entry& entry);

    SheetContent content_;
    SheetLayout layout_;
    TileRenderer tiles_;
    bool loadsImagesInBackground_ = false;
    qreal scale_ = 2;
    std::unordered_map<radidu::UUID, QImage> images_;
    std::deque<radidu::UUID> imageOrder_;
    std::unordered_map<radidu::UUID, radidu::TextureDirectory::Entry> missing_;
    std::unordered_set<radidu::UUID> unrenderable_;
    std::unordered_map<radidu::UUID, QString> details_;
    // In key order, for a binary search: a map of a million lumps would cost far more to build.
    std::vector<Position> positions_;
    std::int64_t imageLimit_ = defaultImageLimit;
};

} // namespace texelforgekit
