/*
 * Tests of what the lump inspector shows: the fact rows, the mip strip and the issue list. The
 * fixture builds a document model from test lumps, renders facts for one lump into rows and looks
 * up row values by label. Most tests check widgets built directly. Tests that use show and select
 * drive the live inspector, whose statistics arrive asynchronously, so they wait on the rendered
 * signal or on validation to finish before checking.
 */
#include "InspectorFixtures.h"

#include "Style/Theme.h"
#include "Views/InspectorFacts.h"
#include "Views/IssueList.h"
#include "Views/MipStrip.h"
#include "Views/PixelImage.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QLabel>
#include <QSignalSpy>

using namespace texelforge;
using test::mipmapped;
using Row = InspectorFacts::Row;

namespace {

struct InspectorFactsTests : test::InspectorTest {
    // Builds a connected map at /maps/name whose usage lists the given texture names; the other
    // optional parts stay empty.
    static ConnectedMap connected(const std::string& name, std::vector<std::string> textureNames) {
        return ConnectedMap{std::filesystem::path("/maps") / name,
                            radidu::MapUsage::Map{name, std::move(textureNames), {}}, std::nullopt,
                            std::nullopt};
    }

    // A fresh grid per call, so rows reflect only this lump, model and statistics; with no
    // statistics the grid shows ellipses where counts would go.
    std::vector<Row> facts(DocumentModel& model, const radidu::Lump& lump,
                           const std::optional<radidu::TextureStatistics>& statistics = std::nullopt) {
        InspectorFacts grid;
        grid.setContent(lump, model, statistics);
        return grid.shownRows();
    }

    // The first row with a matching label wins; the "(no row)" sentinel lets a test assert that a
    // row is hidden, not just that it has a value.
    static QString value(const std::vector<Row>& rows, const QString& label) {
        for (const auto& row : rows)
            if (row.label == label) return row.value;
        return QStringLiteral("(no row)");
    }
};

// The horizontal ellipsis shown as a placeholder until statistics are known.
const QString ellipsis = QString(QChar(0x2026));

} // namespace

TEST_F(InspectorFactsTests, AnOpaqueLumpShowsItsKindSizeAndTypeByte) {
    struct Case {
        std::uint8_t type;
        const char* shown;
    };
    // Only bytes from 0x20 to 0x7E get their character in parentheses; control bytes, 0x7F and
    // bytes above 0x7F show hex alone.
    for (const auto& c : std::vector<Case>{{0x7F, "0x7F"},
                                           {0x20, "0x20 ( )"},
                                           {0x43, "0x43 (C)"},
                                           {0x44, "0x44 (D)"},
                                           {0x1F, "0x1F"},
                                           {0x7E, "0x7E (~)"},
                                           {0x00, "0x00"},
                                           {0xFF, "0xFF"}})
        EXPECT_EQ(InspectorFacts::lumpType(c.type), QString::fromUtf8(c.shown)) << int(c.type);

    const auto palette = test::opaqueOfType("palette", 0x40, 768);
    auto owned = model({palette});
    EXPECT_EQ(
        facts(*owned, palette),
        (std::vector<Row>{{"Type", "Palette"}, {"Size on disk", "768 bytes"}, {"Lump type", "0x40 (@)"}}));
    const auto odd = test::opaqueOfType("odd", 0x7F, 12);
    // Index 2 is the third row, the lump type, after Type and Size on disk.
    EXPECT_EQ(facts(*model({odd}), odd)[2], (Row{"Lump type", "0x7F"}));
}

TEST_F(InspectorFactsTests, ATextureShowsItsFactsWithFullbrightPixelsOnlyWhereTheGameHasThem) {
    const auto wall = mipmapped("wall", 16, {0, 230, 231});
    auto quake = model({wall});
    EXPECT_EQ(facts(*quake, wall), (std::vector<Row>{{"Type", "Mip texture"},
                                                     {"Dimensions", "16 × 16 px"},
                                                     {"Size on disk", "380 bytes"},
                                                     {"Colors used", ellipsis},
                                                     {"Fullbright px", ellipsis},
                                                     {"Surface", "Solid"}}));
    struct Case {
        const char* game;
        radidu::TextureStatistics statistics;
        const char* colors;
        const char* fullbright; // null: no row
    };
    // Colors read "n of 256". Only the quake profile adds a Fullbright row, and a zero count there
    // reads "None"; the other profiles drop the row whatever the statistics say.
    for (const auto& c : std::vector<Case>{{"quake", {3, 170}, "3 of 256", "170"},
                                           {"quake", {1, 0}, "1 of 256", "None"},
                                           {"quake", {256, 12345}, "256 of 256", "12345"},
                                           {"hexen2", {3, 170}, "3 of 256", nullptr},
                                           {"halflife", {3, 0}, "3 of 256", nullptr}}) {
        SCOPED_TRACE(c.game);
        auto owned = model({wall}, c.game);
        const auto rows = facts(*owned, wall, c.statistics);
        EXPECT_EQ(value(rows, "Colors used"), c.colors);
        EXPECT_EQ(value(rows, "Fullbright px"), c.fullbright ? c.fullbright : "(no row)");
    }
}

