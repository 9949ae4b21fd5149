/*
 * Checks the Quick Look rendering layer: the static key functions that turn controller state into
 * render, warp and sky keys, the PreviewImages helpers that build walls and frames, the renderer's
 * queued jobs and how their results reach the canvas, and the canvas's own layout and drawing.
 * Each test adds documents through the fixture, points the controller at one, and usually shows a
 * CanvasHost so the renderer and canvas run together as in the panel. settle() then pumps events
 * and drains the user-initiated queue so keys, work and results all land before the checks. The
 * host is torn down before the fixture so nothing built on the controller outlives it.
 */
#include "QuickLookFixtures.h"

#include "Preview/CanvasContent.h"
#include "Preview/InfoCard.h"
#include "Preview/PreviewImages.h"
#include "Preview/QuickLookCanvas.h"
#include "Preview/QuickLookRenderer.h"
#include "Style/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>

using namespace texelforge;
using radidu::IndexedImage;
using radidu::Lump;
using radidu::MipTexture;
using test::mipmapped;
using test::opaque;
using test::texture;

namespace {

// Quake's palette: 4 is a grey, 251 glows.
constexpr std::uint8_t grey = 4;
constexpr std::uint8_t glowing = 251;

// A texture of the given level sizes, every pixel `index`.
Lump levels(const std::string& name, const std::vector<std::pair<std::int64_t, std::int64_t>>& sizes,
            std::uint8_t index = grey) {
    // Each pair becomes one level in the order given, so sizes[0] is level 0; a pair with a zero
    // side gives an empty pixel vector rather than failing.
    std::vector<IndexedImage> mips;
    for (const auto& [w, h] : sizes)
        mips.emplace_back(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), index));
    return Lump(radidu::UUID(), name, MipTexture(std::move(mips)));
}

// The canvas alone over its rendering jobs, as the panel holds them, without the bars around it.
class CanvasHost : public QWidget {
public:
    // The renderer is parented to the host and is deleted with it; the canvas is reparented by the
    // layout. The renderer is made first because the canvas takes a reference to it, and renderer_
    // is declared first so the initialiser order holds.
    explicit CanvasHost(QuickLookController& controller)
        : renderer_(new QuickLookRenderer(controller, this)), canvas_(new QuickLookCanvas(controller, *renderer_)) {
        auto* layout = new QVBoxLayout(this);
        // No margins, so the size handed to showView is the size the canvas gets and the fit-scale
        // numbers in the tests are worked from it.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(canvas_);
    }
    QuickLookRenderer& renderer() const { return *renderer_; }
    QuickLookCanvas& canvas() const { return *canvas_; }

private:
    // Not owned here: both die through Qt's parent chain when the host is destroyed.
    QuickLookRenderer* renderer_;
    QuickLookCanvas* canvas_;
};

struct QuickLookRenderingTest : test::QuickLookTest {
    std::unique_ptr<CanvasHost> view;

    void TearDown() override {
        // The host's renderer and canvas were built on *controller, so they go before the base
        // fixture tears its state down.
        view.reset();
        test::QuickLookTest::TearDown();
    }

    // The default 584 × 424 is the size the fit and warp-scale expectations below are worked from.
    CanvasHost& showView(QSize size = {584, 424}) {
        view = std::make_unique<CanvasHost>(*controller);
        view->resize(size);
        view->show();
        // EXPECT rather than ASSERT, so a slow expose still lets the test run its checks.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return *view;
    }

    QuickLookRenderer& renderer() { return view->renderer(); }
    CanvasContent& content() { return view->canvas().content(); }

    // Lets the keys be made, the work end and its results arrive.
    static void settle() {
        // Six rounds give chained work room to finish, since a handed-back result can post events
        // that start more work. A chain longer than that would still be pending.
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            // Only the user-initiated queue is drained here; the renderer's work is expected on
            // it.
            WorkQueues::userInitiated().waitForDone();
            QCoreApplication::sendPostedEvents();
        }
    }
};

} // namespace

// The keys

