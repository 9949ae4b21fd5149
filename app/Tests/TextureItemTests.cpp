/*
 * Checks the texture tile from several sides: the issue badge chosen from a list of findings, the
 * geometry of a tile's layout, the pixels the painter draws in light and dark palettes, and the
 * tooltips and accessible text that a delegate gives inside a QListView. The helpers at the top
 * build a wide two-colour thumbnail and paint a single tile into a 2× image, so tests can read
 * colours at point coordinates. GridFixture puts contents into a QStandardItemModel under the
 * roles the delegate reads. The last two tests pair beginThumbnailTask with finishThumbnailTask by
 * token, id and number, so that a late picture lands only in a tile that still waits for it.
 */
#include "Browser/ThumbnailCache.h"
#include "Grid/IssueSymbol.h"
#include "Grid/TextureItem.h"
#include "Grid/TextureItemContent.h"
#include "Grid/TextureItemDelegate.h"
#include "Grid/TextureItemLayout.h"
#include "Grid/TextureItemPainter.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "Style/SystemSymbol.h"
#include "Style/Theme.h"
#include "TestSupport.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace texelforge;
using test::darkPalette;
using test::lightPalette;
using radidu::Issue;

namespace {

// Three findings that several tests share. The badge test expects this set to give the error
// symbol and a description of three lines.
const std::vector<Issue> errorAndTwoWarnings = {
    Issue(Issue::Kind::duplicateName("WALL")),
    Issue(Issue::Kind::sizeNotMultiple(250, 64, 16)),
    Issue(Issue::Kind::animationFrameLimit(10, "+0wall")),
};

// Builds the text a badge is expected to carry: each issue's message from LumpDescription, one per
// line, in the order of the issues. Three issues therefore give two newline characters.
QString lines(const std::vector<Issue>& issues) {
    QStringList result;
    for (const auto& issue : issues)
        result << texelforgekit::LumpDescription::message(issue);
    return result.join('\n');
}

// A 256 × 64 texture with an error, shown from a 64 × 16 level: its left half one colour, its right half
// another, so that smoothing would blend them at the seam.
TextureItemContent wideContent() {
    TextureItemContent content;
    content.name = QStringLiteral("wall");
    content.detail = QStringLiteral("256 × 64");
    content.accessibilityLabel = QStringLiteral("wall, 256 by 64 pixels");
    content.textureSize = QSize(256, 64);
    // The symbol is computed from the shared findings, so the painted badge is the error one.
    content.issue = IssueSymbol::from(errorAndTwoWarnings);
    return content;
}

// The two colours differ widely on every channel, so a smoothed seam pixel would match neither of
// them within the tests' tolerance.
const QColor leftColour(200, 60, 20), rightColour(20, 160, 60);

QImage wideThumbnail() {
    // The image is a quarter of the 256 × 64 texture in each direction. Column 32 is the seam, so
    // in the 96-point-wide picture that starts at x 10 the seam falls at 10 + 48 = 58 points.
    QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < 32 ? leftColour : rightColour);
    return image;
}

// One 96-point tile drawn over the view's background at 2 device pixels per point.
QImage paintedTile(const TextureItemContent& content, const QImage& thumbnail, bool selected,
                   const QPalette& palette) {
    // tileSize(96) gives 116 × 156, the size the grid test also expects for one cell.
    const QSizeF size = TextureItemLayout::tileSize(96);
    // The image has twice the pixels in each direction and a device pixel ratio of 2. Painter
    // coordinates therefore stay in points, and each point covers 2 × 2 pixels.
    QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // The image is filled with Base, so an unselected surround reads as Base and a tint can be
    // compared with blend(base, accent, ...).
    image.fill(palette.color(QPalette::Base));
    QPainter painter(&image);
    TextureItemPainter::paint(painter, QRectF(QPointF(), size), content, thumbnail, selected, palette);
    return image;
}