TEST_F(InspectorFactsTests, TheSurfaceNamesTheKindAndTheAnimationFrame) {
    struct Case {
        const char* name;
        const char* surface;
    };
    // The surface kind comes from the name: '*' gives liquid, a sky prefix gives sky, '+' with a
    // digit gives an animation frame, and '+' with a letter gives an alternate frame counted from
    // 'a' as 0.
    for (const auto& c : std::vector<Case>{{"wall", "Solid"},
                                           {"sky4", "Sky"},
                                           {"*water1", "Liquid"},
                                           {"+1slime", "Animated (frame 1)"},
                                           {"+aslime", "Alternate animation (frame 0)"}}) {
        const auto lump = mipmapped(c.name, 16);
        auto owned = model({lump});
        EXPECT_EQ(value(facts(*owned, lump), "Surface"), QString::fromUtf8(c.surface)) << c.name;
    }
}

TEST_F(InspectorFactsTests, UsedByListsTheConnectedMapsThatUseTheTextureInAnyCase) {
    const auto wall = mipmapped("wall", 16);
    auto owned = model({wall, mipmapped("floor", 16)});
    // With no connected maps at all the Used by row is hidden, unlike the "No connected map" text
    // shown once maps exist.
    EXPECT_EQ(value(facts(*owned, wall), "Used by"), "(no row)");
    struct Case {
        std::vector<ConnectedMap> maps;
        const char* usedBy;
    };
    // Names match without regard to case; one match gives a bare file name, and three are joined
    // with commas and a final "and".
    for (const auto& c :
         std::vector<Case>{{{connected("e1m1.bsp", {"floor"})}, "No connected map"},
                           {{connected("e1m1.bsp", {"WALL"}), connected("e1m2.bsp", {"floor"})}, "e1m1.bsp"},
                           {{connected("a.map", {"wall"}), connected("b.bsp", {"Wall"}),
                             connected("c.rmf", {"wALL", "floor"})},
                            "a.map, b.bsp, and c.rmf"}}) {
        owned->setConnectedMaps(c.maps);
        // The facts are only meaningful once the model has built usage from the maps just set.
        ASSERT_TRUE(owned->mapUsage());
        EXPECT_EQ(value(facts(*owned, wall), "Used by"), QString::fromUtf8(c.usedBy));
    }
}

TEST_F(InspectorFactsTests, TheRenderedStatisticsReplaceTheEllipsesAndFollowTheGame) {
    const auto wall = mipmapped("wall", 16, {0, 230, 231});
    auto& model = show({wall});
    select({wall});
    auto& shown = inspector();
    // Right after selection the statistics have not been rendered, so the placeholder shows.
    EXPECT_EQ(value(shown.facts().shownRows(), "Fullbright px"), ellipsis);
    QSignalSpy rendered(&shown, &LumpInspector::rendered);
    // Rendering runs in the background; wait up to ten seconds for it to emit.
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(value(shown.facts().shownRows(), "Colors used"), "3 of 256");
    EXPECT_EQ(value(shown.facts().shownRows(), "Fullbright px"), "170");
    // Values can be selected and copied.
    EXPECT_TRUE(shown.facts().valueLabel(0)->textInteractionFlags() & Qt::TextSelectableByMouse);

    // Switching the profile hides the fullbright row at once and starts another render, hence the
    // second wait.
    model.chooseGame(radidu::GameProfileRegistry::standard().resolve("hexen2"));
    EXPECT_EQ(value(shown.facts().shownRows(), "Fullbright px"), "(no row)");
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(value(shown.facts().shownRows(), "Colors used"), "3 of 256");
}

