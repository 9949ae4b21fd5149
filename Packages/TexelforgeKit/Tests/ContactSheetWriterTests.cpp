/*
 * Checks the contact-sheet writer from end to end: the paths it reports for a chosen location,
 * what its PNG, PDF and web-page outputs hold, how it reports progress, and what it leaves behind
 * when a write is cancelled or fails. The helpers build a writer from a given number of plain
 * 64×64 textures and one fixed time. Each write stages its output and then hands it to a placement
 * callback. The tests mostly pass moveIntoPlace, and swap in callbacks that record or throw when
 * they check cleanup. The PDF checks count markers in the raw bytes rather than parsing the file.
 */
#include "TexelforgeKit/Sheets/ContactSheetWriter.h"

#include "EnglishLocale.h"
#include "Screenshots.h"
#include "SheetFixtures.h"

#include "TempFolder.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

using namespace texelforgekit;
using namespace sheetfixtures;
using radidu::Lump;
using radidu::testing::TempFolder;
using Options = ContactSheetOptions;
namespace fs = std::filesystem;

namespace {

// One fixed time handed to every writer built here, so each run gives the writer the same date.
const QDateTime may5(QDate(2025, 5, 5), QTime(12, 0));

// Makes textures named wall0, wall1 and so on. The red channel is the index cast to 8 bits, so
// past 255 the colours repeat while the names stay unique.
std::vector<Lump> walls(int count) {
    std::vector<Lump> lumps;
    for (int i = 0; i < count; ++i)
        lumps.push_back(colouredLump("wall" + std::to_string(i), 64, 64,
                                     radidu::RGB8{static_cast<std::uint8_t>(i), 80, 160}));
    return lumps;
}

// Default options with only the output format changed.
Options format(Options::Format format) {
    Options options;
    options.format = format;
    return options;
}

// Used both to compute output paths and to write; the sheet's game is halflife and its source name
// walls.wad.
ContactSheetWriter writer(int textures, Options options) {
    return ContactSheetWriter(contactSheet(walls(textures), "halflife", "walls.wad"), options, may5);
}

// Moves the staged entry over whatever is there.
void moveIntoPlace(const fs::path& staged, const fs::path& destination) {
    // remove_all comes first because rename fails over a non-empty folder, which the web-page
    // output is; on a fresh destination it removes nothing.
    fs::remove_all(destination);
    fs::rename(staged, destination);
}

// Names of the folder's direct entries, sorted so that comparisons don't depend on directory
// order.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray bytes(const fs::path& path) {
    QFile file(path);
    // Gives an empty array when the file can't be opened, so the checks on its content fail rather
    // than throw.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "/Type /Page" objects, not the "/Type /Pages" tree.
qsizetype pageObjects(const QByteArray& pdf) {
    qsizetype count = 0;
    // "/Type /Page" is 11 characters long, so at + 11 is the character after it; an "s" there
    // marks the /Pages tree, which is not counted.
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s") ++count;
    return count;
}

} // namespace

