#include "Platform/FileError.h"
#include "Platform/FileIO.h"
#include "TestSupport.h"

#include <QLocalServer>

#include <gtest/gtest.h>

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
