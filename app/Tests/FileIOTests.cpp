#include "Platform/FileError.h"
#include "Platform/FileIO.h"
#include "TestSupport.h"

#include <QLocalServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace texelforge;
using test::TempFolder;

TEST(FileIOTests, ReadsRegularFilesAndRefusesEverythingElse) {
    TempFolder folder;
    const auto bytes = test::patternBytes(1 << 20, 3);
    test::writeFile(folder / "a.wad", bytes);
    EXPECT_EQ(FileIO::readAll(folder / "a.wad"), bytes);
    EXPECT_TRUE(std::ranges::equal(FileIO::readAllUnfilled(folder / "a.wad").bytes(), bytes));

    // Both ways of reading refuse alike.
    const auto kindOf = [](const std::filesystem::path& path) {
        std::optional<FileError::Kind> kinds[2];
        try {
            FileIO::readAll(path);
        } catch (const FileError& error) {
            kinds[0] = error.kind();
        }
        try {
            FileIO::readAllUnfilled(path);
        } catch (const FileError& error) {
            kinds[1] = error.kind();
        }
        EXPECT_EQ(kinds[0], kinds[1]) << path;
        return kinds[0];
    };
    EXPECT_EQ(kindOf(folder.path()), FileError::Kind::readCorruptFile);
    EXPECT_EQ(kindOf(folder / "missing.wad"), FileError::Kind::read);
    // A pipe with no writer: refused at once instead of waiting.
    ASSERT_EQ(::mkfifo((folder / "pipe.wad").c_str(), 0600), 0);
    EXPECT_EQ(kindOf(folder / "pipe.wad"), FileError::Kind::readCorruptFile);
    // Devices and sockets are not files either, and are not opened to find out.
    EXPECT_EQ(kindOf("/dev/null"), FileError::Kind::readCorruptFile);
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(QString::fromStdString((folder / "socket.wad").string())));
    EXPECT_EQ(kindOf(folder / "socket.wad"), FileError::Kind::readCorruptFile);

    // What it is, not what it isn't.
    try {
        FileIO::readAll(folder.path());
        ADD_FAILURE() << "a folder was read";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errorDescription(),
                  QString("The file “%1” couldn’t be opened because it is a folder.")
                      .arg(QString::fromStdString(folder.path().filename().string())));
    }
    EXPECT_EQ(FileError(FileError::Kind::readCorruptFile, folder / "x.wad").errorDescription(),
              "The file “x.wad” couldn’t be opened because it isn’t a regular file.");
}

TEST(FileIOTests, AFileErrorGivesTheSystemsReason) {
    const auto noSpace = std::make_error_code(std::errc::no_space_on_device);
    EXPECT_EQ(FileError(FileError::Kind::write, "/out/noise0000.png", noSpace).errorDescription(),
              "The file “noise0000.png” couldn’t be saved. (No space left on device)");
    EXPECT_EQ(FileError(FileError::Kind::read, "/in/gone.wad", std::make_error_code(std::errc::no_such_file_or_directory))
                  .errorDescription(),
              "The file “gone.wad” couldn’t be opened. (No such file or directory)");
    EXPECT_EQ(FileError(FileError::Kind::write, "/out/page").errorDescription(), "The file “page” couldn’t be saved.");
}