TEST_F(InspectorFactsTests, TheMipStripDrawsLevelZeroSeventyTwoPointsLongAndNoSideUnderThree) {
    struct Case {
        QSize levelZero;
        std::vector<QSize> levels;
        std::vector<QSizeF> frames;
    };
    // Level zero's longer side is scaled to 72 points and each later level halves, but no side
    // drops below 3. For 512 × 16 the height would be 16 × 72 / 512 = 2.25, so it becomes 3; 1 × 1
    // scales up to 72 × 72.
    for (const auto& c : std::vector<Case>{
             {{64, 64}, {{64, 64}, {32, 32}, {16, 16}, {8, 8}}, {{72, 72}, {36, 36}, {18, 18}, {9, 9}}},
             {{512, 16}, {{512, 16}, {256, 8}, {128, 4}, {64, 2}}, {{72, 3}, {36, 3}, {18, 3}, {9, 3}}},
             {{16, 64}, {{16, 64}, {8, 32}}, {{18, 72}, {9, 36}}},
             {{1, 1}, {{1, 1}}, {{72, 72}}}}) {
        SCOPED_TRACE(testing::Message() << c.levelZero.width() << "x" << c.levelZero.height());
        MipStrip strip;
        std::vector<QImage> images;
        for (const QSize& size : c.levels)
            images.emplace_back(size, QImage::Format_ARGB32_Premultiplied);
        strip.setImages(c.levelZero, images);
        ASSERT_EQ(strip.itemCount(), static_cast<int>(c.frames.size()));
        for (int i = 0; i < strip.itemCount(); ++i) {
            EXPECT_EQ(strip.frame(i), c.frames[static_cast<std::size_t>(i)]) << "level " << i;
            const QSize& size = c.levels[static_cast<std::size_t>(i)];
            EXPECT_EQ(strip.item(i).accessibleName(),
                      QStringLiteral("Mip %1: %2 × %3").arg(i).arg(size.width()).arg(size.height()));
            // Each item carries exactly one label, showing its level's width.
            const auto labels = strip.item(i).findChildren<QLabel*>();
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0]->text(), QString::number(size.width()));
        }
    }

    // Level 0 of the 512 × 16 texture keeps its proportions inside its 3-point-high frame.
    MipStrip strip;
    strip.setImages({512, 16}, {QImage(512, 16, QImage::Format_ARGB32_Premultiplied)});
    EXPECT_EQ(strip.image(0).size(), QSize(72, 3));
    // The drawn image keeps 512:16, so its height is 72 × 16 / 512 = 2.25 inside the 3-point
    // frame.
    EXPECT_EQ(strip.image(0).imageRect().size(), QSizeF(72, 2.25));
}

TEST_F(InspectorFactsTests, IssuesShowTheirSentencesBehindTheSymbolOfTheirSeverity) {
    IssueList list;
    const QColor secondary = list.palette().color(QPalette::PlaceholderText);
    // An empty list still shows one line, "No issues", with a checkmark in the placeholder color.
    EXPECT_EQ(list.lines(), (std::vector<IssueList::Line>{{"checkmark.circle", secondary, "No issues"}}));

    const radidu::Issue size(radidu::Issue::Kind::sizeNotMultiple(24, 24, 16));
    const radidu::Issue frames(radidu::Issue::Kind::animationFramesMissing({"+1lava"}));
    const radidu::Issue glow(radidu::Issue::Kind::fullbrightPixels(12));
    list.setIssues({size, frames, glow});
    const auto message = [](const radidu::Issue& issue) {
        return texelforgekit::LumpDescription::message(issue);
    };
    // Severity picks the symbol and color: the size issue shows as an error, missing frames as a
    // warning, and fullbright pixels as information in the secondary color. The text comes from
    // LumpDescription::message.
    EXPECT_EQ(list.lines(), (std::vector<IssueList::Line>{
                                {"xmark.octagon.fill", Theme::error(), message(size)},
                                {"exclamationmark.triangle.fill", Theme::warning(), message(frames)},
                                {"info.circle", secondary, message(glow)}}));
    // Clearing the issues returns the list to its single placeholder line.
    list.setIssues({});
    EXPECT_EQ(list.lines().size(), 1u);
}

TEST_F(InspectorFactsTests, TheInspectorListsTheModelsFindingsForTheLump) {
    // 24 pixels is no multiple of 16.
    const auto odd = test::texture("odd", 24, 24);
    auto& model = show({odd});
    // Validation runs in the background; selecting before it ends could show no findings.
    model.refreshDerived(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isValidating(); }, 10000));
    select({odd});
    const auto lines = inspector().issues().lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().symbol, "xmark.octagon.fill");
    // 24 × 24 against a multiple of 16 gives a size error, which is expected to come first.
    EXPECT_EQ(lines.front().text, texelforgekit::LumpDescription::message(
                                      radidu::Issue(radidu::Issue::Kind::sizeNotMultiple(24, 24, 16))));
    screenshot("inspector-issues");
}
