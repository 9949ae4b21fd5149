/*
 * Draws the pages of a paginated contact sheet. The constructor builds a SheetPages pagination
 * from the paper size, the per-section entry counts and the tile-size metrics. It also builds a
 * TileRenderer over the content's profile at the options' effective gamma. draw takes one page of
 * that pagination and paints, in order, the background, the header or running header, the titles,
 * the tiles and the footer. Each title and item is looked up again in the content by section and
 * index, and those the content lacks are skipped. The footer, running header and title texts are
 * built from translatable strings here.
 */
#include "TexelforgeKit/Sheets/SheetPageRenderer.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Sheets/SheetRenderer.h"
#include "TexelforgeKit/Text/DateText.h"
#include "TexelforgeKit/Text/Typesetter.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace texelforgekit {

using radidu::TextureDirectory;
using Alignment = Typesetter::Alignment;

namespace {

// One count per section, empty sections included, so the section indices SheetPages records are
// the indices of content.sections().
std::vector<std::int64_t> sectionCounts(const SheetContent& content) {
    std::vector<std::int64_t> counts;
    for (const auto& section : content.sections())
        counts.push_back(static_cast<std::int64_t>(section.entries.size()));
    return counts;
}

} // namespace

// layout_ and tiles_ read content_ and options_ rather than the parameters, because content has
// already been moved from. This works only because those two members are declared, and so
// initialised, before layout_ and tiles_.
SheetPageRenderer::SheetPageRenderer(SheetContent content, ContactSheetOptions options, QDateTime date)
    : content_(std::move(content)), options_(options),
      layout_(ContactSheetOptions::paperSize(options_.paper), sectionCounts(content_),
              ContactSheetOptions::metrics(options_.tileSize), options_.headerAndFooter),
      tiles_(TextureRendering(content_.profilePointer(), options_.effectiveGamma(), std::nullopt,
                              content_.fileName()),
             TileStyle::contactSheet(options_)),
      date_(std::move(date)) {}

std::int64_t SheetPageRenderer::pageCount() const {
    // SheetPages always closes at least one page, so this is never 0.
    return static_cast<std::int64_t>(layout_.pages().size());
}

QSizeF SheetPageRenderer::pageSize() const {
    return layout_.size();
}

QUrl SheetPageRenderer::website() {
    return QUrl(QStringLiteral("https://texelforge.org/"));
}

QString SheetPageRenderer::websiteHost() {
    // The bare host is used both as the link's text and to find the claim's last part in
    // drawFooter.
    return website().host(QUrl::FullyEncoded);
}

QString SheetPageRenderer::claim() {
    //: Contact sheet footer, right; the placeholder is the website's address, which is drawn as a link
    return QCoreApplication::translate("SheetPageRenderer", "Contact sheet made with Texelforge \u00B7 %1")
        .arg(websiteHost());
}

QString SheetPageRenderer::runningHeader(const QString& fileName) {
    //: Contact sheet: the line at the top of pages after the first
    return QCoreApplication::translate("SheetPageRenderer", "%1 \u00B7 contact sheet").arg(fileName);
}

QString SheetPageRenderer::runningHeader() const {
    return runningHeader(QString::fromStdString(content_.fileName()));
}

// page is 0-based and printed plus one, so page 2 of 5 reads "Page 3 of 5".
QString SheetPageRenderer::footerText(std::int64_t page) const {
    //: Contact sheet footer: file name, export date, page number and count
    return QCoreApplication::translate("SheetPageRenderer", "%1 \u00B7 %2 \u00B7 Page %3 of %4")
        .arg(QString::fromStdString(content_.fileName()), DateText::longDate(date_),
             QString::number(page + 1), QString::number(pageCount()));
}

// Right-aligned in the footer and exactly as wide as the host in the footer font. drawFooter draws
// the rest of the claim into the space to its left.
QRectF SheetPageRenderer::linkFrame() const {
    const QRectF footer = layout_.footer();
    const qreal width = SheetRenderer::textWidth(websiteHost(), tiles_.style().footerFont);
    return {footer.right() - width, footer.top(), width, footer.height()};
}

std::optional<std::pair<QString, std::int64_t>>
SheetPageRenderer::titleParts(const SheetPages::Title& title) const {
    const auto& sections = content_.sections();
    // A title naming a section the content lacks yields no parts; draw then skips it, and
    // sectionTitle returns an empty string.
    if (title.section < 0 || static_cast<std::size_t>(title.section) >= sections.size()) return std::nullopt;
    const auto& section = sections[static_cast<std::size_t>(title.section)];
    QString text = section.category.title();
    if (title.continued)
        //: Contact sheet: a section's title on the page it goes on to
        text = QCoreApplication::translate("SheetPageRenderer", "%1 (continued)").arg(text);
    // The count is the whole section's entry count, not the number on this page, so a continued
    // title shows the same figure as the first one.
    return std::pair(text, static_cast<std::int64_t>(section.entries.size()));
}

QString SheetPageRenderer::sectionTitle(const SheetPages::Title& title) const {
    const auto parts = titleParts(title);
    return parts ? TileRenderer::sectionTitleText(parts->first, parts->second) : QString();
}

