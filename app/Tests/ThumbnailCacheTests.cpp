/*
 * Checks `ThumbnailCache` behaviour: when a repeat request hits and when it re-renders, and which
 * mip level is drawn. It also covers lumps that are not textures, cancellation, age-based eviction
 * under a byte limit, entries carried across lump moves and a save, delivery to a receiver's
 * thread, destruction with queued work, and strictly ordered processing. Hits and renders are told
 * apart through performance log events, which a `Recording` captures only while it lives. The
 * cache's queries — `clock`, `cachedBytes` and `contains` — return futures, and the tests block on
 * them with `result()`. The expectations show that the clock advances once per texture request,
 * cancelled ones included, and not for a lump that is not a texture.
 */
#include "Browser/ThumbnailCache.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "Support/PerformanceLog.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace texelforge;
using radidu::Lump;
using test::mipmapped;
using test::texture;
using texelforgekit::TextureRendering;

namespace {

const char* const categoryName = "org.texelforge.Texelforge.Performance";

// The performance events emitted while it lives.
struct Recording {
    // Turns debug output of the performance category on for this object's lifetime and clears all
    // filter rules on destruction. Only events emitted inside the scope are therefore captured.
    Recording() { QLoggingCategory::setFilterRules(QString(categoryName) + ".debug=true"); }
    ~Recording() { QLoggingCategory::setFilterRules(QString()); }
    test::LogCapture capture{categoryName};
};

// Builds the rendering settings from a standard game profile. The optional file name is what the
// decal-WAD case varies.
TextureRendering rendering(const std::string& game, double gamma = 1.0,
                           std::optional<texelforgekit::Lighting> light = std::nullopt,
                           std::optional<std::string> fileName = std::nullopt) {
    return TextureRendering(radidu::GameProfileRegistry::standard().profile(game), gamma, light, fileName);
}

// Index i gets the grey value i + shift, wrapping at 256 through the 8-bit cast. Shifts 0 and 9
// give palettes that differ at every index.
radidu::Palette palette(std::uint8_t shift) {
    radidu::Palette::Colors colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const auto value = static_cast<std::uint8_t>(i + shift);
        colors[i] = radidu::RGB8{value, value, value};
    }
    return radidu::Palette(colors);
}

// The names of the events and intervals a capture saw, in order: "thumb_cache_hit", "Render thumbnail" …
std::vector<std::string> recorded(const Recording& recording) {
    std::vector<std::string> names;
    for (const auto& [type, text] : recording.capture.messages()) {
        // For "event NAME …" the second word is kept. For "begin …" lines the text after "begin "
        // is kept up to " #". So "begin Render thumbnail #…" is reduced to "begin Render
        // thumbnail".
        if (text.startsWith("event ")) names.push_back(text.section(' ', 1, 1).toStdString());
        if (text.startsWith("begin "))
            names.push_back("begin " + text.section(' ', 1).section(" #", 0, 0).toStdString());
    }
    return names;
}

// The three entries a render leaves, in order. A hit leaves the single entry below.
const std::vector<std::string> renderEvents = {"thumb_render_begin", "begin Render thumbnail",
                                               "thumb_render_end"};
const std::vector<std::string> hitEvents = {"thumb_cache_hit"};

// Bytes held by an image. A 16 × 16 thumbnail at 4 bytes per pixel is 64 × 16 = 1,024.
std::int64_t cost(const QImage& image) {
    return static_cast<std::int64_t>(image.bytesPerLine()) * image.height();
}

// The fixture cache uses the document model's byte limit. `ask` waits for the answer, so each call
// finishes before the next line runs.
struct ThumbnailCacheTests : ::testing::Test {
    ThumbnailCache cache{DocumentModel::thumbnailByteLimit};

    ThumbnailCache::Answer ask(ThumbnailCache& on, const Lump& lump, std::int64_t pixels,
                               const TextureRendering& with, CancelToken token = {}) {
        return on.thumbnail(lump, pixels, with, 0, token).result();
    }
    ThumbnailCache::Answer ask(const Lump& lump, std::int64_t pixels, const TextureRendering& with,
                               CancelToken token = {}) {
        return ask(cache, lump, pixels, with, token);
    }
};

} // namespace

