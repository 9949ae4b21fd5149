/*
 * Tests the view shown for a document with no textures. It checks the explanation text for each
 * game and the import button, which asks the model once for the import panel. It also checks the
 * choice between a roomy and a compact layout by width, and the dashed frame that turns solid
 * accent while targeted. The fixture shows a view at a size and processes events so the layout is
 * done. It also blends and compares colours for checks on grabbed pixels.
 */
#include "ModelFixtures.h"

#include "Views/EmptyStateView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace texelforge;

namespace {

struct EmptyStateViewTest : test::ModelTest {
    // Shown at the given size, laid out.
    static void showAt(EmptyStateView& view, QSize size) {
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
    }

    // `colour`, with its opacity, over `base`.
    static QColor over(const QColor& base, const QColor& colour, double opacity = 1.0) {
        // Each channel moves from base toward colour by the colour's alpha times `opacity`. For
        // example, with base 255, colour 0 and an effective alpha of 0.08, the result is
        // lround(255 − 20.4) = 235.
        const double a = colour.alphaF() * opacity;
        const auto mix = [a](int b, int c) { return static_cast<int>(std::lround(b + (c - b) * a)); };
        return QColor(mix(base.red(), colour.red()), mix(base.green(), colour.green()),
                      mix(base.blue(), colour.blue()));
    }

    // Compares each RGB channel within `tolerance`; alpha is not compared.
    static bool near(const QColor& a, const QColor& b, int tolerance = 24) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
};

} // namespace

