/*
 * Tests the preview controller on WAD files written into a temporary folder. Each test builds a
 * Preview for a path and checks three things: that it reported exactly once, whether it holds an
 * error or content, and which view the controller shows. The cases cover the swap between the
 * scrolling sheet and the card at a width of 480 points, errors for files in another format and
 * for paths that cannot be opened, the notice for a damaged directory, the content's summary of a
 * file, and the game profile chosen by a stored game tag.
 */
#include "PreviewTestSupport.h"

#include "CardView.h"
#include "MessageView.h"

#include "TexelforgeKit/Games/GameTag.h"
#include "TexelforgeKit/Sheets/SheetContent.h"

#include "RADIdu/Formats/WADError.h"

#include <QScrollArea>

#include <sys/xattr.h>

using namespace previewtest;
using texelforge::CardView;
using texelforge::MessageView;
using texelforgekit::SheetContent;

namespace {

// Rethrows the stored exception only to learn its type. Returns the kind for a WADError, and
// nothing for a null pointer or any other exception, so a comparison with an expected kind fails
// instead of throwing out of the test.
std::optional<radidu::WADError::Kind> wadErrorKind(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const radidu::WADError& e) {
        return e.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Works like wadErrorKind, but gives the error code of a std::filesystem::filesystem_error and
// nothing for anything else.
std::optional<std::error_code> fileSystemError(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::filesystem::filesystem_error& e) {
        return e.code();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// Starts at 480 wide, where the sheet shows, then resizes step by step. For 479 after 480, the
// card replaces the sheet; 300 and then 479 keep that same card widget; 480 brings the sheet back;
// 860 and 481 keep it. The last two steps cross the threshold again.
TEST(PreviewViewController, ShowsTheSheetFrom480PointsAndTheCardBelowSwappingOncePerCrossing) {
    TempFolder folder;
    const auto file = writeWAD(folder, "walls.wad", texturesWAD(30));
    Preview preview(file, QSize(480, 640));
    ASSERT_EQ(preview.calls, 1);
    ASSERT_FALSE(preview.error);
    ASSERT_TRUE(preview.controller->content());
    EXPECT_EQ(preview.controller->showsCard(), false);
    EXPECT_NE(preview.controller->sheetView(), nullptr);
    saveScreenshot(preview.controller->grab().toImage(), "preview-sheet-480");

    // card is the view expected after the resize; swaps says whether the widget shown before it
    // must have been destroyed.
    struct Step {
        int width;
        bool card;
        bool swaps;
    };
    const Step steps[] = {{479, true, true},   {300, true, false},  {479, true, false}, {480, false, true},
                          {860, false, false}, {481, false, false}, {479, true, true},  {480, false, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE("width " + std::to_string(step.width));
        // A QPointer becomes null when its widget is deleted, so after the resize it tells whether
        // the view was replaced or kept.
        QPointer<QWidget> before = preview.controller->shownView();
        preview.controller->resize(step.width, 640);
        EXPECT_EQ(preview.controller->showsCard(), step.card);
        EXPECT_EQ(before.isNull(), step.swaps) << "the view shown before is gone only when 480 is crossed";
        QWidget* shown = preview.controller->shownView();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->geometry(), preview.controller->rect());
        // Exactly one direct child: the outgoing view is deleted, not left hidden beside the new
        // one, and the shown view fills the controller.
        EXPECT_EQ(preview.controller->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
        if (step.card)
            EXPECT_NE(dynamic_cast<CardView*>(shown), nullptr);
        else
            EXPECT_NE(dynamic_cast<QScrollArea*>(shown), nullptr);
        if (step.card && step.swaps) saveScreenshot(preview.controller->grab().toImage(), "preview-card-479");
    }
}

TEST(PreviewViewController, FilesThatAreNoWADThisProgramReadsFailWithUnknownFormat) {
    TempFolder folder;
    // Builds 64 bytes: the four signature characters followed by zeros, long enough for any header
    // read.
    auto header = [](const char* magic) {
        std::vector<std::uint8_t> bytes(magic, magic + 4);
        bytes.resize(64, 0);
        return bytes;
    };
    // Signatures of other archive formats, plain text, fewer bytes than a signature, and an empty
    // file. All must end as unknownFormat, with no content and no view shown.
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"Doom PWAD", header("PWAD")},
        {"Doom IWAD", header("IWAD")},
        {"Quake PAK", header("PACK")},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"shorter than a signature", {'W', 'A', 'D'}},
        {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Every case overwrites the same file name, so only the bytes differ between cases.
        Preview preview(writeWAD(folder, "file.wad", bytes));
        EXPECT_EQ(preview.calls, 1);
        EXPECT_EQ(wadErrorKind(preview.error), radidu::WADError::Kind::unknownFormat);
        EXPECT_FALSE(preview.controller->content());
        EXPECT_EQ(preview.controller->shownView(), nullptr);
    }
}

TEST(PreviewViewController, FilesThatCannotBeOpenedFailWithTheFileSystemsError) {
    TempFolder folder;
    // A path that does not exist and the temporary folder itself. Each must report the file
    // system's own error code, not a WAD error.
    const std::pair<std::filesystem::path, std::errc> cases[] = {
        {folder / "missing.wad", std::errc::no_such_file_or_directory},
        {folder.path(), std::errc::is_a_directory},
    };
    for (const auto& [path, code] : cases) {
        SCOPED_TRACE(path.string());
        Preview preview(path);
        EXPECT_EQ(preview.calls, 1);
        EXPECT_EQ(fileSystemError(preview.error), std::make_error_code(code));
        EXPECT_EQ(preview.controller->shownView(), nullptr);
    }
}

// A damaged directory is no error: the call succeeds without content, and a MessageView shows the
// damaged title with the reason on its own line.
TEST(PreviewViewController, ADamagedDirectoryShowsTheNoticeAndSucceeds) {
    TempFolder folder;
    std::vector<std::filesystem::path> files;
    // A header that promises more than the file holds, and a directory beyond the end.
    files.push_back(writeWAD(folder, "short.wad", {'W', 'A', 'D', '2', 0, 0, 0}));
    auto outside = wadFile("WAD2", {rawEntry("wall", mipLump("wall", 16, 16))});
    outside[8] = 0xFF;
    files.push_back(writeWAD(folder, "outside.wad", outside));
    // The shared sample is added only where the shared data folder exists, so the test still runs
    // without it.
    if (std::filesystem::is_directory(sharedData("malformed")))
        files.push_back(sharedData("malformed") / "trenchbroom_too_small.wad");
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        Preview preview(file);
        EXPECT_EQ(preview.calls, 1);
        EXPECT_FALSE(preview.error);
        EXPECT_FALSE(preview.controller->content());
        const auto* notice = dynamic_cast<MessageView*>(preview.controller->shownView());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title(), SheetContent::damagedTitle());
        // The reason on a line of its own, as the thumbnailer gives it.
        EXPECT_EQ(notice->message(), SheetContent::damagedMessage() + QChar(QChar::LineSeparator) +
                                         QString::fromStdString(damageOf(file)));
        // Without content, widths no longer matter: the notice stays.
        preview.controller->resize(300, 300);
        EXPECT_EQ(preview.controller->shownView(), notice);
        EXPECT_EQ(notice->geometry(), preview.controller->rect());
        // Restores the preferred size so the screenshot matches the normal window.
        preview.controller->resize(PreviewViewController::preferredContentSize);
        saveScreenshot(preview.controller->grab().toImage(), "preview-damaged-" + file.stem().string());
    }
}