// Each case starts from a fresh cache holding one rendered entry. The case changes one input of
// the second request and checks whether it hits.
TEST_F(ThumbnailCacheTests, ASecondRequestHitsOnlyWhileWhatWouldBeDrawnIsUnchanged) {
    struct Case {
        const char* change;
        std::function<Lump(const Lump&)> second;
        TextureRendering secondRendering;
        std::int64_t secondPixels;
        bool hits;
    };
    const Lump first = mipmapped("wall", 64, {1, 2, 3}, palette(0));
    const auto same = [](const Lump& lump) { return lump; };
    const auto renamed = [](const char* name) {
        return [name](const Lump& lump) {
            Lump result = lump;
            result.setName(name);
            return result;
        };
    };
    const auto repainted = [](const Lump& lump) {
        Lump result = lump;
        result.setPayload(mipmapped(lump.name(), 64, {3, 2, 1}, palette(0)).payload());
        return result;
    };
    const auto repaletted = [](const Lump& lump) {
        Lump result = lump;
        result.setPayload(mipmapped(lump.name(), 64, {1, 2, 3}, palette(9)).payload());
        return result;
    };
    const std::vector<Case> cases = {
        {"nothing", same, rendering("halflife"), 64, true},
        {"the level", same, rendering("halflife"), 16, false},
        {"the kind, by a rename to a liquid", renamed("*wall"), rendering("halflife"), 64, false},
        {"the game", same, rendering("quake"), 64, false},
        {"the gamma", same, rendering("halflife", 0.9), 64, false},
        {"the decal-WAD flag", same, rendering("halflife", 1.0, std::nullopt, "decals.wad"), 64, false},
        {"the level's pixels", repainted, rendering("halflife"), 64, false},
        {"the palette", repaletted, rendering("halflife"), 64, false},
        {"the name, keeping the kind", renamed("wall2"), rendering("halflife"), 64, true},
        {"the preview light", same, rendering("halflife", 1.0, texelforgekit::Lighting{{}, 0.5}), 64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh cache per case keeps the clock at exactly 2 and the byte count at one entry.
        ThumbnailCache fresh(DocumentModel::thumbnailByteLimit);
        const auto before = ask(fresh, first, 64, rendering("halflife"));
        ASSERT_TRUE(before);
        Recording recording;
        // Only the second request is recorded, so the events show whether it hit or rendered.
        const auto after = ask(fresh, c.second(first), c.secondPixels, c.secondRendering);
        ASSERT_TRUE(after);
        EXPECT_EQ(recorded(recording), c.hits ? hitEvents : renderEvents);
        // Equal cache keys mean the very same image came back, which is what a hit returns.
        EXPECT_EQ(after->cacheKey() == before->cacheKey(), c.hits);
        // A miss replaces the entry: only the difference in cost is counted.
        EXPECT_EQ(fresh.cachedBytes().result(), cost(*after));
        EXPECT_EQ(fresh.clock().result(), 2);
    }
}

TEST_F(ThumbnailCacheTests, RendersFromTheSmallestLevelWithNinetyPercentOfThePixelsButSeeThroughAtFull) {
    struct Case {
        const char* name;
        std::int64_t minimumPixels;
        std::int64_t width;
    };
    // Levels of 64, 32, 16 and 8 pixels.
    const std::vector<Case> cases = {
        {"wall", 35, 32},   // 32 ≥ 0.9 × 35
        {"wall", 36, 64},   // 32 < 0.9 × 36
        {"wall", 8, 8},     // the last level
        {"wall", 1000, 64}, // none big enough
        {"{grate", 8, 64},  // see-through in Quake: halving would smear the clear index
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.minimumPixels));
        // The lump has four levels filled with indices 1 and 255. The result's width shows which
        // level was drawn.
        const auto image = ask(mipmapped(c.name, 64, {1, 255}), c.minimumPixels, rendering("quake"));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
    }
    // Hexen II has no see-through index.
    EXPECT_EQ(ask(mipmapped("{grate", 64, {1, 255}), 8, rendering("hexen2"))->width(), 8);
}