TEST_F(QuickLookRenderingTest, TheRenderKeyHoldsTheShownLumpAndItsFramesOnce) {
    // +1fan is shown, so its key lists each lump of the same sequence, the alternate +afan
    // included, in the order they were added, and leaves out wall.
    auto& model = add({mipmapped("+1fan", 16), mipmapped("+0fan", 16), mipmapped("+2fan", 16), mipmapped("+afan", 16),
                       mipmapped("wall", 16)});
    select(model, "+1fan");
    controller->setModel(&model);
    auto key = QuickLookRenderer::renderKey(*controller);
    std::vector<std::string> names;
    for (const auto& lump : key.lumps)
        names.push_back(lump.name());
    EXPECT_EQ(names, (std::vector<std::string>{"+1fan", "+0fan", "+2fan", "+afan"}));
    EXPECT_EQ(key.profileID, "quake");
    // Untiled, a key asks for a single copy.
    EXPECT_EQ(key.tiles, (std::array<std::int64_t, 2>{1, 1}));

    // Deleting a frame drops it from the next key: 4 lumps become 3.
    model.deleteLumps({named(model, "+2fan").id()});
    key = QuickLookRenderer::renderKey(*controller);
    EXPECT_EQ(key.lumps.size(), 3u);

    // The flags count only while their rules hold.
    controller->setOffset(true);
    controller->setShowsFullbrights(true);
    controller->setTiled(true);
    // +1fan is a plain texture, so all three flags take effect; tiling turns 1 × 1 into 3 × 3.
    key = QuickLookRenderer::renderKey(*controller);
    EXPECT_TRUE(key.offset);
    EXPECT_TRUE(key.darkened);
    EXPECT_EQ(key.tiles, (std::array<std::int64_t, 2>{3, 3}));
    auto& liquid = add({mipmapped("*water", 16), mipmapped("floor", 16)});
    select(liquid, "*water");
    // The controller now follows a second document, so the key is worked from *water.
    controller->setModel(&liquid);
    key = QuickLookRenderer::renderKey(*controller);
    EXPECT_FALSE(key.darkened) << "liquids glow whole";
    EXPECT_TRUE(key.offset);

    // The wall belongs to the key while shown; its game and file whenever there is one.
    controller->setBackground(BackgroundReference{"floor", std::nullopt, std::nullopt});
    key = QuickLookRenderer::renderKey(*controller);
    // Liquid alpha is still off, so the wall is left out while its game is already recorded.
    EXPECT_FALSE(key.background);
    EXPECT_EQ(key.backgroundGame, "quake ");
    EXPECT_FALSE(key.floorLight);
    // With liquid alpha on the wall is shown, resolved by name from the same document, and the
    // floor light takes its standard value.
    controller->setShowsLiquidAlpha(true);
    key = QuickLookRenderer::renderKey(*controller);
    ASSERT_TRUE(key.background);
    EXPECT_EQ(key.background->name(), "floor");
    EXPECT_EQ(key.floorLight, texelforgekit::Lighting::standard);

    // With no model there is nothing to show and no profile to name.
    controller->setModel(nullptr);
    key = QuickLookRenderer::renderKey(*controller);
    EXPECT_TRUE(key.lumps.empty());
    EXPECT_FALSE(key.profileID);
}

TEST_F(QuickLookRenderingTest, TheWarpAndSkyKeysFollowTheShownPixels) {
    auto& model = add({mipmapped("*water", 16, {grey})});
    select(model, "*water");
    controller->setModel(&model);
    controller->setPlaying(true);
    controller->setTiled(true);
    // A playing, tiled liquid makes the warp key active and tiled.
    const WarpKey before = QuickLookRenderer::warpKey(*controller);
    EXPECT_TRUE(before.active);
    EXPECT_TRUE(before.tiled);
    EXPECT_FALSE(QuickLookRenderer::skyKey(*controller).active);
    // The sky key stays inactive, and its tiled flag stays false even though the controller is
    // tiled.
    EXPECT_FALSE(QuickLookRenderer::skyKey(*controller).tiled);

    const Lump& water = named(model, "*water");
    auto container = model.container();
    // The lump is repainted in place, keeping its id, and the container is swapped as an undoable
    // edit.
    container.lumps[0] = test::repainted(water, {glowing});
    model.replaceContainer(container, model.container(), QStringLiteral("Edit"));
    const WarpKey after = QuickLookRenderer::warpKey(*controller);
    EXPECT_EQ(after.lump, before.lump);
    // The keys compare unequal while naming the same lump, so the pixels themselves take part in
    // equality.
    EXPECT_NE(after, before) << "an edit under the same id moves the new pixels";
}

