/*
 * Checks the texts DocumentError builds from a WADError: a description, also returned by what(),
 * an optional recovery suggestion and one critical log line. cases() holds one row per kind of
 * WADError payload, and the first test fails if a kind is added without a row. The other tests
 * check that inserted text is taken literally, and how naming the operation and the file changes
 * the wording.
 */
#include "Document/DocumentError.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::WADError;

namespace {

// One row per WADError kind; logged is the text expected after the "WAD error: " prefix.
struct Case {
    WADError error;
    const char* description;
    const char* suggestion; // null: none
    const char* logged;
};

// Every damaged-file case shares this description; its details go into the suggestion.
const char* const damaged = "The WAD file is damaged and cannot be opened.";
// Shared by the two write failures, noWriter and tooLarge.
const char* const notWritten = "The WAD file could not be written.";

std::vector<Case> cases() {
    // Sizes are rounded to readable units: 2500000 bytes read 2.5 MB, 1000 read 1 KB, 1500 read 2
    // KB, 3000000000 read 3 GB and 0 reads Zero KB; lump index 0 is shown as Entry 1.
    return {
        {WADError::truncated(40, 28, 12), damaged,
         "The file ends too early: at byte 40, 28 bytes were expected, but only 12 bytes follow.",
         "truncated(offset: 40, needed: 28, available: 12)"},
        {WADError::unsupportedFormat("Doom PWAD"),
         "This is a Doom PWAD file, not a texture WAD of Quake, Hexen II, or Half-Life.",
         "This is a Doom PWAD file, not a texture WAD of Quake, Hexen II, or Half-Life. This version of "
         "Texelforge "
         "opens only the texture WADs of Quake, Hexen II, or Half-Life.",
         "unsupportedFormat(name: \"Doom PWAD\")"},
        {WADError::invalidLumpCount(-3), damaged,
         "The file’s header gives an impossible number of entries (-3).", "invalidLumpCount(-3)"},
        {WADError::directoryOutOfBounds(5000, 2500000, 1000), damaged,
         "The file’s directory lies outside the file: 2.5 MB from byte 5000, in a file of 1 KB.",
         "directoryOutOfBounds(offset: 5000, size: 2500000, fileSize: 1000)"},
        {WADError::lumpOutOfBounds(0, 12, 1, 1500), damaged,
         "Entry 1 of the directory points outside the file: 1 byte from byte 12, in a file of 2 KB.",
         "lumpOutOfBounds(index: 0, offset: 12, size: 1, fileSize: 1500)"},
        {WADError::suspiciousDirectory(3000000000, 2000), damaged,
         "The directory’s entries add up to 3 GB in a file of 2 KB, far more than any WAD tool writes. "
         "Texelforge "
         "doesn’t open it, so it can’t fill your computer’s memory.",
         "suspiciousDirectory(totalLumpBytes: 3000000000, fileSize: 2000)"},
        {WADError::invalidPalette(0), damaged, "The file’s palette has Zero KB instead of 768 bytes.",
         "invalidPalette(byteCount: 0)"},
        {WADError::noWriter("wad9"), notWritten, nullptr, "noWriter(formatID: \"wad9\")"},
        {WADError::unreadable("+0DOOR"),
         "The texture “+0DOOR” couldn’t be read: its WAD file changed on disk after it was opened.", nullptr,
         "unreadable(name: \"+0DOOR\")"},
        {WADError::unknownFormat(), "This file is not a WAD file.",
         "This file is not a WAD file. This version of Texelforge opens only the texture WADs of Quake, "
         "Hexen II, "
         "or Half-Life.",
         "unknownFormat"},
        {WADError::tooLarge(), notWritten, "WAD files are limited to 2 GB.", "tooLarge"},
    };
}

} // namespace

TEST(DocumentErrorTests, EveryCaseHasItsTextsAndIsLoggedOnce) {
    const auto all = cases();
    // Ties the table to the payload variant, so a new error kind fails here until it gets its row.
    ASSERT_EQ(all.size(), std::variant_size_v<WADError::Payload>);
    for (const auto& c : all) {
        SCOPED_TRACE(c.logged);
        // Made inside the loop so each case's messages are counted on their own.
        test::LogCapture capture("org.texelforge.Texelforge.Document");
        const DocumentError error(c.error);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.description));
        // what() gives the same text as the description, as UTF-8.
        EXPECT_STREQ(error.what(), c.description);
        if (c.suggestion)
            EXPECT_EQ(error.recoverySuggestion(), QString::fromUtf8(c.suggestion));
        else
            EXPECT_EQ(error.recoverySuggestion(), std::nullopt);
        const auto messages = capture.messages();
        // Constructing the error logs exactly one message, at critical level.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, QtCriticalMsg);
        EXPECT_EQ(messages[0].second, QString("WAD error: ") + c.logged);
    }
}

TEST(DocumentErrorTests, InsertedTextIsNotReadAsPlaceholders) {
    // If the name were treated as a format string, %1 and %2 would be replaced; they must appear
    // exactly as given.
    const DocumentError error(WADError::unsupportedFormat("%2 %1"));
    EXPECT_EQ(error.errorDescription(),
              "This is a %2 %1 file, not a texture WAD of Quake, Hexen II, or Half-Life.");
}

TEST(DocumentErrorTests, WhatIsOpenedOrSavedIsNamedAndSaidOnce) {
    using Operation = DocumentError::Operation;
    // Only the last component, base.wad, appears in the texts.
    const std::filesystem::path file = "/wads/base.wad";
    const QString games = "Quake, Hexen II, or Half-Life";
    struct Case {
        WADError error;
        Operation operation;
        std::optional<std::filesystem::path> file;
        QString description;
        std::optional<QString> suggestion;
    };
    // tooLarge shows the contrast: opening names 4.29 GB, saving keeps the 2 GB limit, and without
    // a file the quoted name is dropped.
    const Case cases[] = {
        {WADError::truncated(40, 28, 12), Operation::opening, file,
         "The WAD file “base.wad” is damaged and cannot be opened.",
         "The file ends too early: at byte 40, 28 bytes were expected, but only 12 bytes follow."},
        {WADError::unknownFormat(), Operation::opening, file, "The file “base.wad” is not a WAD file.",
         "This version of Texelforge opens only the texture WADs of " + games + "."},
        {WADError::unsupportedFormat("Doom PWAD"), Operation::opening, file,
         "“base.wad” is a Doom PWAD file, not a texture WAD of " + games + ".",
         "This version of Texelforge opens only the texture WADs of " + games + "."},
        {WADError::tooLarge(), Operation::opening, file, "The file “base.wad” can’t be opened because it is too large.",
         "Texelforge opens WAD files of up to 4.29 GB."},
        {WADError::tooLarge(), Operation::opening, std::nullopt, "The file can’t be opened because it is too large.",
         "Texelforge opens WAD files of up to 4.29 GB."},
        {WADError::tooLarge(), Operation::saving, file, "The WAD file “base.wad” could not be written.",
         "WAD files are limited to 2 GB."},
        {WADError::tooLarge(), Operation::saving, std::nullopt, notWritten, "WAD files are limited to 2 GB."},
    };
    for (const auto& c : cases) {
        const DocumentError error(c.error, c.operation, c.file);
        EXPECT_EQ(error.errorDescription(), c.description);
        EXPECT_EQ(error.recoverySuggestion(), c.suggestion) << c.description.toStdString();
    }
}