TEST(ContactSheetWriter, OutputsForAChosenLocation) {
    struct Case {
        const char* what;
        Options::Format format;
        int textures;
        fs::path chosen;
        std::vector<fs::path> outputs;
    };
    // Only outputs() is called, so the paths are computed without writing anything. At the default
    // settings one page holds 36 textures but not 40, so 40 textures give two PNG pages and 80
    // give three. With several pages, a space and the page number go before the extension, and a
    // name with no extension gains .png. A PDF or a web page gives one output, and for the web
    // page that output is the chosen path itself.
    const Case cases[] = {
        {"PDF", Options::Format::pdf, 100, "/w/walls.pdf", {"/w/walls.pdf"}},
        {"web page", Options::Format::html, 100, "/w/walls", {"/w/walls"}},
        {"one PNG page",
         Options::Format::png,
         36,
         "/w/walls contact sheet.png",
         {"/w/walls contact sheet.png"}},
        {"three PNG pages",
         Options::Format::png,
         80,
         "/w/Walls contact sheet.png",
         {"/w/Walls contact sheet 1.png", "/w/Walls contact sheet 2.png", "/w/Walls contact sheet 3.png"}},
        {"no extension", Options::Format::png, 40, "/w/sheet", {"/w/sheet 1.png", "/w/sheet 2.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writer(c.textures, format(c.format)).outputs(c.chosen), c.outputs);
    }
}

TEST(ContactSheetWriter, PNGPagesOfEachPaper) {
    TempFolder folder;
    for (const auto paper : {Options::Paper::a4, Options::Paper::usLetter}) {
        Options options = format(Options::Format::png);
        options.paper = paper;
        const fs::path chosen = folder / (Options::rawValue(paper).toStdString() + ".png");
        // No progress callback. 50 textures fill two pages, and only the second page is decoded.
        const auto outputs = writer(50, options).write(chosen, {}, moveIntoPlace);
        ASSERT_EQ(outputs.size(), 2u);
        const QImage page = QImage::fromData(bytes(outputs[1]), "PNG");
        // For A4, 1190×1684 is twice the 595×842 MediaBox that the PDF test finds.
        EXPECT_EQ(page.size(), paper == Options::Paper::a4 ? QSize(1190, 1684) : QSize(1224, 1584));
        // With several pages the chosen name itself is never written, only its numbered siblings.
        EXPECT_FALSE(fs::exists(chosen));
    }
    EXPECT_EQ(names(folder.path()),
              (std::vector<std::string>{"a4 1.png", "a4 2.png", "usLetter 1.png", "usLetter 2.png"}));
}

TEST(ContactSheetWriter, APDFPageEachWithItsLinkAndLosslessImages) {
    TempFolder folder;
    for (const bool headerAndFooter : {true, false}) {
        SCOPED_TRACE(headerAndFooter);
        Options options;
        options.headerAndFooter = headerAndFooter;
        // 163 textures fill five pages, and progress is reported once per page, with done running
        // from 1 to 5 and total fixed at 5.
        const ContactSheetWriter sheet = writer(163, options);
        const fs::path chosen = folder / (headerAndFooter ? "with.pdf" : "without.pdf");
        std::vector<std::int64_t> reported;
        sheet.write(
            chosen,
            [&](std::int64_t done, std::int64_t total) {
                EXPECT_EQ(total, 5);
                reported.push_back(done);
                return true;
            },
            moveIntoPlace);
        EXPECT_EQ(reported, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));

        const QByteArray pdf = bytes(chosen);
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        // pageObjects leaves out the /Pages tree, so 5 means one page object per page, each with
        // one link to the website, whether or not the header and footer are shown.
        EXPECT_EQ(pageObjects(pdf), 5);
        EXPECT_EQ(pdf.count("/Subtype /Link"), 5);
        EXPECT_EQ(pdf.count(SheetPageRenderer::website().toString().toUtf8()), 5);
        // No /DCTDecode stream means no JPEG-compressed image, and /FlateDecode streams are
        // deflate-compressed. The MediaBox is A4 in points, the default paper.
        EXPECT_EQ(pdf.count("/DCTDecode"), 0);
        EXPECT_EQ(pdf.count("/MediaBox [0 0 595.000000 842.000000]"), 5);
        EXPECT_GT(pdf.count("/FlateDecode"), 0);
    }
}

TEST(ContactSheetWriter, AWebPageFolderWithAnImageForEachTexture) {
    TempFolder folder;
    std::vector<Lump> lumps = walls(10);
    // The ninth texture's bytes no longer decode to a texture: no image, but still a tile.
    const Lump broken = lumps[8];
    radidu::TextureDirectory dir = directory(lumps, "wad3", "halflife");
    // The ninth entry keeps its facts but now loads an opaque lump named gone, so decoding fails
    // for that texture alone.
    dir.entries[8] = radidu::TextureDirectory::Entry(broken.facts(), 100, [] { return opaqueLump("gone"); });
    std::vector<radidu::UUID> ids;
    for (const auto& lump : lumps)
        ids.push_back(lump.id());
    // The sheet is built from the directory rather than from writer(), so the broken entry is
    // included. The last argument is icon bytes that get embedded in the page.
    const ContactSheetWriter sheet(SheetContent::contactSheet(dir, ids, "walls.wad", 100, profile("halflife"),
                                                              sheetfixtures::format("wad3")),
                                   format(Options::Format::html), may5, QByteArray("icon"));

    std::vector<std::pair<std::int64_t, std::int64_t>> reported;
    const auto outputs = sheet.write(
        folder / "walls",
        [&](std::int64_t done, std::int64_t total) {
            reported.emplace_back(done, total);
            return true;
        },
        moveIntoPlace);
    ASSERT_EQ(outputs, std::vector<fs::path>{folder / "walls"});
    std::vector<std::pair<std::int64_t, std::int64_t>> expected;
    // One step per texture plus one more: 11 steps for 10 textures, counted from 1 to 11, each
    // with a total of 11.
    for (std::int64_t i = 1; i <= 11; ++i)
        expected.emplace_back(i, 11);
    EXPECT_EQ(reported, expected);

    EXPECT_EQ(names(folder.path()), std::vector<std::string>{"walls"});
    EXPECT_EQ(names(folder / "walls"), (std::vector<std::string>{"index.html", "textures"}));
    const auto images = names(folder / "walls" / "textures");
    // Nine images for ten textures, with none for the broken one. Each file is named by its
    // 1-based position in four digits, then the texture's name.
    EXPECT_EQ(images.size(), 9u);
    EXPECT_EQ(images.front(), "0001-wall0.png");
    EXPECT_FALSE(std::count(images.begin(), images.end(), "0009-wall8.png"));
    const QString page = QString::fromUtf8(bytes(folder / "walls" / "index.html"));
    // The page still has a tile that points at the missing image, and the icon bytes appear as a
    // base64 PNG data URL.
    EXPECT_TRUE(page.contains(QStringLiteral("data-src=\"textures/0009-wall8.png\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"data:image/png;base64,aWNvbg==\"")));

    // Indexed images through the palette at the effective gamma of 0.7.
    const QImage first = QImage::fromData(bytes(folder / "walls" / "textures" / "0001-wall0.png"), "PNG");
    EXPECT_EQ(first.size(), QSize(64, 64));
    EXPECT_EQ(first.format(), QImage::Format_Indexed8);
}

TEST(ContactSheetWriter, CancellingOrFailingLeavesNothingBehind) {
    TempFolder folder;
    const fs::path chosen = folder / "walls.pdf";
    // The progress callback returns false at done = 2, so write throws Cancelled before the
    // placement callback is ever called, and staging leaves nothing in the folder.
    const ContactSheetWriter sheet = writer(163, Options());
    bool placed = false;
    EXPECT_THROW(sheet.write(
                     chosen, [](std::int64_t done, std::int64_t) { return done < 2; },
                     [&](const fs::path&, const fs::path&) { placed = true; }),
                 ContactSheetWriter::Cancelled);
    EXPECT_FALSE(placed);
    EXPECT_TRUE(names(folder.path()).empty());

    // A placement that fails: its error comes through and the staging folder still goes.
    EXPECT_THROW(
        writer(2, format(Options::Format::png))
            .write(chosen, {}, [](const fs::path&, const fs::path&) { throw std::runtime_error("full"); }),
        std::runtime_error);
    // Two textures as PNG make one page; the placement's runtime_error comes through unchanged.
    EXPECT_TRUE(names(folder.path()).empty());

    // No folder to stage in.
    try {
        // The chosen path's parent doesn't exist, so staging fails. The error keeps the errno
        // value and a description that names the file.
        sheet.write(folder / "missing" / "walls.pdf", {}, moveIntoPlace);
        ADD_FAILURE() << "no error";
    } catch (const ContactSheetWriter::WriteError& error) {
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("The file “walls.pdf” couldn’t be saved. (No such file or directory)"));
        EXPECT_EQ(error.code(), std::error_code(ENOENT, std::generic_category()));
    }
}