void SheetPageRenderer::draw(std::int64_t index, std::optional<qreal> scale, bool keepsMipPixels,
                             QPainter& painter) const {
    // An out-of-range index paints nothing, not even the page colour.
    if (index < 0 || index >= pageCount()) return;
    const SheetPages::Page& page = layout_.pages()[static_cast<std::size_t>(index)];
    const TileStyle& style = tiles_.style();

    // The page colour goes first because everything after paints over it.
    painter.fillRect(QRectF(QPointF(0, 0), pageSize()), style.page);
    if (page.header)
        SheetRenderer::drawHeader(content_, *page.header, tiles_, scale.value_or(4), std::nullopt, painter);
    if (page.runningHeader) {
        const QRectF& r = *page.runningHeader;
        tiles_.drawText(runningHeader(), style.footerFont, style.secondary, r, Alignment::left, painter);
        // A half-point separator centred on the running header's bottom edge.
        painter.fillRect(QRectF(r.left(), r.bottom() - 0.25, r.width(), 0.5), style.separator);
    }

    const auto& sections = content_.sections();
    for (const auto& title : page.titles) {
        if (const auto text = titleParts(title))
            tiles_.drawSectionTitle(text->first, text->second, title.frame, painter);
    }
    for (const auto& item : page.items) {
        // Both indices are checked, so a pagination out of step with the content skips items
        // instead of reading past the end.
        if (item.section < 0 || static_cast<std::size_t>(item.section) >= sections.size()) continue;
        const auto& entries = sections[static_cast<std::size_t>(item.section)].entries;
        if (item.index < 0 || static_cast<std::size_t>(item.index) >= entries.size()) continue;
        // exact is the inverse of keepsMipPixels.
        drawTile(entries[static_cast<std::size_t>(item.index)], item.frame, scale, !keepsMipPixels, painter);
    }
    // The footer is drawn on every page; drawFooter decides which of its parts depend on the
    // options.
    drawFooter(index, page.footer, painter);
}

void SheetPageRenderer::drawTile(const TextureDirectory::Entry& entry, const QRectF& rect,
                                 std::optional<qreal> scale, bool exact, QPainter& painter) const {
    // An entry without a texture size gets no tile at all, not even its frame.
    if (!entry.facts.textureSize) return;
    const TextureRendering& rendering = tiles_.rendering();
    const radidu::SurfaceKind kind = rendering.profile().classify(entry.facts);
    const radidu::Lump lump = entry.decode();
    std::optional<QImage> image;
    // When the lump is no mip texture, image stays empty, but the tile is still drawn with its
    // name and size.
    if (const radidu::MipTexture* texture = lump.mipTexture()) {
        if (scale) {
            // With a scale, tileImage renders for the tile's width at that many device pixels per
            // point.
            image = tiles_.tileImage(*texture, kind, rect.width(), *scale, exact);
        } else {
            const radidu::Palette palette = rendering.palette(*texture, kind);
            // Without a scale, level 0 is converted at full resolution. It uses the rendering's
            // alpha when there is one, and otherwise the kind's transparent indices.
            const radidu::IndexedImage& level = texture->mips.front();
            const auto alpha = rendering.alpha(*texture, kind);
            image = ImageBridge::qImage(alpha ? palette.rgba(level, *alpha)
                                              : palette.rgba(level, rendering.transparentIndices(kind)));
        }
    }
    const radidu::TextureSize size = *entry.facts.textureSize;
    const bool seeThrough =
        TextureCategory::of(entry.facts, content_.profile()) == TextureCategory::transparent;
    // Not localised, as on the continuous sheet.
    const QString sizeText =
        QString::number(size.width) + QStringLiteral(" \u00D7 ") + QString::number(size.height);
    // The continuous sheet passes content_.isFlagged(id) here; pages always pass false.
    tiles_.drawTile(image, size.width, size.height, seeThrough, QString::fromStdString(entry.name()),
                    sizeText, false, rect, painter);
}

void SheetPageRenderer::drawFooter(std::int64_t page, const QRectF& footer, QPainter& painter) const {
    const TileStyle& style = tiles_.style();
    if (options_.headerAndFooter) {
        // A half-point separator whose centre lies 5 points above the footer, drawn only with
        // headers and footers on.
        painter.fillRect(QRectF(footer.left(), footer.top() - 5.25, footer.width(), 0.5), style.separator);
        tiles_.drawText(footerText(page), style.footerFont, style.secondary, footer, Alignment::left,
                        painter);
    }

    const QRectF link = linkFrame();
    const QString host = websiteHost();
    // The link is drawn on every page, whatever headerAndFooter says.
    Typesetter::drawLink(painter, host, style.footerFont, style.link, link, Alignment::right,
                         website().toString(QUrl::FullyEncoded));
    const QString text = claim();
    // When the translated claim ends with the host, only the text before the host is drawn,
    // right-aligned up to the link's left edge, so that text and link read as one line. A
    // translation that puts the host elsewhere is drawn whole, right-aligned in the footer.
    if (text.endsWith(host)) {
        const QRectF before(footer.left(), footer.top(), link.left() - footer.left(), footer.height());
        tiles_.drawText(text.left(text.size() - host.size()), style.footerFont, style.secondary, before,
                        Alignment::right, painter);
    } else {
        tiles_.drawText(text, style.footerFont, style.secondary, footer, Alignment::right, painter);
    }
}

} // namespace texelforgekit