// The colour at a point, in points.
QColor at(const QImage& image, qreal x, qreal y) {
    // Truncation picks the pixel that covers the point. For example, 57.75 maps to pixel 115 and
    // 58.25 to pixel 116, which are the pixels on either side of the seam at 116.
    return image.pixelColor(QPoint(static_cast<int>(x * 2), static_cast<int>(y * 2)));
}

// Only red, green and blue are compared, so alpha is ignored. The actual colour's name is printed
// when a check fails.
void expectNear(const QColor& actual, const QColor& expected, int tolerance = 3) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << actual.name().toStdString();
}

// Mixes each channel linearly and rounds the result: amount 0 gives under and 1 gives over. For
// example, red 255 under red 0 at 0.14 gives 255 − 35.7 = 219.3, which rounds to 219.
QColor blend(const QColor& under, const QColor& over, double amount) {
    const auto channel = [amount](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * amount));
    };
    return QColor(channel(under.red(), over.red()), channel(under.green(), over.green()),
                  channel(under.blue(), over.blue()));
}

} // namespace

// The badge takes the gravest finding: an error gives the octagon, a warning the triangle, and
// information alone or nothing gives no symbol. The description still lists every finding, the
// notes included.
TEST(TextureItemTests, TheBadgeShowsTheGravestFindingAndTellsThemAll) {
    struct Case {
        const char* name;
        std::vector<Issue> issues;
        std::optional<IssueSymbol> symbol;
    };
    const std::vector<Issue> warnings = {Issue(Issue::Kind::fullbrightPixels(3)),
                                         Issue(Issue::Kind::duplicateName("WALL"))};
    const std::vector<Case> cases = {
        {"an error and two warnings", errorAndTwoWarnings,
         IssueSymbol{"xmark.octagon.fill", Theme::error(), lines(errorAndTwoWarnings)}},
        // Information notes are told, but do not make a badge by themselves.
        {"a note and a warning", warnings,
         IssueSymbol{"exclamationmark.triangle.fill", Theme::warning(), lines(warnings)}},
        {"information only", {Issue(Issue::Kind::fullbrightPixels(3))}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto symbol = IssueSymbol::from(c.issues);
        EXPECT_EQ(symbol, c.symbol);
        // Each symbol name must exist in SystemSymbol, so a name with no glyph fails here and is
        // not drawn blank.
        if (symbol) {
            EXPECT_TRUE(SystemSymbol::exists(symbol->symbolName));
        }
    }
    // Three findings joined by newlines contain exactly two newline characters.
    EXPECT_EQ(IssueSymbol::from(errorAndTwoWarnings)->description.count('\n'), 2);
}

TEST(TextureItemTests, TheBadgeSitsOnTheCornerOfThePictureAsDrawn) {
    struct Case {
        const char* name;
        std::optional<QSize> textureSize;
        QRectF picture;
    };
    const std::vector<Case> cases = {
        {"a wide texture", QSize(256, 64), QRectF(10, 46, 96, 24)},
        {"a tall texture", QSize(16, 64), QRectF(46, 10, 24, 96)},
        {"a square texture", QSize(32, 32), QRectF(10, 10, 96, 96)},
        // Not a texture: the whole square.
        {"no size", std::nullopt, QRectF(10, 10, 96, 96)},
        {"an empty size", QSize(0, 64), QRectF(10, 10, 96, 96)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tile is 116 points wide. A wide 256 × 64 texture is fitted into the 96-point square
        // as 96 × 24 and centred: 10 + (96 − 24) / 2 = 46. A tall texture is fitted the same way
        // along the other axis.
        const auto layout = TextureItemLayout::make(116, c.textureSize, 30);
        EXPECT_EQ(layout.picture, c.picture);
        // 13.5 points inside the picture's top-right corner and 4.5 outside it.
        EXPECT_EQ(layout.badge.size(), QSizeF(18, 18));
        // For the wide case picture.right() is 106 and picture.top() is 46, so the badge spans
        // 92.5 to 110.5 across and 41.5 to 59.5 down.
        EXPECT_DOUBLE_EQ(layout.badge.right(), c.picture.right() + 4.5);
        EXPECT_DOUBLE_EQ(layout.badge.top(), c.picture.top() - 4.5);
    }
    const auto layout = TextureItemLayout::make(116, std::nullopt, 30);
    // The selection is inset 5 points and the thumbnail 10 points. The symbol is 60 % of 96 =
    // 57.6, centred: 10 + (96 − 57.6) / 2 = 29.2.
    EXPECT_EQ(layout.selection, QRectF(5, 5, 106, 106));
    EXPECT_EQ(layout.thumbnail, QRectF(10, 10, 96, 96));
    EXPECT_EQ(layout.symbol, QRectF(29.2, 29.2, 57.6, 57.6));
    // The plate for a name width of 30 is centred on the tile: 37 + 42 / 2 = 58, half of 116. The
    // name sits 1 point inside the plate, top and bottom.
    EXPECT_EQ(layout.namePlate, QRectF(37, 113, 42, 18));
    EXPECT_EQ(layout.name, QRectF(37, 114, 42, 16));
    EXPECT_EQ(layout.detail, QRectF(2, 132, 112, 15));
    // A long name's plate stops 2 points short of either side.
    EXPECT_EQ(TextureItemLayout::make(116, std::nullopt, 500).namePlate, QRectF(2, 113, 112, 18));
    // The tile is 20 points wider and 60 points taller than its thumbnail, as 96 gives 116 × 156.
    EXPECT_EQ(TextureItemLayout::tileSize(128), QSizeF(148, 188));
}

TEST(TextureItemTests, ATilePaintsItsSharpPictureSelectionPlateAndBadge) {
    const auto content = wideContent();
    // The points read from the painted tile come from this layout, so the test and the painter
    // must agree on a 116-point tile for this content.
    const auto layout = TextureItemPainter::layout(116, content);
    for (const auto& [appearance, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(appearance);
        const QColor base = palette.color(QPalette::Base), accent = palette.color(QPalette::Highlight);
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(selected ? "selected" : "not selected");
            // Each tile is painted from a fresh thumbnail in both selection states and both
            // palettes.
            const QImage tile = paintedTile(content, wideThumbnail(), selected, palette);

            // Nearest-neighbour scaling: the two halves meet without a blended column.
            const qreal middle = layout.picture.center().y();
            EXPECT_EQ(at(tile, 57.75, middle), leftColour);
            EXPECT_EQ(at(tile, 58.25, middle), rightColour);
            // 10.25 lies just inside the picture's left edge at 10, so the first column is not
            // blended with the surround either.
            EXPECT_EQ(at(tile, 10.25, middle), leftColour);

            // The surround: a 2-point frame, then a 14 % tint, only when selected.
            expectNear(at(tile, 6, 60), selected ? accent : base);
            expectNear(at(tile, 8, 60), selected ? blend(base, accent, 0.14) : base);
            expectNear(at(tile, 30, 30), selected ? blend(base, accent, 0.14) : base);
            // The name plate left of the name.
            expectNear(at(tile, layout.namePlate.left() + 2.5, layout.namePlate.center().y()),
                       selected ? accent : base);

            // The octagon above the cross, in the error colour.
            const QPointF badge = layout.badge.center();
            // 6 points above the badge's centre lies in the octagon's body, above the white cross.
            // The tolerance of 4 allows for antialiasing.
            expectNear(at(tile, badge.x(), badge.y() - 6), Theme::error(), 4);
            expectNear(at(tile, badge.x(), badge.y()), Qt::white, 4);
        }
    }
}

TEST(TextureItemTests, ScreenshotOfTilesWithAnErrorBadgeInBothAppearances) {
    const auto content = wideContent();
    // The opaque lump has no texture size and a null thumbnail, and its long name shows how the
    // plate handles a name that does not fit.
    TextureItemContent opaque;
    opaque.name = QStringLiteral("a_rather_long_palette_name");
    opaque.detail = QStringLiteral("Palette");
    opaque.isOpaque = true;
    opaque.issue = IssueSymbol::from({Issue(Issue::Kind::duplicateName("PALETTE"))});

    const QSizeF tile = TextureItemLayout::tileSize(96);
    // The sheet is four tiles by two, doubled for 2 device pixels per point. The light palette
    // fills the top row and the dark palette the bottom row.
    QImage sheet(QSize(static_cast<int>(tile.width() * 4), static_cast<int>(tile.height() * 2)) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    QPainter painter(&sheet);
    int row = 0;
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        // The row's background is filled with that palette's Base before the tiles are painted, as
        // a view would do.
        painter.fillRect(QRectF(0, row * tile.height(), tile.width() * 4, tile.height()),
                         palette.color(QPalette::Base));
        int column = 0;
        for (const bool selected : {false, true}) {
            // Across a row the columns are: the wide tile unselected, the opaque tile unselected,
            // the wide tile selected, then the opaque tile selected.
            TextureItemPainter::paint(painter,
                                      QRectF(QPointF(column++ * tile.width(), row * tile.height()), tile),
                                      content, wideThumbnail(), selected, palette);
            TextureItemPainter::paint(painter,
                                      QRectF(QPointF(column++ * tile.width(), row * tile.height()), tile),
                                      opaque, QImage(), selected, palette);
        }
        ++row;
    }
    // The painter is ended so it no longer holds the image while the sheet is saved.
    painter.end();
    EXPECT_TRUE(test::saveScreenshot(sheet, "texture-item-tiles"));
}

namespace {

// A grid of tiles over a model that answers the content's roles, as the window's grid will.
struct GridFixture {
    // The model is declared before the view, so the view is destroyed first and never outlives the
    // model it shows.
    QStandardItemModel model;
    QListView view;
    // The delegate is parented to the view, so the view deletes it.
    TextureItemDelegate* delegate = new TextureItemDelegate(&view);

    // Copies each content's values for four roles into an item, and puts the thumbnail under
    // thumbnailRole. These are the roles the delegate and the accessibility layer read.
    explicit GridFixture(const std::vector<std::pair<TextureItemContent, QImage>>& tiles) {
        for (const auto& [content, thumbnail] : tiles) {
            auto* item = new QStandardItem;
            for (const int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole),
                                   int(Qt::AccessibleDescriptionRole), int(TextureItemContent::contentRole)})
                item->setData(content.data(role), role);
            item->setData(thumbnail, TextureItemContent::thumbnailRole);
            model.appendRow(item);
        }
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setResizeMode(QListView::Adjust);
        // Uniform sizes and static movement make every cell the tile size, which the tooltip test
        // checks as 116 × 156.
        view.setUniformItemSizes(true);
        view.setSpacing(6);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(420, 200);
        view.show();
    }
};

} // namespace

