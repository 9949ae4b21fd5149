/*
 * Tests for where the per-user instance folder lives and how it is made. runtimeFolder takes the
 * XDG value if it is an absolute, existing real folder, then the run-user folder, and otherwise
 * falls back to a private folder under the temporary root. ensure creates a "texelforge" folder
 * with mode 0700 and closes up one that is too open. It throws FileError for a symlink, a file or
 * another user's folder.
 */
#include "Platform/FileError.h"
#include "Platform/InstanceFolder.h"
#include "Platform/UserTemporaryFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace texelforge;
using texelforge::test::TempFolder;

namespace {

// Uses lstat so that a symlink reports its own mode rather than its target's. The mask keeps only
// the permission, setuid, setgid and sticky bits.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

} // namespace

TEST(InstanceFolderTests, RuntimeFolderIsTheFirstCandidateThatIsAFolderOfOurs) {
    TempFolder root;
    const auto xdg = root / "xdg";
    const auto runUser = root / "run-user";
    const auto temporary = root / "tmp";
    std::filesystem::create_directories(xdg);
    std::filesystem::create_directories(runUser);
    std::filesystem::create_directories(temporary);
    std::filesystem::create_directory_symlink(xdg, root / "xdg-link");

    struct Case {
        std::optional<std::string> xdg;
        std::filesystem::path runUser;
        std::filesystem::path expected;
    };
    // The candidates are checked in order: XDG value, then run-user folder, then the temporary
    // fallback. Unset, empty, relative, symlinked or missing XDG values all fall through to the
    // next candidate.
    const Case cases[] = {
        {xdg.string(), runUser, xdg},
        {std::nullopt, runUser, runUser},
        {std::string(), runUser, runUser},
        // Relative, a link, missing: not trusted.
        {"relative/xdg", runUser, runUser},
        {(root / "xdg-link").string(), runUser, runUser},
        {(root / "missing").string(), root / "missing-too", UserTemporaryFolder::location(temporary)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        EXPECT_EQ(InstanceFolder::runtimeFolder(c.xdg, c.runUser, temporary), c.expected);
    }
    // The fallback folder exists after the calls above and must be private to its owner.
    EXPECT_EQ(modeOf(UserTemporaryFolder::location(temporary)), 0700u);
}

TEST(InstanceFolderTests, EnsureMakesAPrivateFolderAndRefusesAnyOtherThing) {
    TempFolder root;
    // The folder is made directly under the given root and named "texelforge".
    const auto made = InstanceFolder::ensure(root.path());
    EXPECT_EQ(made, root / "texelforge");
    EXPECT_EQ(modeOf(made), 0700u);

    // Ours but opened up: closed again.
    TempFolder opened;
    std::filesystem::create_directory(opened / "texelforge");
    ::chmod((opened / "texelforge").c_str(), 0777);
    // A folder of ours with mode 0777 is returned with its mode reduced to 0700.
    EXPECT_EQ(modeOf(InstanceFolder::ensure(opened.path())), 0700u);

    // A link to a private folder of ours is still a link: someone else may have put it there.
    TempFolder linked;
    std::filesystem::create_directory(linked / "elsewhere");
    ::chmod((linked / "elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(linked / "elsewhere", linked / "texelforge");
    // A symlink is refused even when it points at a private folder.
    EXPECT_THROW(InstanceFolder::ensure(linked.path()), FileError);

    TempFolder file;
    test::writeFile(file / "texelforge", std::string("x"));
    // A regular file in the folder's place is refused too.
    EXPECT_THROW(InstanceFolder::ensure(file.path()), FileError);

    if (::geteuid() == 0) {
        // Only root can give a folder away to test this one.
        TempFolder foreign;
        std::filesystem::create_directory(foreign / "texelforge");
        ::chmod((foreign / "texelforge").c_str(), 0700);
        // Hands the folder to user 4242 so that its owner differs from the root user running the
        // test.
        ASSERT_EQ(::chown((foreign / "texelforge").c_str(), 4242, 4242), 0);
        try {
            InstanceFolder::ensure(foreign.path());
            ADD_FAILURE() << "another user's folder was taken";
        } catch (const FileError& error) {
            // A folder, named by its path: a file of that name would send the reader looking elsewhere.
            EXPECT_EQ(error.errorDescription(),
                      QStringLiteral("The folder “%1” couldn’t be made. (Permission denied)")
                          .arg(QString::fromStdString((foreign / "texelforge").string())));
        }
    }
}