TEST_F(ThumbnailCacheTests, ALumpThatIsNotATextureAnswersNoneAndLeavesTheClock) {
    Recording recording;
    // A 768-byte opaque lump named "palette" gets no image, no clock tick and no log output at
    // all.
    EXPECT_FALSE(ask(test::opaque("palette", 768), 64, rendering("quake")));
    EXPECT_EQ(cache.clock().result(), 0);
    EXPECT_TRUE(recording.capture.messages().empty());
}

// The cancelled request still advances the clock to 1, but renders nothing and stores no entry.
TEST_F(ThumbnailCacheTests, ACancelledRequestRendersNothingButAHitIsStillAnswered) {
    const Lump lump = mipmapped("wall", 64);
    CancelToken cancelled;
    cancelled.cancel();
    {
        Recording recording;
        EXPECT_FALSE(ask(lump, 64, rendering("quake"), cancelled));
        EXPECT_TRUE(recorded(recording).empty());
        EXPECT_FALSE(cache.contains(lump.id()).result());
        EXPECT_EQ(cache.clock().result(), 1);
    }
    const auto image = ask(lump, 64, rendering("quake"));
    ASSERT_TRUE(image);
    {
        Recording recording;
        // A hit needs no rendering, so a cancelled token does not stop it.
        const auto again = ask(lump, 64, rendering("quake"), cancelled);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->cacheKey(), image->cacheKey());
        EXPECT_EQ(recorded(recording), hitEvents);
        // A stale entry stays as it was when a cancelled request would have to render.
        EXPECT_FALSE(ask(lump, 64, rendering("quake", 0.9), cancelled));
        EXPECT_EQ(ask(lump, 64, rendering("quake"), cancelled)->cacheKey(), image->cacheKey());
    }
}