TEST(TextureItemTests, TheBadgeToolTipShowsOnlyOverTheBadge) {
    const auto content = wideContent();
    GridFixture grid({{content, wideThumbnail()}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid.view));
    const QModelIndex index = grid.model.index(0, 0);
    EXPECT_EQ(grid.view.visualRect(index).size(), QSize(116, 156));

    QStyleOptionViewItem option;
    option.rect = grid.view.visualRect(index);
    // The badge rectangle is computed from the cell's rectangle and the index's content. It is
    // empty when the content has no issue.
    const auto badge = TextureItemDelegate::badgeRect(option, index);
    ASSERT_TRUE(badge);
    QWidget* viewport = grid.view.viewport();
    // Sends a ToolTip help event straight to the viewport, in the same way Qt does when the
    // pointer rests there.
    const auto ask = [viewport](QPoint point) {
        QHelpEvent event(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
    };
    ask(badge->center().toPoint());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), content.issue->description);

    // The tile's centre lies in the picture but away from the badge. The tooltip must go away
    // there, and the test waits because hiding may not happen at once.
    ask(option.rect.center());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

TEST(TextureItemTests, ANameTheTileCutsShortIsShownWholeInItsToolTip) {
    auto cut = wideContent();
    // With the issue removed, the only tooltip left for this tile is its name.
    cut.issue.reset();
    cut.name = QStringLiteral("+0_wall_brown_b");
    auto whole = cut;
    whole.name = QStringLiteral("wall");
    GridFixture grid({{cut, wideThumbnail()}, {whole, wideThumbnail()}});
    // The smallest tiles.
    grid.delegate->setThumbnailSize(48);
    // The layout is redone so the new thumbnail size applies before the view is exposed.
    grid.view.doItemsLayout();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid.view));
    QWidget* viewport = grid.view.viewport();
    const auto ask = [&](int row) {
        const QPoint point = grid.view.visualRect(grid.model.index(row, 0)).center();
        QHelpEvent event(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
    };
    // This assertion guards the test: if the long name were not cut at the smallest tile, the
    // tooltip check would prove nothing.
    ASSERT_TRUE(TextureItemPainter::nameIsElided(grid.view.visualRect(grid.model.index(0, 0)).width(), cut));
    ask(0);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), cut.name);
    // "wall" fits on the tile, so no tooltip shows over the second tile.
    ask(1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

TEST(TextureItemTests, AGridOfTilesSpeaksTheLabelAndTheFindingsAndShowsItsSelection) {
    const auto& registry = radidu::FormatRegistry::standard();
    const auto wall = test::texture("wall", 64, 32, {1, 2, 3, 4});
    const auto palette = test::opaque("palette", 768);
    const auto content = TextureItemContent::make(wall, *registry.format("wad2"), errorAndTwoWarnings);
    EXPECT_EQ(content.name, "wall");
    EXPECT_EQ(content.textureSize, QSize(64, 32));
    EXPECT_FALSE(content.isOpaque);
    EXPECT_EQ(content.accessibilityLabel,
              "wall, " + texelforgekit::LumpDescription::spokenDetail(wall, *registry.format("wad2")));
    // A 768-byte palette lump is opaque and has no texture size.
    const auto opaque = TextureItemContent::make(palette, *registry.format("wad2"), {});
    EXPECT_TRUE(opaque.isOpaque);
    EXPECT_FALSE(opaque.textureSize);

    const auto rendering =
        texelforgekit::TextureRendering(radidu::GameProfileRegistry::standard().profile("quake"));
    // A real rendered thumbnail at mip level 0, so the grid screenshot shows the texture's own
    // pixels.
    const auto thumbnail = *rendering.image(*wall.mipTexture(), radidu::SurfaceKind::solid, 0);
    GridFixture grid({{content, thumbnail}, {opaque, QImage()}, {wideContent(), wideThumbnail()}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid.view));
    grid.view.selectionModel()->select(grid.model.index(0, 0), QItemSelectionModel::Select);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&grid.view);
    ASSERT_TRUE(list);
    ASSERT_GE(list->childCount(), 2);
    QAccessibleInterface* first = list->child(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(QAccessible::Name), content.accessibilityLabel);
    EXPECT_EQ(first->text(QAccessible::Description), content.issue->description);
    // A tile with no findings has an empty accessible description.
    EXPECT_TRUE(list->child(1)->text(QAccessible::Description).isEmpty());

    // The frame of the selected tile takes the accent of whichever palette the view has now.
    const QRect tile = grid.view.visualRect(grid.model.index(0, 0));
    // The point 6 points in from the tile's left edge and 60 points down lies in the selection
    // frame, as in the painted-tile test. It is mapped into the view's coordinates because grab()
    // captures the whole view.
    const QPoint frame = grid.view.viewport()->mapTo(&grid.view, tile.topLeft() + QPoint(6, 60));
    const auto frameColour = [&] {
        const QImage image = grid.view.grab().toImage();
        // The point is scaled by the grabbed image's pixel ratio, so it reads the device pixel
        // under the point.
        return image.pixelColor(frame * image.devicePixelRatio());
    };
    expectNear(frameColour(), grid.view.palette().color(QPalette::Highlight));
    EXPECT_TRUE(test::saveScreenshot(grid.view.grab().toImage(), "texture-item-grid"));
    // After the palette changes, the frame must take the new Highlight colour on the next paint.
    grid.view.setPalette(darkPalette());
    expectNear(frameColour(), darkPalette().color(QPalette::Highlight));
    EXPECT_TRUE(test::saveScreenshot(grid.view.grab().toImage(), "texture-item-grid-dark"));
}