// The work

TEST_F(QuickLookRenderingTest, TheWallCoversTheDecalLayoutOrTheTiles) {
    // The wall's levels run 64 × 32 down to 8 × 4; the shown texture has only two levels, 16 × 16
    // and 8 × 8.
    const Lump wall = levels("wall", {{64, 32}, {32, 16}, {16, 8}, {8, 4}});
    const Lump shown = levels("shown", {{16, 16}, {8, 8}});
    const auto profile = radidu::GameProfileRegistry::standard().resolve("quake");
    const texelforgekit::TextureRendering rendering(profile);
    struct Case {
        int level;
        std::optional<std::array<std::int64_t, 2>> walls;
        std::array<std::int64_t, 2> tiles;
        QSize expected;
    };
    // With walls the image covers walls × the wall's level: 64 × 3 = 192 by 32 × 5 = 160. Without,
    // it covers tiles × the shown texture's level: 16 × 3 = 48. Level 3 gives 8 × 8, the shown
    // texture's last level.
    const Case cases[] = {
        {0, std::array<std::int64_t, 2>{3, 5}, {1, 1}, {192, 160}},
        {1, std::array<std::int64_t, 2>{3, 5}, {1, 1}, {96, 80}},
        {0, std::nullopt, {3, 3}, {48, 48}},
        {1, std::nullopt, {3, 3}, {24, 24}},
        {3, std::nullopt, {1, 1}, {8, 8}},
    };
    for (const auto& c : cases) {
        // Both textures are read at c.level, and a level past the shown texture's end still yields
        // an image.
        const auto image = PreviewImages::background(*wall.mipTexture(), radidu::SurfaceKind::solid, rendering, c.level,
                                                     *shown.mipTexture(), c.tiles, c.walls);
        ASSERT_TRUE(image) << c.level;
        EXPECT_EQ(image->size(), c.expected) << c.level;
    }
}

TEST_F(QuickLookRenderingTest, OnlyStillsAreDarkenedToTheirGlowingPixels) {
    auto& model = add({texture("wall", 16, 16, {grey, glowing})});
    select(model, "wall");
    controller->setModel(&model);
    // Glowing pixels are shown in full and everything else is darkened.
    controller->setShowsFullbrights(true);
    showView();
    // images() is keyed by lump id; the still is ready once showView has settled.
    const QImage& still = renderer().images().at(named(model, "wall").id());
    const auto colors = model.profile().palette().colors();
    // Worked the same way the renderer is expected to: each channel scaled by 0.2 through the
    // kit's own rounding.
    const auto darkened = [&](std::uint8_t index) {
        return qRgb(texelforgekit::scaledChannel(0.2, colors[index].r), texelforgekit::scaledChannel(0.2, colors[index].g),
                    texelforgekit::scaledChannel(0.2, colors[index].b));
    };
    EXPECT_EQ(still.pixel(0, 0), darkened(grey));
    EXPECT_EQ(still.pixel(1, 0), qRgb(colors[glowing].r, colors[glowing].g, colors[glowing].b));

    // A warp frame keeps every colour.
    const auto frame = PreviewImages::warpFrame(named(model, "wall").mipTexture()->mips[0], model.profile().palette(),
                                                *model.profile().liquidWarp(), 0, 1, 1);
    ASSERT_TRUE(frame);
    bool anyGrey = false;
    // The first row is scanned for any undarkened grey, since the warp may move pixels and no
    // single spot is sure.
    for (int x = 0; x < frame->width(); ++x)
        anyGrey = anyGrey || frame->pixel(x, 0) == qRgb(colors[grey].r, colors[grey].g, colors[grey].b);
    EXPECT_TRUE(anyGrey);
}