TEST_F(EmptyStateViewTest, TheExplanationNamesTheGameAndImportImagesAsksForThePanelOnce) {
    // Each game id gives the same two sentences, with that game's display name substituted.
    for (const auto& [game, name] :
         std::vector<std::pair<std::string, QString>>{{"quake", QStringLiteral("Quake (id1)")},
                                                      {"hexen2", QStringLiteral("Hexen II")},
                                                      {"halflife", QStringLiteral("Half-Life")}}) {
        auto empty = model({}, game);
        EmptyStateView view(*empty);
        EXPECT_EQ(view.explanation(),
                  QStringLiteral("Images, and folders full of them, are converted to the %1 palette.\n"
                                 "You can also drag textures from another WAD window.")
                      .arg(name));
    }

    auto empty = model({});
    EmptyStateView view(*empty);
    showAt(view, {900, 600});
    EXPECT_EQ(view.title(), QStringLiteral("Drop images, folders or textures here"));
    EXPECT_EQ(view.importButton().text(), QStringLiteral("Import Images…"));
    // The spy counts the model's change signal, so the second click can be shown to emit nothing.
    QSignalSpy asked(empty.get(), &DocumentModel::importPanelPresentedChanged);
    QTest::mouseClick(&view.importButton(), Qt::LeftButton);
    EXPECT_TRUE(empty->isImportPanelPresented());
    // Asked again while the panel is requested: nothing changes.
    QTest::mouseClick(&view.importButton(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(EmptyStateViewTest, TheZoneIsRoomyWhenItFitsElseCompactAndNeverWiderThan560) {
    auto empty = model({});
    EmptyStateView view(*empty);
    struct Case {
        QSize size;
        EmptyStateView::Variant variant;
        int zoneWidth;
    };
    // Views too narrow for the roomy layout get a zone 16 pixels in from each side: 400 gives 368
    // and 300 gives 268. The 1400-wide view is capped at 560.
    for (const auto& c : std::vector<Case>{{{400, 500}, EmptyStateView::Variant::compact, 400 - 2 * 16},
                                           {{1400, 700}, EmptyStateView::Variant::roomy, 560},
                                           {{300, 500}, EmptyStateView::Variant::compact, 300 - 2 * 16}}) {
        SCOPED_TRACE(c.size.width());
        showAt(view, c.size);
        EXPECT_EQ(view.variant(), c.variant);
        const QRect zone = view.zoneRect();
        EXPECT_EQ(zone.width(), c.zoneWidth);
        // The zone is centred horizontally in the view, whatever its width.
        EXPECT_EQ(zone.center().x(), view.rect().center().x());
        EXPECT_GE(zone.top(), EmptyStateView::spacing(c.variant).margin);
        // The button sits inside the zone, clear of the inset.
        const QRect button(view.importButton().mapTo(&view, QPoint()), view.importButton().size());
        // Only the left edge is moved in by the inset, and the button must fit in what remains.
        EXPECT_TRUE(zone.adjusted(EmptyStateView::spacing(c.variant).inset, 0, 0, 0).contains(button));
    }
    // Decided anew on every resize, on the width the roomy zone needs.
    showAt(view, {1400, 700});
    // A 560 zone plus 40 on each side gives 640. At 440 the view is compact, and at exactly 640 it
    // is already roomy.
    const int roomyNeeds = 560 + 2 * 40;
    showAt(view, {roomyNeeds - 200, 700});
    test::saveScreenshot(view, QStringLiteral("empty-state-narrow"));
    EXPECT_EQ(view.variant(), EmptyStateView::Variant::compact);
    showAt(view, {roomyNeeds, 700});
    EXPECT_EQ(view.variant(), EmptyStateView::Variant::roomy);
    test::saveScreenshot(view, QStringLiteral("empty-state-wide"));
}

TEST_F(EmptyStateViewTest, TheFrameIsDashedAndTurnsSolidAccentWhileTargeted) {
    // Qt gives dash lengths in units of the pen width. So 1.5 wide with entries 4 and 2.667 means
    // dashes of 6 pixels and gaps of 4 pixels.
    const QPen plain = EmptyStateView::framePen(false, QPalette());
    EXPECT_DOUBLE_EQ(plain.widthF(), 1.5);
    ASSERT_EQ(plain.dashPattern().size(), 2);
    EXPECT_NEAR(plain.dashPattern()[0] * plain.widthF(), 6.0, 1e-9);
    EXPECT_NEAR(plain.dashPattern()[1] * plain.widthF(), 4.0, 1e-9);
    EXPECT_EQ(plain.capStyle(), Qt::FlatCap);
    EXPECT_EQ(plain.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(EmptyStateView::framePen(true, QPalette()).style(), Qt::SolidLine);

    auto empty = model({});
    EmptyStateView view(*empty);
    showAt(view, {900, 600});
    const QColor base = view.palette().color(QPalette::Base);
    const QColor accent = view.palette().color(QPalette::Active, QPalette::Highlight);
    // The placeholder colour is composited over the base, since it may carry alpha.
    const QColor dashes = over(base, view.palette().color(QPalette::PlaceholderText));
    const QRect zone = view.zoneRect();
    // Along the straight part of the top edge, and a point inside the zone clear of its content.
    const auto topEdge = [&](const QImage& image, int row) {
        std::vector<QColor> colours;
        for (int x = zone.left() + 20; x < zone.right() - 20; ++x)
            colours.push_back(image.pixelColor(x, row));
        return colours;
    };
    const QPoint inside(zone.left() + 10, zone.center().y());

    QImage image = view.grab().toImage();
    auto row = topEdge(image, zone.top());
    // 6 on, 4 off: each pixel is nearer the dashes' colour or the background's.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const auto stroked = std::count_if(
        row.begin(), row.end(), [&](const QColor& c) { return distance(c, dashes) < distance(c, base); });
    // Six of every ten pixels are dash, so about 0.6 of the row is stroked. The 0.06 allows for
    // where the pattern starts and ends along the sample.
    EXPECT_NEAR(static_cast<double>(stroked) / static_cast<double>(row.size()), 0.6, 0.06);
    // Two pixels inside the left edge, the plain 1.5-pixel stroke leaves the background untouched.
    EXPECT_TRUE(near(image.pixelColor(zone.left() + 2, zone.center().y()), base, 4));
    EXPECT_EQ(image.pixelColor(inside), base);

    QSignalSpy changed(&view, &EmptyStateView::targetedChanged);
    // Set through the property system, which must emit targetedChanged exactly once.
    view.setProperty("targeted", true);
    EXPECT_EQ(changed.count(), 1);
    image = view.grab().toImage();
    test::saveScreenshot(image, "empty-state-targeted");
    // The rows at top and top + 2 are both accent, so the targeted stroke covers at least three
    // rows.
    for (const int y : {zone.top(), zone.top() + 2})
        for (const QColor& c : topEdge(image, y))
            EXPECT_TRUE(near(c, accent, 2)) << y;
    // 3 wide: the fourth row is the faint fill.
    const QColor tint = over(base, accent, 0.08);
    EXPECT_TRUE(near(image.pixelColor(inside), tint, 2));
    EXPECT_TRUE(near(image.pixelColor(zone.center().x(), zone.top() + 4), tint, 2));
    EXPECT_NE(image.pixelColor(inside), base);

    // Clearing the flag restores the untouched background inside the zone.
    view.setTargeted(false);
    EXPECT_EQ(view.grab().toImage().pixelColor(inside), base);
}