// Three entries, two of them textures and one a palette. The textures give textureCount 2, the
// three entries give three sections, and fileSize equals the number of bytes written.
TEST(PreviewViewController, TheContentIsTheWholeFileWithItsSizeOnDisk) {
    TempFolder folder;
    auto entries =
        std::vector{rawEntry("wall", mipLump("wall", 32, 32)), rawEntry("*water", mipLump("*water", 16, 16)),
                    rawEntry("palette", std::vector<std::uint8_t>(768, 1), 0x40)};
    const auto bytes = wadFile("WAD2", entries);
    const auto file = writeWAD(folder, "mixed.wad", bytes);
    Preview preview(file);
    ASSERT_FALSE(preview.error);
    const auto& content = *preview.controller->content();
    EXPECT_EQ(content.fileName(), "mixed.wad");
    EXPECT_EQ(content.fileSize(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(content.directory().entries.size(), 3u);
    EXPECT_EQ(content.textureCount(), 2);
    EXPECT_EQ(content.format().id(), "wad2");
    EXPECT_EQ(content.sections().size(), 3u);
}

// The probe file checks that the file system keeps user extended attributes, which the game tag
// needs; otherwise the test is skipped. The profile follows the tag only when the tag names a game
// of the file's format, and otherwise falls back to the format's own game.
TEST(PreviewViewController, TheGameTagCountsOnlyWhenItNamesAGameOfTheFormat) {
    TempFolder folder;
    const auto probe = writeWAD(folder, "probe", {1});
    if (::setxattr(probe.c_str(), "user.org.texelforge.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes (errno " << errno << ")";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string tag;
        std::string game;
    };
    const Case cases[] = {
        {"a WAD2 tagged with another WAD2 game", wadFile("WAD2", {rawEntry("wall", mipLump("wall", 16, 16))}),
         "hexen2", "hexen2"},
        {"a WAD3 tagged with a WAD2 game",
         wadFile("WAD3", {rawEntry("wall", wad3Lump("wall", 16, 16), 0x43)}), "quake", "halflife"},
        {"a WAD2 tagged with no game", wadFile("WAD2", {rawEntry("wall", mipLump("wall", 16, 16))}), "doom",
         "quake"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = writeWAD(folder, "tagged.wad", c.bytes);
        // If the tag cannot be written, the case stops here instead of checking a profile chosen
        // without it.
        ASSERT_TRUE(texelforgekit::GameTag::write(c.tag, file));
        Preview preview(file);
        ASSERT_FALSE(preview.error);
        EXPECT_EQ(preview.controller->content()->profile().id(), c.game);
    }
}