TEST_F(QuickLookRenderingTest, ALiquidWarpsAtTheScaleThatFitsAndItsEditMovesAtOnce) {
    auto& model = add({mipmapped("*water", 64, {grey})});
    select(model, "*water");
    controller->setModel(&model);
    showView();
    // A liquid only warps while playing; until then no warped image exists.
    EXPECT_FALSE(renderer().warpedImage());
    controller->setPlaying(true);
    settle();
    ASSERT_TRUE(renderer().warpedImage());
    // Alone, 64 px at scale 8 gives 512; tiled, three copies make 192 and 192 at scale 5 gives
    // 960.
    EXPECT_EQ(renderer().warpedImage()->size(), QSize(512, 512)) << "scale 8 alone";
    EXPECT_EQ(content().kind(), CanvasContent::Kind::warp);
    controller->setTiled(true);
    settle();
    EXPECT_EQ(renderer().warpedImage()->size(), QSize(960, 960)) << "scale 5 tiled";

    // The next frame follows 33 ms after one is shown.
    const auto frames = renderer().warpFrames();
    // Each poll settles first, so a frame the renderer posted is counted; the wait gives up after
    // 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        settle();
        return renderer().warpFrames() > frames;
    }, 2000));

    const auto colors = model.profile().palette().colors();
    auto container = model.container();
    // The edit keeps the lump's id; the warped image takes the new colour after one settle,
    // without waiting for the next tick.
    container.lumps[0] = test::repainted(container.lumps[0], {glowing});
    model.replaceContainer(container, model.container(), QStringLiteral("Edit"));
    settle();
    EXPECT_EQ(renderer().warpedImage()->pixel(10, 10), qRgb(colors[glowing].r, colors[glowing].g, colors[glowing].b));

    // Stopping drops the warped image and the canvas falls back to the still.
    controller->setPlaying(false);
    settle();
    EXPECT_FALSE(renderer().warpedImage());
    EXPECT_EQ(content().kind(), CanvasContent::Kind::still);
}

TEST_F(QuickLookRenderingTest, AResultOfAnOlderKeyIsNeverShown) {
    auto& model = add({mipmapped("a", 16, {grey}), mipmapped("b", 16, {glowing})});
    select(model, "a");
    controller->setModel(&model);
    showView();
    QSignalSpy changes(&renderer(), &QuickLookRenderer::changed);
    // Each new key bumps the generation, so results are matched to the generation that asked for
    // them.
    const auto generation = renderer().renderGeneration();
    // Two keys in a row: the first key's work still runs to its end, and its result is dropped.
    controller->setMipLevel(1);
    // refreshKeys is called by hand after each change, so the two changes make two keys rather
    // than being merged into one.
    renderer().refreshKeys();
    select(model, "b");
    renderer().refreshKeys();
    settle();
    // Both keys counted, but only b's result was handed on: one changed signal and one image.
    EXPECT_EQ(renderer().renderGeneration(), generation + 2);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(renderer().images().size(), 1u);
    EXPECT_TRUE(renderer().images().contains(named(model, "b").id()));
    // Level 1 of a 16 × 16 texture is 8 × 8, so the second key kept the mip level set for the
    // first.
    EXPECT_EQ(renderer().images().begin()->second.size(), QSize(8, 8));
}

TEST_F(QuickLookRenderingTest, ATickStartsNoRender) {
    auto& model = add({mipmapped("+0fan", 16), mipmapped("+1fan", 16)});
    select(model, "+0fan");
    controller->setModel(&model);
    showView();
    controller->setPlaying(true);
    settle();
    const auto generation = renderer().renderGeneration();
    for (int i = 0; i < 5; ++i) {
        // Each tick moves the animation on to a frame that is already rendered, so no new
        // generation is started.
        controller->fireClockForTesting();
        settle();
    }
    EXPECT_EQ(renderer().renderGeneration(), generation);
    // Both frames of the +?fan sequence were rendered up front.
    EXPECT_EQ(renderer().images().size(), 2u) << "every frame rendered once";
}

