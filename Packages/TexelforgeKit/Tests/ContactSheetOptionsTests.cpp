/*
 * Tests ContactSheetOptions. Decoding from JSON goes key by key, each unreadable key falls back to
 * its default, and anything that is not an object is refused. Encoding writes all eight keys and
 * round-trips, and a stored gamma is kept as given while effectiveGamma clamps it. Also covered:
 * choosing the nearer of two paper sizes, the metrics and TileStyle of each tile size, and that
 * turning tile backgrounds off clears only the tile background, keeping the page colour.
 */
#include "TexelforgeKit/Sheets/ContactSheetOptions.h"
#include "TexelforgeKit/Text/SystemFont.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace texelforgekit;
using Options = ContactSheetOptions;

namespace {

// A decode failure is reported and default options are returned, so the comparison still runs.
Options decode(const char* json) {
    const auto options = Options::fromJSON(QByteArray(json));
    EXPECT_TRUE(options.has_value()) << json;
    return options.value_or(Options());
}

} // namespace

TEST(ContactSheetOptions, DecodesEachFieldOnItsOwn) {
    Options stored;
    stored.format = Options::Format::html;
    stored.textures = Options::Textures::selected;
    stored.tileSize = Options::TileSize::large;
    stored.dark = true;
    stored.paper = Options::Paper::usLetter;
    stored.tileBackgrounds = false;
    stored.headerAndFooter = false;
    stored.gamma = 0.9;

    // In the third case "dark":"yes" has the wrong type and "docx" is no known format, so only
    // those two fields keep their defaults (pdf, not dark) while the rest match stored.
    Options fallback = stored;
    fallback.format = Options::Format::pdf;
    fallback.dark = false;
    // Every value in the fourth case has the wrong JSON type or an unknown raw value; raw values
    // match case exactly, so "Large" fails. Every field therefore falls back.
    Options wrongTypes;
    wrongTypes.tileBackgrounds = true;

    struct Case {
        const char* json;
        Options options;
    };
    const Case cases[] = {
        {"{}", Options()},
        {R"({"format":"html","textures":"selected","tileSize":"large","dark":true,"paper":"usLetter",)"
         R"("tileBackgrounds":false,"headerAndFooter":false,"gamma":0.9,"unknown":1})",
         stored},
        // The order of the keys does not matter; a bad raw value and a wrong type fall back alone.
        {R"({"gamma":0.9,"headerAndFooter":false,"tileBackgrounds":false,"paper":"usLetter","dark":"yes",)"
         R"("tileSize":"large","textures":"selected","format":"docx"})",
         fallback},
        {R"({"format":1,"textures":null,"tileSize":"Large","tileBackgrounds":"false","gamma":"0.9"})",
         wrongTypes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decode(c.json), c.options);
    }
}

// Empty data, an array, a bare number, truncated JSON and a bare string all give none rather than
// default options.
TEST(ContactSheetOptions, RefusesDataThatIsNoObject) {
    for (const char* json : {"", "[]", "0.7", "{\"format\":", "\"pdf\""})
        EXPECT_EQ(Options::fromJSON(QByteArray(json)), std::nullopt) << json;
}

TEST(ContactSheetOptions, EncodesEveryKeyAndRoundTrips) {
    // QJsonObject keeps its keys sorted, hence the alphabetical list. The defaults are pdf, shown,
    // medium, a4, not dark and gamma 0.7.
    const QJsonObject object = Options().jsonObject();
    EXPECT_EQ(object.keys(), (QStringList{"dark", "format", "gamma", "headerAndFooter", "paper", "textures",
                                          "tileBackgrounds", "tileSize"}));
    EXPECT_EQ(object.value("format").toString(), "pdf");
    EXPECT_EQ(object.value("textures").toString(), "shown");
    EXPECT_EQ(object.value("tileSize").toString(), "medium");
    EXPECT_EQ(object.value("paper").toString(), "a4");
    EXPECT_EQ(object.value("dark"), QJsonValue(false));
    EXPECT_EQ(object.value("gamma"), QJsonValue(0.7));
    EXPECT_EQ(Options::fromJSON(Options().json()), Options());

    Options other;
    // A gamma of 0.75 alone makes the options unequal to the defaults, so gamma takes part in
    // equality.
    other.gamma = 0.75;
    EXPECT_NE(other, Options());
    other.paper = Options::Paper::usLetter;
    other.format = Options::Format::png;
    EXPECT_EQ(Options::fromJSON(other.json()), other);
}

TEST(ContactSheetOptions, GammaIsKeptAsStoredAndClampedWhereItIsUsed) {
    // 0.3 is kept as decoded and written back unchanged; only effectiveGamma raises it to 0.5.
    const Options low = decode(R"({"gamma":0.3})");
    EXPECT_EQ(low.gamma, 0.3);
    EXPECT_EQ(low.effectiveGamma(), 0.5);
    EXPECT_EQ(low.jsonObject().value("gamma").toDouble(), 0.3);

    struct Case {
        double gamma, effective;
    };
    // effectiveGamma clamps to 0.5…1.0, and a negative value or NaN gives 0.5.
    for (const Case c :
         {Case{1.4, 1.0}, Case{0.5, 0.5}, Case{0.85, 0.85}, Case{-1, 0.5}, Case{std::nan(""), 0.5}}) {
        Options options;
        options.gamma = c.gamma;
        EXPECT_EQ(options.effectiveGamma(), c.effective) << c.gamma;
    }
}