// Each case fills a cache with the given limit with four textures of the given sides and checks
// which survive.
TEST_F(ThumbnailCacheTests, EvictionDropsAtMostHalfTheOldestUntilThreeQuartersOfTheLimit) {
    // Entries stamped 5, 9, 12 and 20; a 16 × 16 thumbnail costs 1,024 bytes, 32 × 32 4,096.
    struct Case {
        const char* name;
        std::array<std::int64_t, 4> sides; // of the entries stamped 5, 9, 12, 20
        std::int64_t limit;
        std::array<bool, 4> kept;
    };
    const std::vector<Case> cases = {
        // 7,168 bytes over 7,000; dropping the oldest leaves 3,072, under 5,250.
        {"the oldest frees enough", {32, 16, 16, 16}, 7'000, {false, true, true, true}},
        // 4,096 bytes over 4,000; 3,072 is still above 3,000, 2,048 is not.
        {"the two oldest", {16, 16, 16, 16}, 4'000, {false, false, true, true}},
        // 19,456 over 4,000; half the entries go, and the bytes stay above the target.
        {"never more than half", {16, 16, 16, 64}, 4'000, {false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailCache small(c.limit);
        std::vector<Lump> lumps;
        for (const auto side : c.sides)
            lumps.push_back(texture("wall", side, side));
        // Hits on the same texture move the clock without storing anything else.
        const std::array<std::int64_t, 4> stamps = {5, 9, 12, 20};
        std::int64_t clock = 0;
        for (std::size_t i = 0; i < lumps.size(); ++i) {
            // The first ask for a lump renders it and later asks hit, each one advancing the
            // clock. Lumps 0 to 3 are therefore asked 5, 4, 3 and 8 times, ending on stamps 5, 9,
            // 12 and 20.
            while (clock < stamps[i]) {
                ASSERT_TRUE(ask(small, lumps[i], 64, rendering("quake")));
                ++clock;
            }
        }
        ASSERT_EQ(small.clock().result(), 20);
        std::int64_t bytes = 0;
        for (std::size_t i = 0; i < lumps.size(); ++i) {
            EXPECT_EQ(small.contains(lumps[i].id()).result(), c.kept[i]) << "stamp " << stamps[i];
            // A kept entry costs side × side × 4 bytes, matching `cost` for these thumbnails.
            if (c.kept[i]) bytes += c.sides[i] * c.sides[i] * 4;
        }
        EXPECT_EQ(small.cachedBytes().result(), bytes);
    }
}

TEST_F(ThumbnailCacheTests, ASingleEntryAboveTheLimitIsKept) {
    // A 32 × 32 thumbnail costs 4,096 bytes, four times the 1,000-byte limit. It is still stored
    // and served again as the same image.
    ThumbnailCache small(1'000);
    const Lump lump = texture("wall", 32, 32);
    const auto image = ask(small, lump, 64, rendering("quake"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(small.contains(lump.id()).result());
    EXPECT_EQ(small.cachedBytes().result(), 4'096);
    EXPECT_EQ(ask(small, lump, 64, rendering("quake"))->cacheKey(), image->cacheKey());
}

TEST_F(ThumbnailCacheTests, MovesCarryAnEntryOnlyWhileItsLevelAndPaletteAreUnchanged) {
    // A 64-pixel texture with indices 1 and 2. Asking for 8 pixels renders from its smallest
    // level.
    const Lump rendered = mipmapped("wall", 64, {1, 2}, palette(0));
    // The same lump (same id) with another payload.
    const auto holding = [&rendered](const Lump& other) {
        Lump result = rendered;
        result.setPayload(other.payload());
        return result;
    };
    struct Case {
        const char* name;
        Lump from;
        Lump to;
        bool hits;
    };
    const std::vector<Case> cases = {
        // Equal content in storage of its own: the entry takes the new lump's storage and still hits.
        {"equal content", rendered, holding(mipmapped("wall", 64, {1, 2}, palette(0))), true},
        // Too few levels for the cached one: nothing is carried, and the next request finds the level
        // changed.
        {"fewer levels", rendered, holding(texture("wall", 64, 64, {1, 2}, palette(0))), false},
        // The palette was edited after the render: the level is carried, the old palette stays.
        {"the palette edited since", holding(mipmapped("wall", 64, {1, 2}, palette(9))),
         holding(mipmapped("wall", 64, {1, 2}, palette(9))), false},
        // A pair that is not the same texture carries nothing that would draw stale colours or pixels.
        {"only the palette of the pair", rendered, holding(mipmapped("wall", 64, {1, 2}, palette(9))), false},
        {"the pixels of the pair", rendered, holding(mipmapped("wall", 64, {2, 1}, palette(0))), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailCache fresh(DocumentModel::thumbnailByteLimit);
        ASSERT_TRUE(ask(fresh, rendered, 8, rendering("halflife"))); // level 3
        // Applies one move from the case's old lump to its new one and waits for the cache to
        // finish it before asking again.
        fresh.move({{c.from, c.to}}).waitForFinished();
        Recording recording;
        ASSERT_TRUE(ask(fresh, c.to, 8, rendering("halflife")));
        EXPECT_EQ(recorded(recording), c.hits ? hitEvents : renderEvents);
    }
}

TEST_F(ThumbnailCacheTests, LumpsReboundToASavedFileAreAnsweredFromTheCache) {
    test::TempFolder temp;
    const auto& registry = radidu::GameProfileRegistry::standard();
    auto document = std::make_shared<WADDocument>(std::nullopt, registry.resolve("quake"), temp.path());
    document->setStorage(radidu::TextureContainer(
        {mipmapped("wall", 64, {1, 2}), mipmapped("floor", 32, {3})}, "wad2", "quake"));
    DocumentModel model(document);
    const auto lumps = model.container().lumps;
    for (const auto& lump : lumps)
        ASSERT_TRUE(ask(model.thumbnails(), lump, 32, model.displayRendering()));

    // Writing and reading back the container gives the lumps as a saved file would hold them.
    // `rebased` maps each current id to its lump in that read-back container.
    const auto& formats = radidu::FormatRegistry::standard();
    const auto saved = formats.read(formats.write(model.container()));
    const auto rebased = model.container().rebased(saved);
    ASSERT_TRUE(rebased);
    auto moved = model.container();
    for (auto& lump : moved.lumps)
        lump = rebased->at(lump.id());
    // Swapping in the rebound lumps starts a thumbnail move, and the wait makes the cache see it
    // before the asks below.
    model.replaceContainerOutsideUndo(moved);
    model.thumbnailMove().waitForFinished();

    Recording recording;
    for (const auto& lump : model.container().lumps)
        ASSERT_TRUE(ask(model.thumbnails(), lump, 32, model.displayRendering()));
    // Both textures must be served from the entries rendered before the save.
    EXPECT_EQ(recorded(recording), (std::vector<std::string>{"thumb_cache_hit", "thumb_cache_hit"}));
    test::finishBackgroundWork();
}

TEST_F(ThumbnailCacheTests, AnswersReachTheReceiverOnItsThreadAndNeverAfterItIsGone) {
    const Lump lump = mipmapped("wall", 64);
    auto receiver = std::make_unique<QObject>();
    std::optional<QImage> answered;
    QThread* answeredOn = nullptr;
    // The callback records where it ran. The answer must arrive on the application's main thread.
    cache.thumbnail(lump, 64, rendering("quake"), 1, {}, receiver.get(), [&](ThumbnailCache::Answer image) {
        answered = std::move(image);
        answeredOn = QThread::currentThread();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }));
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(answered->width(), 64);

    bool late = false;
    // Gamma 0.5 forces a fresh render. The receiver is deleted right after queueing, so the
    // callback must never run.
    cache.thumbnail(lump, 64, rendering("quake", 0.5), 2, {}, receiver.get(),
                    [&](ThumbnailCache::Answer) { late = true; });
    receiver.reset();
    // Waiting on a clock query queued after the request lets the request finish first, because
    // requests run in order.
    cache.clock().waitForFinished();
    // Delivers any queued callbacks, so one that had been posted to the deleted receiver would
    // have set `late`.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(late);
}

TEST_F(ThumbnailCacheTests, ACacheGoingAwayAnswersWhatIsStillQueuedWithNone) {
    // Fifty 256-pixel renders are queued and the cache is destroyed at once. Every future must
    // already be finished afterwards, answered with none where not yet rendered.
    auto doomed = std::make_unique<ThumbnailCache>(DocumentModel::thumbnailByteLimit);
    std::vector<QFuture<ThumbnailCache::Answer>> answers;
    for (int i = 0; i < 50; ++i)
        answers.push_back(doomed->thumbnail(mipmapped("wall", 256), 256, rendering("quake"), i));
    doomed.reset();
    for (auto& answer : answers)
        EXPECT_TRUE(answer.isFinished());
}
TEST_F(ThumbnailCacheTests, OneRequestAtATimeInTheOrderAsked) {
    // Waiting for an answer must not run work beside the executor: the clock counts every request asked
    // before it, and the last answer comes after all of them.
    std::vector<Lump> lumps;
    // Twenty lumps with different pixels, so no request can hit another's entry.
    for (int i = 0; i < 20; ++i)
        lumps.push_back(mipmapped("wall", 256, {static_cast<std::uint8_t>(i)}));
    QFuture<ThumbnailCache::Answer> last;
    for (const auto& lump : lumps)
        last = cache.thumbnail(lump, 256, rendering("quake"), 0);
    // The clock query is queued after all twenty requests, so it reads 20 only if each of them was
    // handled first.
    EXPECT_EQ(cache.clock().result(), 20);
    ASSERT_TRUE(last.result());
    for (const auto& lump : lumps)
        EXPECT_TRUE(cache.contains(lump.id()).result());
}