TEST_F(QuickLookRenderingTest, ASkyLevelNoPixelsWideGivesNoLayersAndNoCrash) {
    // sky1's level 3 is 0 px wide; sky2 has only levels 0 and 1.
    auto& model = add({levels("sky1", {{4, 64}, {2, 32}, {1, 16}, {0, 8}}), levels("sky2", {{256, 128}, {128, 64}})});
    select(model, "sky1");
    controller->setModel(&model);
    controller->setMipLevel(3);
    showView();
    controller->setPlaying(true);
    controller->setOffset(true);
    settle();
    // A zero-wide level gives no layers, and the canvas stays not ready instead of drawing.
    EXPECT_FALSE(renderer().skyLayers());
    EXPECT_EQ(content().kind(), CanvasContent::Kind::notReady);

    select(model, "sky2");
    settle();
    ASSERT_TRUE(renderer().skyLayers());
    // Level 3 falls back to sky2's level 1, 128 × 64; each of the two layers takes half the width:
    // 64 × 64.
    EXPECT_EQ(renderer().skyLayers()->front.size(), QSize(64, 64)) << "level 1, clamped, each layer half";
    EXPECT_EQ(content().kind(), CanvasContent::Kind::sky);
    EXPECT_TRUE(view->canvas().isAnimatingSky());
    test::saveScreenshot(*view, QStringLiteral("QuickLookCanvasSky"));
}

// The canvas

TEST_F(QuickLookRenderingTest, TheCanvasFitsTheTextureWithRoomAllRound) {
    // Fit scale leaves 32 px on every side: (424 − 64) / 64 = 5.625, below (584 − 64) / 64; tiled,
    // 360 / 192 = 1.875.
    auto& model = add({mipmapped("wall", 64)});
    select(model, "wall");
    controller->setModel(&model);
    showView({584, 424});
    EXPECT_DOUBLE_EQ(controller->effectiveScale(), 5.625);
    EXPECT_DOUBLE_EQ(content().scale(), 5.625);
    controller->setTiled(true);
    settle();
    EXPECT_DOUBLE_EQ(controller->effectiveScale(), 1.875);

    // Zoom 2 on the tiled 192 px gives 384, centred while the canvas is larger.
    controller->setZoom(2);
    settle();
    EXPECT_DOUBLE_EQ(controller->effectiveScale(), 1.875) << "a set zoom is not reported";
    EXPECT_EQ(content().contentRect(), QRectF(
        (content().width() - 384) / 2.0, (content().height() - 384) / 2.0, 384, 384));
    // At 300 × 300, 384 + 2 × 32 = 448 no longer fits, so the content grows past the view and the
    // scroll area scrolls.
    view->resize(300, 300);
    settle();
    EXPECT_EQ(content().size(), QSize(448, 448)) << "384 and 32 on every side, scrolling";
    EXPECT_EQ(content().contentRect(), QRectF(32, 32, 384, 384));
    EXPECT_TRUE(view->canvas().scrollArea().horizontalScrollBar()->maximum() > 0);
}

TEST_F(QuickLookRenderingTest, TheCanvasShowsWhatTheDisplayedLumpAllows) {
    auto& model = add({mipmapped("wall", 16), opaque("palette", 768), mipmapped("*water", 16), mipmapped("sky1", 32)});
    controller->setModel(&model);
    showView();
    struct Case {
        const char* selected;
        bool playing;
        CanvasContent::Kind kind;
    };
    const Case cases[] = {
        {"", false, CanvasContent::Kind::noSelection},
        {"palette", false, CanvasContent::Kind::infoCard},
        {"wall", false, CanvasContent::Kind::still},
        {"*water", false, CanvasContent::Kind::still},
        {"*water", true, CanvasContent::Kind::warp},
        {"sky1", false, CanvasContent::Kind::still},
        {"sky1", true, CanvasContent::Kind::sky},
    };
    for (const auto& c : cases) {
        // Playing is cleared before each selection so every case starts from a still.
        controller->setPlaying(false);
        // An empty name clears the selection instead of selecting.
        if (*c.selected)
            select(model, c.selected);
        else
            model.setSelection({});
        controller->setPlaying(c.playing);
        settle();
        EXPECT_EQ(content().kind(), c.kind) << c.selected << (c.playing ? " playing" : "");
    }
    controller->setPlaying(false);
    select(model, "palette");
    settle();
    EXPECT_TRUE(view->canvas().infoCard().isVisible());
    EXPECT_EQ(view->canvas().infoCard().name().text(), QStringLiteral("palette"));
    // An opaque lump shows an info card with its name and its size.
    EXPECT_EQ(view->canvas().infoCard().detail().text(), QStringLiteral("Raw 768 bytes · 768 bytes"));
    test::saveScreenshot(*view, QStringLiteral("QuickLookCanvasInfoCard"));
}

