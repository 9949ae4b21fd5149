/*
 * Checks how ContactSheetPlacement::write puts a contact sheet on disk: PNG pages, one PDF, or a
 * web-page folder at the chosen location. Each test builds a writer over a fixed set of Quake
 * textures, writes it into a temporary folder, and reads back the names and contents left there.
 * FilePlacement::setFaultForTesting makes one step, the exchange of folders or the sync, fail with
 * an errno. The progress callback either cancels the write or looks at the folder while the write
 * is running. The fixture clears the fault hook after each test so it cannot reach the next one.
 */
#include "ContactSheet/ContactSheetPlacement.h"
#include "Platform/FileError.h"
#include "Platform/FilePlacement.h"
#include "Platform/StagingCleanup.h"
#include "Platform/StateFolder.h"
#include "TestSupport.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace texelforge;
using test::TempFolder;
using texelforgekit::ContactSheetOptions;
using texelforgekit::ContactSheetWriter;
using texelforgekit::SheetContent;
namespace fs = std::filesystem;

namespace {

// A Quake contact sheet of `count` plain 64 × 64 textures.
SheetContent walls(int count) {
    radidu::TextureDirectory directory{{}, "wad2", "quake"};
    std::vector<radidu::UUID> ids;
    for (int i = 0; i < count; ++i) {
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            // Each level halves the side (64, 32, 16, 8), and every pixel holds index i, so each
            // wall is one palette index of its own.
            const std::int64_t side = 64 >> level;
            mips.emplace_back(side, side,
                              std::vector<std::uint8_t>(static_cast<std::size_t>(side * side),
                                                        static_cast<std::uint8_t>(i)));
        }
        const radidu::Lump lump("wall" + std::to_string(i), radidu::MipTexture(std::move(mips)));
        // The ids choose which directory entries the sheet lists; every wall made here is passed.
        ids.push_back(lump.id());
        directory.entries.emplace_back(lump, 4000);
    }
    return SheetContent::contactSheet(directory, ids, "walls.wad", 12'345,
                                      radidu::GameProfileRegistry::standard().profile("quake"),
                                      radidu::FormatRegistry::standard().format("wad2"));
}

// Default options except the format, and a fixed time instead of the current one, so each call
// builds the writer the same way.
ContactSheetWriter writer(int textures, ContactSheetOptions::Format format) {
    ContactSheetOptions options;
    options.format = format;
    return ContactSheetWriter(walls(textures), options, QDateTime(QDate(2025, 5, 5), QTime(12, 0)));
}

std::string text(const fs::path& file) {
    const auto bytes = test::readFile(file);
    return {bytes.begin(), bytes.end()};
}

struct ContactSheetPlacementTests : ::testing::Test {
    TempFolder home;
    // Clears any injected fault so a failing step set by one test does not carry over.
    void TearDown() override { FilePlacement::setFaultForTesting({}); }

    // An old web page with a link to a file outside it, which must survive the old tree's removal.
    void oldWebPage(const fs::path& folder) {
        fs::create_directories(folder / "textures");
        test::writeFile(folder / "index.html", std::string("old page"));
        test::writeFile(folder / "textures" / "0001-old.png", std::string("old"));
        test::writeFile(home / "keep.txt", std::string("outside"));
        // The link points at keep.txt in home; if removing the old tree followed it, keep.txt
        // would go too, and the tests check that it stays.
        fs::create_symlink(home / "keep.txt", folder / "textures" / "link");
    }
};

} // namespace

TEST_F(ContactSheetPlacementTests, WritesTheOutputsOfEachFormat) {
    using Format = ContactSheetOptions::Format;
    struct Case {
        const char* what;
        Format format;
        int textures;
        std::string chosen;
        std::vector<std::string> present;
    };
    const Case cases[] = {
        {"one PNG page", Format::png, 36, "one.png", {"one.png"}},
        {"two PNG pages", Format::png, 40, "two.png", {"two 1.png", "two 2.png"}},
        {"a PDF", Format::pdf, 40, "sheet.pdf", {"sheet.pdf"}},
        {"a web page", Format::html, 3, "page", {"page"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::vector<fs::path> expected;
        for (const auto& name : c.present)
            expected.push_back(folder / name);
        EXPECT_EQ(ContactSheetPlacement::write(writer(c.textures, c.format), folder / c.chosen, {}),
                  expected);
        EXPECT_EQ(test::fileNames(folder.path()), c.present); // nothing else, no staging folder
    }
}

TEST_F(ContactSheetPlacementTests, AWebPageReplacesAnOldFolderWhole) {
    const fs::path page = home / "page";
    oldWebPage(page);
    ContactSheetPlacement::write(writer(3, ContactSheetOptions::Format::html), page, {});
    // The old index, old texture and link are gone rather than merged; the new textures are
    // numbered from 0001.
    EXPECT_EQ(test::fileNames(page), (std::vector<std::string>{"index.html", "textures"}));
    EXPECT_EQ(test::fileNames(page / "textures"),
              (std::vector<std::string>{"0001-wall0.png", "0002-wall1.png", "0003-wall2.png"}));
    EXPECT_NE(text(page / "index.html"), "old page");
    EXPECT_EQ(text(home / "keep.txt"), "outside");
    // Only keep.txt and the page remain, so no staging or set-aside copy is left.
    EXPECT_EQ(test::fileNames(home.path()), (std::vector<std::string>{"keep.txt", "page"}));
}

TEST_F(ContactSheetPlacementTests, WhereNoExchangeIsPossibleTheOldFolderGoesAsideFirst) {
    const fs::path page = home / "page";
    oldWebPage(page);
    // EINVAL on the exchange step is not an error: write still ends with the new folder in place,
    // keep.txt untouched and nothing extra in home.
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::exchange ? EINVAL : 0; });
    ContactSheetPlacement::write(writer(2, ContactSheetOptions::Format::html), page, {});
    EXPECT_EQ(test::fileNames(page / "textures"),
              (std::vector<std::string>{"0001-wall0.png", "0002-wall1.png"}));
    EXPECT_EQ(text(home / "keep.txt"), "outside");
    EXPECT_EQ(test::fileNames(home.path()), (std::vector<std::string>{"keep.txt", "page"}));
}

