#include "Platform/FileError.h"
#include "Platform/FileIO.h"
#include "TestSupport.h"

#include <QLocalServer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sys/stat.h>

using namespace texelforge;
using test::TempFolder;

TEST(FileIOTests, ReadsRegularFilesAndRefusesEverythingElse) {
    TempFolder folder;
    const auto bytes = test::patternBytes(1 << 20, 3);
    test::writeFile(folder / "a.wad", bytes);
    EXPECT_EQ(FileIO::readAll(folder / "a.wad"), bytes);

    const auto kindOf = [](const std::filesystem::path& path) {
        try {
            FileIO::readAll(path);
        } catch (const FileError& error) {
            return std::optional(error.kind());
        }
        return std::optional<FileError::Kind>();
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

    EXPECT_EQ(FileError(FileError::Kind::readCorruptFile, folder / "x.wad").errorDescription(),
              "The file “x.wad” couldn’t be opened because it isn’t in the correct format.");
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
    try {
        FileIO::readAll(huge, {}, std::numeric_limits<std::int64_t>::max());
        ADD_FAILURE() << "read a terabyte";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::read);
        EXPECT_EQ(error.code(), std::errc::not_enough_memory);
    }
}
