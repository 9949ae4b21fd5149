/*
 * Draws the continuous sheet for a scrolling view. SheetLayout supplies the geometry, and draw
 * paints only the header, sections and items that meet the requested rectangle. Tile images come
 * from a bounded cache. drawTile fills it at once, or, when loading in the background, records the
 * entries it lacks. A caller then collects those with takeMissing, runs imageJob closures and
 * hands the results back through store. Ids that failed to render are remembered and not tried
 * again. positions_, sorted by a hash of each entry id, lets frame find an entry's rectangle by
 * binary search. drawHeader and textWidth are static and are also used by the paged renderer.
 */
#include "TexelforgeKit/Sheets/SheetRenderer.h"

#include "TexelforgeKit/Text/LumpDescription.h"
#include "TexelforgeKit/Text/SystemFont.h"
#include "TexelforgeKit/Text/Typesetter.h"
#include "TexelforgeKit/Thumbnails/ThumbnailRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace texelforgekit {

using radidu::TextureDirectory;
using radidu::UUID;
using Alignment = Typesetter::Alignment;

namespace {

// What an image job does, also when a tile is drawn at once.
std::optional<QImage> renderImage(const TileRenderer& tiles, const TextureDirectory::Entry& entry, qreal side,
                                  qreal scale) {
    // A lump that is no mip texture gives nullopt, which store records as unrenderable.
    const radidu::Lump lump = entry.decode();
    const radidu::MipTexture* texture = lump.mipTexture();
    if (!texture) return std::nullopt;
    const radidu::SurfaceKind kind = tiles.rendering().profile().classify(entry.facts);
    return tiles.tileImage(*texture, kind, side, scale, true);
}

} // namespace

SheetRenderer::SheetRenderer(SheetContent content, TileStyle style, qreal width, SheetLayout::Metrics metrics)
    : content_(std::move(content)), layout_(layout(content_, width, metrics)),
      tiles_(TextureRendering(content_.profilePointer(), 1.0, std::nullopt, content_.fileName()),
             std::move(style)) {
    const auto& sections = content_.sections();
    std::size_t count = 0;
    for (const auto& section : sections)
        count += section.entries.size();
    positions_.reserve(count);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto& entries = sections[i].entries;
        for (std::size_t j = 0; j < entries.size(); ++j)
            positions_.push_back({std::hash<UUID>{}(entries[j].id()), i, static_cast<std::int64_t>(j)});
    }
    // Sorted by a hash of the id, an integer: cheap to sort, and as good as the id itself, which is random.
    std::stable_sort(positions_.begin(), positions_.end(),
                     [](const Position& a, const Position& b) { return a.key < b.key; });
}

SheetLayout SheetRenderer::layout(const SheetContent& content, qreal width,
                                  const SheetLayout::Metrics& metrics) {
    std::vector<std::pair<TextureCategory, std::int64_t>> sections;
    for (const auto& section : content.sections())
        sections.emplace_back(section.category, static_cast<std::int64_t>(section.entries.size()));
    return SheetLayout(width, sections, metrics);
}

void SheetRenderer::relayout(qreal width) {
    // Exact equality: the same width keeps the current layout and every frame derived from it.
    if (width == layout_.width()) return;
    layout_ = layout(content_, width, layout_.metrics());
}

QRectF SheetRenderer::frame(const UUID& id) const {
    const std::size_t key = std::hash<UUID>{}(id);
    // Only the probe's key is compared, so its section and index are placeholders. The comparison
    // matches the one the constructor sorted with.
    const auto [first, end] = std::equal_range(positions_.begin(), positions_.end(), Position{key, 0, 0},
                                               [](const Position& a, const Position& b) { return a.key < b.key; });
    // Where an id repeats, its last place counts.
    for (auto at = end; at != first;) {
        const Position& found = *--at;
        // Different ids can share a hash, so the real id is compared.
        if (content_.sections()[found.section].entries[static_cast<std::size_t>(found.index)].id() != id)
            continue;
        // Returns an empty rectangle if the layout has fewer sections than the content.
        if (found.section >= layout_.sections().size()) return {};
        return layout_.sections()[found.section].itemFrame(found.index);
    }
    return {};
}

std::vector<TextureDirectory::Entry> SheetRenderer::takeMissing() {
    std::vector<TextureDirectory::Entry> entries;
    entries.reserve(missing_.size());
    // Keyed by id, so an entry requested by many draws is handed over once; the caller owns the
    // entries, and missing_ is emptied.
    for (auto& [id, entry] : missing_)
        entries.push_back(std::move(entry));
    missing_.clear();
    return entries;
}

SheetRenderer::ImageJob SheetRenderer::imageJob(const TextureDirectory::Entry& entry) const {
    // Everything is captured by value, so the job keeps no reference to this renderer. The side is
    // the metrics' tile side, not the rectangle width drawTile would use.
    return [tiles = tiles_, side = layout_.metrics().tileSide, scale = scale_, entry] {
        return renderImage(tiles, entry, side, scale);
    };
}