TEST(ContactSheetWriter, ARealWADAsPNGPagesAndWebPage) {
    // Gives nothing when the shared data is absent, and the test is then skipped rather than
    // failed.
    const auto file = realWAD("wad2/trenchbroom_cr8_czg.wad");
    if (!file) GTEST_SKIP() << "shared data not found at " << sharedData("").string();
    // English for the length of the test, so the numbers in the sheets read the same on any
    // machine.
    const testsupport::ScopedLocale english;
    const SheetContent content = everyTexture(*file);
    TempFolder folder;
    const fs::path screenshots = TEXELFORGE_SCREENSHOTS;
    for (const auto kind : {Options::Format::png, Options::Format::html, Options::Format::pdf}) {
        Options options = format(kind);
        options.tileSize = Options::TileSize::small;
        const ContactSheetWriter sheet(content, options, may5);
        const auto outputs =
            sheet.write(folder / ("cr8_czg." + Options::rawValue(kind).toStdString()), {}, moveIntoPlace);
        // Kept beside the screenshots for people to open.
        const fs::path kept = screenshots / ("ContactSheetWriter-" + outputs.front().filename().string());
        // The error_code overloads ignore copy failures, and the EXPECT below then reports any
        // copy that didn't happen. The copy is recursive because the web-page output is a folder.
        std::error_code ignored;
        fs::create_directories(screenshots, ignored);
        fs::remove_all(kept, ignored);
        fs::copy(outputs.front(), kept, fs::copy_options::recursive, ignored);
        EXPECT_TRUE(fs::exists(kept));
    }
}