TEST_F(ContactSheetPlacementTests, AFailedExchangeLeavesTheOldFolder) {
    const fs::path page = home / "page";
    oldWebPage(page);
    // EACCES on the same step is an error: write throws a FileError of kind write naming the
    // chosen folder, and the old page stays.
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::exchange ? EACCES : 0; });
    try {
        ContactSheetPlacement::write(writer(2, ContactSheetOptions::Format::html), page, {});
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::write);
        EXPECT_EQ(error.errorDescription(), "The file “page” couldn’t be saved. (Permission denied)");
    }
    EXPECT_EQ(text(page / "index.html"), "old page");
    EXPECT_EQ(test::fileNames(home.path()), (std::vector<std::string>{"keep.txt", "page"}));
}

TEST_F(ContactSheetPlacementTests, CancellingLeavesAnOldPDFAsItWas) {
    const fs::path pdf = home / "walls.pdf";
    test::writeFile(pdf, std::string("old PDF"));
    // 163 walls at the default tile size fill five PDF pages, so stopping after two leaves work
    // unfinished.
    const ContactSheetWriter sheet = writer(163, ContactSheetOptions::Format::pdf);
    ASSERT_EQ(sheet.pages().pageCount(), 5);
    std::vector<std::int64_t> reported;
    EXPECT_THROW(ContactSheetPlacement::write(sheet, pdf,
                                              [&](std::int64_t done, std::int64_t) {
                                                  reported.push_back(done);
                                                  // Goes on after page 1 and stops at page 2, so the
                                                  // report is {1, 2} and write throws Cancelled while
                                                  // the old PDF is still in place.
                                                  return done < 2;
                                              }),
                 ContactSheetWriter::Cancelled);
    EXPECT_EQ(reported, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(text(pdf), "old PDF");
    EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"walls.pdf"});

    // Written through, the PDF replaces the old one.
    ContactSheetPlacement::write(sheet, pdf, {});
    // Without a callback the write runs to the end and replaces the file, which now starts with
    // the PDF header.
    EXPECT_EQ(text(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"walls.pdf"});
}

TEST_F(ContactSheetPlacementTests, AFailedReplacementKeepsTheOldFileAndRemovesTheStaging) {
    const fs::path pdf = home / "walls.pdf";
    test::writeFile(pdf, std::string("old PDF"));
    // ENOSPC at the sync step makes write throw; the old PDF keeps its place and the staging made
    // for the new one is removed.
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::sync ? ENOSPC : 0; });
    EXPECT_THROW(ContactSheetPlacement::write(writer(3, ContactSheetOptions::Format::pdf), pdf, {}),
                 FileError);
    EXPECT_EQ(text(pdf), "old PDF");
    EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"walls.pdf"});
}

TEST_F(ContactSheetPlacementTests, TheStagingFolderIsNamedForThisProcessAndRecordedWhileItIsThere) {
    const fs::path pdf = home / "walls.pdf";
    std::vector<std::string> beside;
    std::size_t records = 0;
    // A snapshot taken during the write: only the staging folder is beside the target by then, and
    // one record exists under the placing prefix.
    ContactSheetPlacement::write(writer(3, ContactSheetOptions::Format::pdf), pdf, [&](std::int64_t, std::int64_t) {
        beside = test::fileNames(home.path());
        records = StateFolder::entries(StagingCleanup::placingPrefix).size();
        return true;
    });
    // So that a start after a crash here can tell it from a live export's, and remove it.
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside[0].starts_with(".texelforge-contactsheet-" + std::to_string(::getpid()) + "-")) << beside[0];
    EXPECT_EQ(records, 1u);
    EXPECT_EQ(test::fileNames(home.path()), std::vector<std::string>{"walls.pdf"});
    EXPECT_TRUE(StateFolder::entries(StagingCleanup::placingPrefix).empty());
}