void SheetRenderer::store(std::optional<QImage> image, const UUID& id) {
    if (!image) {
        // A failed render is remembered, so drawTile leaves that tile empty instead of retrying.
        unrenderable_.insert(id);
        return;
    }
    // An image already cached is kept, and its place in the eviction order does not change.
    if (images_.contains(id)) return;
    images_.emplace(id, std::move(*image));
    imageOrder_.push_back(id);
    // Eviction is first in, first out, by storage order and not by use. A negative limit counts as
    // 0, so the new image is dropped at once.
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(imageLimit_, 0));
    while (imageOrder_.size() > limit) {
        images_.erase(imageOrder_.front());
        imageOrder_.pop_front();
    }
}

std::optional<QImage> SheetRenderer::cachedImage(const UUID& id) const {
    const auto found = images_.find(id);
    if (found == images_.end()) return std::nullopt;
    return found->second;
}

QString SheetRenderer::detail(const TextureDirectory::Entry& entry) {
    const auto found = details_.find(entry.id());
    // Details are cached by id with no limit.
    if (found != details_.end()) return found->second;
    QString text = LumpDescription::detail(entry.decode(), content_.format());
    details_.emplace(entry.id(), text);
    return text;
}

void SheetRenderer::draw(const QRectF& rect, qreal scale, const std::optional<QImage>& fallbackIcon,
                         QPainter& painter) {
    const SheetLayout::Metrics& m = layout_.metrics();
    // The header band is widened by sectionSpacing above and below, so a rectangle within that
    // distance also redraws the header.
    if (rect.intersects(layout_.headerFrame().adjusted(0, -m.sectionSpacing, 0, m.sectionSpacing)))
        drawHeader(content_, layout_.headerFrame(), tiles_, scale, fallbackIcon, painter);

    const auto& sections = layout_.sections();
    // Both the layout and the content are bounded, so neither is indexed past its end.
    for (std::size_t i = 0; i < sections.size() && i < content_.sections().size(); ++i) {
        const SheetLayout::Section& section = sections[i];
        if (!rect.intersects(section.frame)) continue;
        if (rect.intersects(section.titleFrame))
            tiles_.drawSectionTitle(section.category.title(), section.count, section.titleFrame, painter);
        const auto& entries = content_.sections()[i].entries;
        // Only the lines meeting the rectangle are visited, and k is also capped by the entry
        // count.
        const auto [first, end] = section.items(rect);
        for (std::int64_t k = first; k < end && k < static_cast<std::int64_t>(entries.size()); ++k) {
            const auto& entry = entries[static_cast<std::size_t>(k)];
            const QRectF item = section.itemFrame(k);
            if (section.style() == SheetLayout::Style::rows)
                tiles_.drawRow(QString::fromStdString(entry.name()), detail(entry), item, painter);
            else
                drawTile(entry, item, scale, painter);
        }
    }
}

void SheetRenderer::drawTile(const TextureDirectory::Entry& entry, const QRectF& rect, qreal scale,
                             QPainter& painter) {
    if (!entry.facts.textureSize) return;
    const UUID& id = entry.id();
    std::optional<QImage> image;
    // Order of choice: the cached image, then the known failure with an empty tile, then a
    // background request with the tile drawn empty for now, and last a render at once at the
    // tile's drawn width.
    if (const auto cached = images_.find(id); cached != images_.end()) {
        image = cached->second;
    } else if (unrenderable_.contains(id)) {
        // Tried once and failed: the tile stays empty.
    } else if (loadsImagesInBackground_) {
        // insert_or_assign keeps only the latest entry recorded for an id.
        missing_.insert_or_assign(id, entry);
    } else {
        image = renderImage(tiles_, entry, rect.width(), scale);
        store(image, id);
    }
    const radidu::TextureSize size = *entry.facts.textureSize;
    const bool seeThrough =
        TextureCategory::of(entry.facts, content_.profile()) == TextureCategory::transparent;
    // Not localised: the sheet shows the same size text in every language.
    const QString sizeText =
        QString::number(size.width) + QStringLiteral(" \u00D7 ") + QString::number(size.height);
    tiles_.drawTile(image, size.width, size.height, seeThrough, QString::fromStdString(entry.name()),
                    sizeText, content_.isFlagged(id), rect, painter);
}

std::optional<QString> SheetRenderer::badgeText(const SheetContent& content) {
    const auto attention = content.attention();
    if (!attention) return std::nullopt;
    // U+FE0E asks for the text presentation of the warning sign rather than an emoji.
    return QStringLiteral("\u26A0\uFE0E ") + *attention;
}