TEST(ContactSheetOptions, ClosestPaper) {
    struct Case {
        QSizeF size;
        Options::Paper paper;
    };
    // The distance is the sum of the width and height differences. 603.5×817 is 8.5 + 25 = 33.5
    // from A4 (595×842) and 8.5 + 25 = 33.5 from US Letter (612×792), a tie that goes to A4. 0×0
    // is 1404 from Letter and 1437 from A4, so Letter wins.
    const Case cases[] = {
        {{612, 792}, Options::Paper::usLetter},
        {{620, 790}, Options::Paper::usLetter},
        {{595, 842}, Options::Paper::a4},
        {{603.5, 817}, Options::Paper::a4}, // a tie at 33.5 goes to A4
        {{0, 0}, Options::Paper::usLetter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Options::paperClosestTo(c.size), c.paper) << c.size.width() << " × " << c.size.height();
    EXPECT_EQ(Options::paperSize(Options::Paper::a4), QSizeF(595, 842));
    EXPECT_EQ(Options::paperSize(Options::Paper::usLetter), QSizeF(612, 792));
}

TEST(ContactSheetOptions, MetricsAndStyleOfEachTileSize) {
    struct Case {
        Options::TileSize size;
        qreal tileSide, labelHeight, tileSpacing;
        qreal checkerSquare, cornerRadius, imageInset, labelGap, nameLineHeight, detailOffset;
        qreal nameFont, detailFont;
    };
    const Case cases[] = {
        {Options::TileSize::small, 46, 22, 9, 4, 3, 3, 2.5, 9, 7.5, 5.5, 5},
        {Options::TileSize::medium, 68, 24, 11, 5, 4, 4, 3, 10, 9, 7, 6.3},
        {Options::TileSize::large, 104, 26, 13, 8, 5, 6, 3.5, 12, 10, 8.5, 7.5},
    };
    // Only tileSide, labelHeight and tileSpacing change with the size. The margin of 34 and the
    // header height of 60 are Metrics defaults.
    for (const auto& c : cases) {
        SCOPED_TRACE(Options::rawValue(c.size).toStdString());
        SheetPages::Metrics expected;
        expected.tileSide = c.tileSide;
        expected.labelHeight = c.labelHeight;
        expected.tileSpacing = c.tileSpacing;
        EXPECT_EQ(Options::metrics(c.size), expected);
        EXPECT_EQ(expected.margin, 34);
        EXPECT_EQ(expected.headerHeight, 60);

        Options options;
        options.tileSize = c.size;
        const TileStyle style = TileStyle::contactSheet(options);
        EXPECT_EQ(style.checkerSquare, c.checkerSquare);
        EXPECT_EQ(style.cornerRadius, c.cornerRadius);
        EXPECT_EQ(style.imageInset, c.imageInset);
        EXPECT_EQ(style.labelGap, c.labelGap);
        EXPECT_EQ(style.nameLineHeight, c.nameLineHeight);
        EXPECT_EQ(style.detailOffset, c.detailOffset);
        EXPECT_EQ(style.nameFont, SystemFont::monospaced(c.nameFont));
        EXPECT_EQ(style.detailFont, SystemFont::regular(c.detailFont));
        // The header does not depend on the tile size.
        EXPECT_EQ(style.titleFont, SystemFont::emphasized(9));
        EXPECT_EQ(style.headerTitleFont, SystemFont::emphasized(15));
        EXPECT_EQ(style.headerFont, SystemFont::regular(9.5));
        EXPECT_EQ(style.countsFont, SystemFont::regular(8.5));
        EXPECT_EQ(style.sectionCountFont, SystemFont::regular(9));
        EXPECT_EQ(style.headerIconSide, 44);
        EXPECT_EQ(style.headerIconGap, 12);
        EXPECT_EQ(style.headerLineHeights, (std::vector<qreal>{19, 13, 12}));
    }
}

TEST(ContactSheetOptions, TileBackgroundsOffGiveAClearTileButKeepThePage) {
    for (const bool dark : {false, true}) {
        Options options;
        options.dark = dark;
        // Built with the medium size's fonts, this screen style gives the colours and footer font
        // a contact sheet must share while backgrounds are on.
        const TileStyle screen(dark, SystemFont::monospaced(7), SystemFont::regular(6.3),
                               SystemFont::emphasized(9));
        const TileStyle with = TileStyle::contactSheet(options);
        EXPECT_EQ(with.tileBackground, screen.tileBackground);
        EXPECT_EQ(with.page, screen.page);
        EXPECT_EQ(with.link, screen.link);
        EXPECT_EQ(with.footerFont, screen.footerFont);

        options.tileBackgrounds = false;
        const TileStyle without = TileStyle::contactSheet(options);
        // With backgrounds off the tile background is fully transparent, but the page colour
        // stays. The dark page differs from the light one.
        EXPECT_EQ(without.tileBackground.alpha(), 0);
        EXPECT_EQ(without.page, screen.page);
    }
    Options dark;
    dark.dark = true;
    EXPECT_NE(TileStyle::contactSheet(dark).page, TileStyle::contactSheet(Options()).page);
}