TEST(FileIOTests, ReadingInPiecesGivesWhatOneReadGives) {
    TempFolder folder;
    const auto bytes = test::patternBytes(10'000, 7);
    test::writeFile(folder / "a.bin", bytes);
    const int fd = ::open((folder / "a.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    struct Case {
        std::int64_t offset;
        std::size_t buffer;
        std::int64_t piece;
    };
    // Pieces that divide the buffer and that do not; a file ending inside a piece, on a seam, at the
    // offset and before it (a file shortened since its size was taken); a piece larger than the buffer.
    for (const Case c :
         {Case{0, 10'000, 1'000}, Case{0, 10'000, 999}, Case{123, 9'877, 256}, Case{0, 12'000, 3'000},
          Case{0, 12'345, 2'000}, Case{2'000, 8'000, 4'000}, Case{4'000, 8'000, 3'000},
          Case{10'000, 500, 100}, Case{20'000, 500, 100}, Case{0, 10'000, 1 << 20}, Case{0, 0, 64}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.buffer << " " << c.piece);
        std::vector<std::uint8_t> out(c.buffer, 0xAA);
        const std::int64_t got = FileIO::readAtInPieces(fd, c.offset, out, c.piece);
        const auto expected =
            std::clamp<std::int64_t>(10'000 - c.offset, 0, static_cast<std::int64_t>(c.buffer));
        ASSERT_EQ(got, expected);
        const auto from = bytes.begin() + std::min<std::int64_t>(c.offset, 10'000);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + got, from));
    }
    ::close(fd);

    // A failed read is reported with its own errno, from whichever thread read.
    std::vector<std::uint8_t> out(10'000);
    errno = 0;
    EXPECT_EQ(FileIO::readAtInPieces(-1, 0, out, 1'000), -1);
    EXPECT_EQ(errno, EBADF);

    // readAll reads a large file in pieces, whose last one is short.
    const auto large =
        test::patternBytes(static_cast<std::size_t>(FileIO::piecewiseReadSize) * 2 + 12'345, 9);
    test::writeFile(folder / "large.wad", large);
    EXPECT_EQ(FileIO::readAll(folder / "large.wad"), large);
    EXPECT_TRUE(std::ranges::equal(FileIO::readAllUnfilled(folder / "large.wad").bytes(), large));
}

TEST(FileIOTests, SizeAndFirstBytesAreJudgedBeforeAnythingIsAllocated) {
    TempFolder folder;
    const auto huge = folder / "huge.bin";
    if (!test::writeSparseFile(huge, "WAD2", std::int64_t{64} << 30))
        GTEST_SKIP() << "the temporary folder's file system makes no sparse files";
    const auto codeOf = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::read);
            return error.code();
        }
        return std::error_code();
    };

    // Past the limit: refused by its size alone.
    EXPECT_EQ(codeOf([&] { FileIO::readAll(huge); }), std::errc::file_too_large);
    EXPECT_EQ(codeOf([&] { FileIO::readAllUnfilled(huge); }), std::errc::file_too_large);
    EXPECT_EQ(codeOf([&] { FileIO::readAll(folder / "missing.bin", {}, 10); }),
              std::errc::no_such_file_or_directory);

    // The inspection sees the size and the first bytes, and its refusal is what the caller gets.
    FileIO::Preview seen;
    std::string head;
    struct Refused {};
    EXPECT_THROW(FileIO::readAll(huge,
                                 [&](const FileIO::Preview& preview) {
                                     seen = preview;
                                     head.assign(preview.head.begin(), preview.head.end());
                                     throw Refused{};
                                 }),
                 Refused);
    EXPECT_EQ(seen.size, std::int64_t{64} << 30);
    EXPECT_EQ(head, std::string("WAD2") + std::string(FileIO::previewLength - 4, '\0'));

    const auto small = folder / "small.bin";
    test::writeFile(small, std::string("abc"));
    FileIO::readAll(small, [&](const FileIO::Preview& preview) {
        seen = preview;
        head.assign(preview.head.begin(), preview.head.end());
    });
    EXPECT_EQ(seen.size, 3);
    EXPECT_EQ(head, "abc");
}

TEST(FileIOTests, MemoryThatCannotBeHadIsAReadError) {
    std::ifstream policy("/proc/sys/vm/overcommit_memory");
    int mode = -1;
    policy >> mode;
    // Where every allocation is granted, a terabyte would be zero-filled page by page until the system ends
    // the test.
    if (mode == 1) GTEST_SKIP() << "the kernel grants any allocation (vm.overcommit_memory = 1)";
    TempFolder folder;
    const auto huge = folder / "huge.bin";
    if (!test::writeSparseFile(huge, "WAD2", std::int64_t{1} << 40))
        GTEST_SKIP() << "the temporary folder's file system makes no sparse file of a terabyte";
    const std::function<void()> reads[] = {
        [&] { FileIO::readAll(huge, {}, std::numeric_limits<std::int64_t>::max()); },
        [&] { FileIO::readAllUnfilled(huge, {}, std::numeric_limits<std::int64_t>::max()); }};
    for (const auto& read : reads) {
        try {
            read();
            ADD_FAILURE() << "read a terabyte";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::read);
            EXPECT_EQ(error.code(), std::errc::not_enough_memory);
        }
    }
}

// Parts named in any order, touching, overlapping, empty or running past the end: each is read whole, and a
// part that ends past the file is read up to its end.
TEST(FileIOTests, ReadsThePartsAPlanNamesInAnyOrderAndShape) {
    TempFolder folder;
    const std::int64_t size = 1 << 20;
    const auto bytes = test::patternBytes(static_cast<std::size_t>(size), 7);
    test::writeFile(folder / "parts.wad", bytes);
    const std::vector<radidu::WADFile::Extent> named{
        {300'000, 200'000}, {100'000, 200'000}, {150'000, 10}, {900'000, 100'000},
        {700'000, 0},       {size - 10, 500},   {20, 12}};
    int round = 0;
    const auto parts = FileIO::readParts(
        folder / "parts.wad", [](const FileIO::Preview&) {},
        [&](const radidu::ByteBuffer&) {
            return ++round == 1 ? named : std::vector<radidu::WADFile::Extent>{};
        });
    ASSERT_EQ(parts.bytes.size(), bytes.size());
    EXPECT_EQ(round, 2);
    for (const auto& part : named) {
        const auto count = static_cast<std::size_t>(std::min(part.count, size - part.offset));
        const auto at = static_cast<std::size_t>(part.offset);
        SCOPED_TRACE(part.offset);
        EXPECT_TRUE(std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + count),
                               parts.bytes.bytes().begin() + static_cast<std::ptrdiff_t>(at)));
    }
}