TEST(TextureItemTests, AThumbnailIsTakenOnlyByTheTileThatStillWaitsForIt) {
    const radidu::UUID id, other;
    struct Case {
        const char* name;
        // Runs between the start and the finish of a request, to put the tile into each state the
        // test covers.
        std::function<void(TextureItem&, const CancelToken&)> meanwhile;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"still waiting", [](TextureItem&, const CancelToken&) {}, true},
        {"cancelled", [](TextureItem&, const CancelToken& token) { token.cancel(); }, false},
        {"reused", [](TextureItem& item, const CancelToken&) { item.prepareForReuse(); }, false},
        {"asked again", [&](TextureItem& item, const CancelToken&) { item.beginThumbnailTask(id, 8); },
         false},
        {"showing another texture",
         [&](TextureItem& item, const CancelToken&) { item.beginThumbnailTask(other, 8); }, false},
    };
    const char* const category = "org.texelforge.Texelforge.Performance";
    // Debug output is enabled for the category so that each finish logs an event the capture can
    // read.
    QLoggingCategory::setFilterRules(QString(category) + ".debug=true");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureItem item;
        const CancelToken token = item.beginThumbnailTask(id, 7);
        c.meanwhile(item, token);
        // The capture starts after the meanwhile step, so it counts only the message from
        // finishing the request.
        test::LogCapture capture(category);
        // Finishing returns whether the picture was taken. Any change after the request (cancel,
        // reuse, or a new request for the same or another id) makes it refuse the picture.
        EXPECT_EQ(item.finishThumbnailTask(token, id, 7, wideThumbnail()), c.shown);
        EXPECT_EQ(!item.thumbnail.isNull(), c.shown);
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_TRUE(
            capture.messages()[0].second.startsWith(c.shown ? "event thumb_shown" : "event thumb_cancelled"));
    }
    // The filter rules are reset so later tests don't run with debug output enabled.
    QLoggingCategory::setFilterRules(QString());

    // Reusing a tile cancels the request it made, and the picture goes.
    TextureItem item;
    const CancelToken token = item.beginThumbnailTask(id, 1);
    ASSERT_TRUE(item.finishThumbnailTask(token, id, 1, wideThumbnail()));
    const CancelToken next = item.beginThumbnailTask(id, 2);
    // Reuse both cancels the pending token and clears the picture and the represented id.
    item.prepareForReuse();
    EXPECT_TRUE(next.isCancelled());
    EXPECT_TRUE(item.thumbnail.isNull());
    EXPECT_FALSE(item.representedID);
}

