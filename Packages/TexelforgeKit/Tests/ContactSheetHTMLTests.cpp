/*
 * Tests ContactSheetHTML, which writes one HTML page for a SheetContent. The page is compared
 * against a stored golden file, and the tests also cover escaping of text from data and image file
 * names built from per-lump numbers. They check tile markup and the style rules that follow sizes
 * and options, header and page icons embedded as base64, and the footer link. Pages get a fixed
 * time and entries numbered from 1 in section order.
 */
#include "TexelforgeKit/Sheets/ContactSheetHTML.h"
#include "TexelforgeKit/Sheets/SheetPageRenderer.h"

#include "EnglishLocale.h"
#include "SheetFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace texelforgekit;
using namespace sheetfixtures;
using radidu::Lump;
using Options = ContactSheetOptions;

namespace {

// Pages take this fixed moment instead of the current one, so the golden comparison gives the same
// result on every run.
const QDateTime may5(QDate(2025, 5, 5), QTime(12, 0));

// Numbers the entries 1, 2, 3… walking sections in order. If an id appears twice, emplace keeps
// its first number.
std::unordered_map<radidu::UUID, std::int64_t> numbered(const SheetContent& content) {
    std::unordered_map<radidu::UUID, std::int64_t> numbers;
    std::int64_t next = 1;
    for (const auto& section : content.sections())
        for (const auto& entry : section.entries)
            numbers.emplace(entry.id(), next++);
    return numbers;
}

ContactSheetHTML page(const SheetContent& content, Options options = {},
                      std::optional<QByteArray> appIcon = std::nullopt) {
    return ContactSheetHTML(content, options, may5, std::move(appIcon), numbered(content));
}

// A golden file that cannot be opened yields an empty string, so the comparison fails instead of
// the test stopping.
QString golden(const char* name) {
    QFile file(QStringLiteral(TEXELFORGE_KIT_GOLDEN "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(ContactSheetHTML, TheWholePageOfATinySheet) {
    const testsupport::ScopedLocale english;
    // Skies never make an icon, so the page holds no image data.
    const SheetContent content =
        contactSheet({lump("sky1", 32, 16), lump("sky&<'b>\"", 16, 32)}, "quake", "tiny's.wad");
    // The second name and the file name hold quotes, an apostrophe, "&" and angle brackets, so the
    // golden page also fixes how they are escaped.
    const QString html = page(content).html();
    // With TEXELFORGE_WRITE_GOLDEN set, this run's page overwrites the golden file before the
    // comparison, which then passes by construction.
    if (qEnvironmentVariableIsSet("TEXELFORGE_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(TEXELFORGE_KIT_GOLDEN "/ContactSheetTiny.html"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(html.toUtf8());
    }
    EXPECT_EQ(html, golden("ContactSheetTiny.html"));
}

TEST(ContactSheetHTML, EscapesTextFromData) {
    EXPECT_EQ(ContactSheetHTML::escaped(QStringLiteral("a&b<c>d\"e'f")),
              QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&#39;f"));
    EXPECT_EQ(ContactSheetHTML::escaped(QStringLiteral("&<")), QStringLiteral("&amp;&lt;"));
    // Escaping is applied once to raw text, so input that already looks like an entity gets its
    // "&" escaped again. The page check below, that no "&amp;amp;" appears, shows each name is
    // escaped only once.
    EXPECT_EQ(ContactSheetHTML::escaped(QStringLiteral("&lt;")), QStringLiteral("&amp;lt;"));

    const SheetContent content = contactSheet({lump("a&<b", 64, 64)}, "quake", "it's.wad");
    const QString html = page(content).html();
    EXPECT_TRUE(html.contains(QStringLiteral("data-name=\"a&amp;&lt;b\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("alt=\"a&amp;&lt;b\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"n\">a&amp;&lt;b</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>it&#39;s.wad \u00B7 contact sheet</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>it&#39;s.wad</h1>")));
    EXPECT_FALSE(html.contains(QStringLiteral("&amp;amp;")));
}

TEST(ContactSheetHTML, ANameMadeToLookLikeMarkupStaysAName) {
    const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>");
    const SheetContent content = contactSheet({lump(hostile.toStdString(), 64, 64)});
    const QString html = page(content).html();
    // The raw markup never appears. The script must not use HTML-parsing DOM properties and must
    // set the large view's caption through textContent from data-name.
    EXPECT_FALSE(html.contains(hostile));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
    // The large view takes names as text and attributes only.
    const QString script = ContactSheetHTML::script();
    EXPECT_FALSE(script.contains(QStringLiteral("innerHTML")));
    EXPECT_FALSE(script.contains(QStringLiteral("outerHTML")));
    EXPECT_FALSE(script.contains(QStringLiteral("insertAdjacentHTML")));
    EXPECT_TRUE(script.contains(QStringLiteral("textContent=t.dataset.name")));
}

TEST(ContactSheetHTML, ImageFileNames) {
    const Lump blue = lump("{blue", 64, 64), stars = lump("**+\xC3\xA9+", 64, 64), big = lump("big", 64, 64),
               loose = lump("loose_one-2", 64, 64);
    const SheetContent content = contactSheet({blue, stars, big, loose});
    const ContactSheetHTML html(content, Options(), may5, std::nullopt,
                                {{blue.id(), 7}, {stars.id(), 12}, {big.id(), 12345}});
    const auto& entries = content.directory().entries;
    // A file name is the number padded to four digits, "-", and the name with some characters
    // dropped: here '{', '*', '+' and 'é' go while '_' and '-' stay. A name left empty gives just
    // the number, a five-digit number is kept whole, and a missing number is 0.
    EXPECT_EQ(html.fileName(entries[0]), "0007-blue.png");
    EXPECT_EQ(html.fileName(entries[1]), "0012.png");
    EXPECT_EQ(html.fileName(entries[2]), "12345-big.png");
    EXPECT_EQ(html.fileName(entries[3]), "0000-loose_one-2.png"); // no number counts as 0
    EXPECT_TRUE(html.html().contains(QStringLiteral("src=\"textures/0007-blue.png\"")));
}

TEST(ContactSheetHTML, TilesAndTheStyleFollowSizesAndOptions) {
    const testsupport::ScopedLocale english;
    const SheetContent content = contactSheet({lump("tall", 64, 128), lump("{fence", 64, 64)});
    const QString html = page(content).html();
    // The image carries its own size as width, height and aspect-ratio and loads lazily. Medium
    // tiles give grid columns of at least 120px, small 80px and large 180px.
    EXPECT_TRUE(
        html.contains(QStringLiteral("<img class=\"tall\" src=\"textures/0001-tall.png\" alt=\"tall\" "
                                     "width=\"64\" height=\"128\" style=\"aspect-ratio:64/128\" "
                                     "loading=\"lazy\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("data-size=\"64 \u00D7 128\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"d\">64 \u00D7 128</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img class=\"wide see\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("minmax(120px,1fr)")));
    EXPECT_FALSE(html.contains(QStringLiteral(".im{background:none}")));

    Options small;
    small.tileSize = Options::TileSize::small;
    small.tileBackgrounds = false;
    const QString smallPage = page(content, small).html();
    EXPECT_TRUE(smallPage.contains(QStringLiteral("minmax(80px,1fr)")));
    // Turning tile backgrounds off appends one rule clearing .im's background as the last line of
    // the style.
    EXPECT_TRUE(smallPage.contains(QStringLiteral("}\n.im{background:none}\n</style>")));
    Options large;
    large.tileSize = Options::TileSize::large;
    EXPECT_TRUE(page(content, large).html().contains(QStringLiteral("minmax(180px,1fr)")));
}

TEST(ContactSheetHTML, IconsOnlyWhereThereAreAny) {
    const SheetContent skies = contactSheet({lump("sky1", 64, 64)});
    const SheetContent wall =
        contactSheet({colouredLump("wall", 64, 64, radidu::RGB8{255, 0, 0})}, "halflife");
    EXPECT_EQ(page(skies).headerIcon(), std::nullopt);
    const QString plain = page(skies).html();
    EXPECT_FALSE(plain.contains(QStringLiteral("class=\"icon\"")));
    EXPECT_FALSE(plain.contains(QStringLiteral("rel=\"icon\"")));

    // A wall texture gives a 112×112 PNG icon whose centre is the wall's red within a tolerance of
    // 4. Skies give none, and then neither the icon image nor the page icon link is written.
    const auto icon = page(wall).headerIcon();
    ASSERT_TRUE(icon.has_value());
    const QImage image = QImage::fromData(*icon, "PNG");
    EXPECT_EQ(image.size(), QSize(112, 112));
    EXPECT_TRUE(near(image.pixelColor(56, 56), QColor(255, 0, 0), 4));

    // The app icon bytes are only base64-encoded into the link, not checked as an image.
    const QByteArray appIcon("\x89PNG fake", 9);
    const QString withIcons = page(wall, {}, appIcon).html();
    EXPECT_TRUE(withIcons.contains(QStringLiteral("<img class=\"icon\" src=\"data:image/png;base64,") +
                                   QString::fromLatin1(icon->toBase64()) + QStringLiteral("\" alt=\"\">\n")));
    EXPECT_TRUE(withIcons.contains(
        QStringLiteral("<link rel=\"icon\" type=\"image/png\" href=\"data:image/png;base64,") +
        QString::fromLatin1(appIcon.toBase64()) + QStringLiteral("\">\n<style>")));
}

TEST(ContactSheetHTML, TheClaimLinksTheWebsite) {
    const QString html = page(contactSheet({lump("a", 64, 64)})).html();
    // The footer's claim ends in a link whose address is the website and whose text is its host.
    const QString host = SheetPageRenderer::websiteHost();
    const QString link = QStringLiteral("<a href=\"") + SheetPageRenderer::website().toString() +
                         QStringLiteral("\">") + host + QStringLiteral("</a>");
    EXPECT_TRUE(html.contains(QStringLiteral("<span>Contact sheet made with Texelforge \u00B7 ") + link +
                              QStringLiteral("</span></footer>")));
    EXPECT_EQ(html.count(host), 2); // the link's address and its text
}