TEST_F(QuickLookRenderingTest, SkyCopiesMeetWithoutGapsOrOverlaps) {
    for (const double ratio : {1.0, 1.25, 2.0}) {
        for (const double offset : {0.0, 0.37, 0.999}) {
            const QSizeF layer(37.3, 21.7);
            const int tiles = 3;
            const auto copies = CanvasContent::skyCopies(layer, tiles, offset, ratio);
            // (tiles + 1)² = 16 copies: an extra row and column so a scrolled layer still covers
            // the frame; copy (row, column) sits at row × (tiles + 1) + column.
            ASSERT_EQ(copies.size(), 16u);
            for (int row = 0; row <= tiles; ++row) {
                for (int column = 0; column < tiles; ++column) {
                    const QRectF& here = copies[static_cast<std::size_t>(row * (tiles + 1) + column)];
                    const QRectF& next = copies[static_cast<std::size_t>(row * (tiles + 1) + column + 1)];
                    EXPECT_DOUBLE_EQ(here.right(), next.left()) << ratio << " " << offset;
                    // At ratios 1, 1.25 and 2 each left edge lands on a whole device pixel, yet
                    // neighbours still meet exactly.
                    EXPECT_DOUBLE_EQ(std::round(here.left() * ratio), here.left() * ratio) << "on device pixels";
                }
            }
            // The rows meet too, and the copies cover the whole frame.
            EXPECT_DOUBLE_EQ(copies[0].bottom(), copies[static_cast<std::size_t>(tiles + 1)].top());
            EXPECT_LE(copies.front().left(), 0);
            // The copies reach the far edge to within one device pixel.
            EXPECT_GE(copies.back().right(), tiles * layer.width() - 1 / ratio);
        }
    }
}

TEST_F(QuickLookRenderingTest, TheTilesAreDrawnSharpOverTheCheckerboard) {
    // Left half grey, right half clear: see-through pixels show the checkerboard.
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < 16; ++i)
        indices.push_back(i % 16 < 8 ? grey : 255);
    auto& model = add({texture("{grate", 16, 16, indices)});
    select(model, "{grate");
    controller->setModel(&model);
    controller->setTiled(true);
    showView({584, 424});
    // The content is grabbed as drawn, checkerboard and texture together.
    const QImage shot = content().grab().toImage();
    const QRectF area = content().contentRect();
    // Tiled, the content rect holds three copies across.
    const double tile = area.width() / 3;
    const auto colors = model.profile().palette().colors();
    const QColor texel(colors[grey].r, colors[grey].g, colors[grey].b);
    for (int column = 0; column < 3; ++column) {
        // A quarter into each copy, on the middle row, falls in the grey half; three quarters in
        // falls in the clear half.
        const QPointF greyPoint(area.left() + column * tile + tile / 4, area.top() + tile * 1.5);
        // An exact palette colour means the tiles were drawn without smoothing that would blend
        // grey into the checkerboard.
        EXPECT_EQ(shot.pixelColor(greyPoint.toPoint()), texel) << column;
        const QPointF clearPoint(area.left() + column * tile + tile * 0.75, area.top() + tile * 1.5);
        const QColor under = shot.pixelColor(clearPoint.toPoint());
        EXPECT_TRUE(under == Theme::QuickLook::checkerLight() || under == Theme::QuickLook::checkerDark()) << column;
    }
    test::saveScreenshot(*view, QStringLiteral("QuickLookCanvasTiled"));
}