TEST(TextureItemTests, ARequestThroughTheCacheReachesTheTileOnTheMainThread) {
    // The cache is given the document model's byte limit for thumbnails.
    ThumbnailCache cache(DocumentModel::thumbnailByteLimit);
    const auto wall = test::mipmapped("wall", 64, {1, 2});
    const auto rendering =
        texelforgekit::TextureRendering(radidu::GameProfileRegistry::standard().profile("quake"));
    // An empty QObject serves as the context for each answer, and the callback must run on its
    // thread, the main thread.
    QObject grid;
    TextureItem item;
    int answers = 0;
    const auto request = [&](std::int64_t number) {
        const CancelToken token = item.beginThumbnailTask(wall.id(), number);
        cache.thumbnail(wall, 64, rendering, number, token, &grid,
                        [&, token, number](ThumbnailCache::Answer image) {
                            EXPECT_EQ(QThread::currentThread(), grid.thread());
                            item.finishThumbnailTask(token, wall.id(), number, image);
                            ++answers;
                        });
    };
    request(1);
    // Scrolled away and back before the first answer: only the second is shown.
    item.prepareForReuse();
    request(2);
    // Both answers arrive. The first finds its token cancelled by reuse, so only the second is
    // kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 2; }));
    EXPECT_EQ(item.thumbnail.size(), QSize(64, 64));
    // After the answer is taken, no thumbnail task remains pending.
    EXPECT_FALSE(item.thumbnailTask);
}