SheetRenderer::HeaderGeometry SheetRenderer::headerGeometry(const SheetContent& content, const QRectF& rect,
                                                            const TileStyle& style) {
    HeaderGeometry g;
    const qreal side = style.headerIconSide;
    // A square icon at the rectangle's left edge, centred vertically.
    g.icon = QRectF(rect.left(), rect.center().y() - side / 2, side, side);

    qreal narrowing = 0;
    if (const auto text = badgeText(content)) {
        // The badge is 18 points wider than its text and 26 points tall, centred vertically at the
        // right. The text lines lose its width plus a 16-point gap.
        const qreal width = textWidth(*text, style.markFont) + 18;
        g.badge = QRectF(rect.right() - width, rect.center().y() - 13, width, 26);
        narrowing = width + 16;
    }

    const qreal x = g.icon.right() + style.headerIconGap;
    const qreal width = std::max(rect.right() - x - narrowing, qreal(1));
    // At most three lines, or fewer when the style gives fewer heights; the stacked block is
    // centred vertically.
    const std::size_t count = std::min(std::size_t(3), style.headerLineHeights.size());
    const auto heights = style.headerLineHeights.begin();
    const qreal block = std::accumulate(heights, heights + static_cast<std::ptrdiff_t>(count), qreal(0));
    qreal top = rect.center().y() - block / 2;
    for (std::size_t i = 0; i < count; ++i) {
        g.lines.emplace_back(x, top, width, style.headerLineHeights[i]);
        top += style.headerLineHeights[i];
    }
    return g;
}

void SheetRenderer::drawHeader(const SheetContent& content, const QRectF& rect, const TileRenderer& tiles,
                               qreal scale, const std::optional<QImage>& fallbackIcon, QPainter& painter) {
    const TileStyle& style = tiles.style();
    const HeaderGeometry g = headerGeometry(content, rect, style);
    if (!content.iconTextures().empty()) {
        painter.save();
        // The corner radius scales with the icon, 10 per 52 points, so a 52-point icon gets a
        // radius of 10.
        const qreal radius = g.icon.width() * 10 / 52;
        QPainterPath clip;
        clip.addRoundedRect(g.icon, radius, radius);
        // The clip and the translation sit between save and restore, so neither leaks into later
        // drawing.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.translate(g.icon.topLeft());
        ThumbnailRenderer(tiles.rendering()).draw(content.iconTextures(), g.icon.size(), scale, painter);
        painter.restore();
    } else if (fallbackIcon && !fallbackIcon->isNull()) {
        TileRenderer::drawImage(*fallbackIcon, g.icon, painter, true);
    }

    if (g.badge) {
        QColor fill = style.warning;
        // The badge background is the warning colour at 14 % opacity, while its text uses the full
        // colour.
        fill.setAlphaF(0.14f);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        path.addRoundedRect(*g.badge, 8, 8);
        painter.fillPath(path, fill);
        painter.restore();
        tiles.drawText(badgeText(content).value_or(QString()), style.markFont, style.warning, *g.badge,
                       Alignment::center, painter);
    }

    const QString texts[] = {QString::fromStdString(content.fileName()), content.subtitle(),
                             content.categoryCounts()};
    const QFont* fonts[] = {&style.headerTitleFont, &style.headerFont, &style.countsFont};
    const QColor* colors[] = {&style.name, &style.secondary, &style.secondary};
    // g.lines never has more than three entries, so the three parallel arrays stay in range.
    for (std::size_t i = 0; i < g.lines.size(); ++i)
        tiles.drawText(texts[i], *fonts[i], *colors[i], g.lines[i], Alignment::left, painter);

    // A half-point separator along the inside of the band's bottom edge.
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 0.5, rect.width(), 0.5), style.separator);
}

void SheetRenderer::drawMessage(const QString& title, const QString& message, const TileStyle& style,
                                const QRectF& rect, QPainter& painter) {
    // 40 points narrower than the rectangle, at most 520 and at least 1.
    const qreal width = std::max(std::min(rect.width() - 40, qreal(520)), qreal(1));
    const qreal x = rect.center().x() - width / 2;
    const qreal middle = rect.center().y();
    Typesetter::drawLine(painter, QStringLiteral("\u26A0\uFE0E"), SystemFont::regular(40), style.secondary,
                         QRectF(x, middle - 70, width, 48), Alignment::center);
    Typesetter::drawLine(painter, title, style.headerTitleFont, style.name, QRectF(x, middle - 16, width, 24),
                         Alignment::center);
    const QRectF box(x, middle + 14, width, 60);
    painter.save();
    // Clipped so a long message stays within the 60-point box.
    painter.setClipRect(box, Qt::IntersectClip);
    Typesetter::drawParagraph(painter, message, style.headerFont, style.secondary, box, Alignment::center);
    painter.restore();
}

qreal SheetRenderer::textWidth(const QString& text, const QFont& font) {
    return Typesetter::lineWidth(text, font);
}

} // namespace texelforgekit
