// Two writers of one WAD at once: texelforge-actions processes beside each other, and beside a window of
// this process. Each writer works from what the one before it placed, or asks; none undoes another's work.

#include "ActionsFixtures.h"
#include "AppFixtures.h"
#include "ImportFixtures.h"
#include "UserInput.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/UnicodeText.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace texelforge;
using texelforge::test::ActionsProcessTests;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> texturesIn(const fs::path& file) {
    std::vector<std::string> names;
    for (const auto& lump : radidu::FormatRegistry::standard().read(test::readFile(file)).lumps)
        names.push_back(radidu::UnicodeText::lowercased(lump.name()));
    return names;
}

// Whether the process waits for a lock of the file with that inode: a waiter's line of /proc/locks,
// "N: -> FLOCK  ADVISORY  WRITE PID MAJOR:MINOR:INODE START END". Any thread of it: the pid is the process's.
bool waitsForLock(pid_t pid, ino_t inode) {
    std::ifstream locks("/proc/locks");
    const std::string owner = std::to_string(pid);
    const std::string file = ":" + std::to_string(inode);
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, arrow, kind, mode, access, waiter, lockedFile;
        if (words >> number >> arrow >> kind >> mode >> access >> waiter >> lockedFile && arrow == "->" &&
            waiter == owner && lockedFile.ends_with(file))
            return true;
    }
    return false;
}

// The program started with test hooks, once it paused where they say ("pause:POINT"); it goes on with
// SIGCONT.
std::unique_ptr<QProcess> paused(const QStringList& arguments, const QProcessEnvironment& environment,
                                 const fs::path& folder) {
    return test::startedUntil(arguments, environment, folder, "texelforge-test: stopped at ");
}

// Once a program paused at its point has stopped there.
void waitUntilStopped(QProcess& process) {
    const auto pid = static_cast<pid_t>(process.processId());
    ASSERT_GT(pid, 0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT), 0);
}

// A program paused at its point goes on, once it has stopped there.
void resume(QProcess& process) {
    waitUntilStopped(process);
    ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
}

struct ActionsConcurrentWritesTests : ActionsProcessTests {
    fs::path wad = temp / "w.wad";

    void SetUp() override {
        ActionsProcessTests::SetUp();
        test::writeWAD(wad, test::textures(11, "wad2", "quake"));
    }

    std::unique_ptr<QProcess> startAdd(const fs::path& picture, const QString& hooks = {}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(hooks));
        process->setWorkingDirectory(QString::fromStdString(temp.path().string()));
        process->start(QStringLiteral(TEXELFORGE_ACTIONS),
                       {"add", path("w.wad"), QString::fromStdString(picture.string())});
        EXPECT_TRUE(process->waitForStarted(10000));
        process->closeWriteChannel();
        return process;
    }
};

} // namespace

TEST_F(ActionsConcurrentWritesTests, AddsOfOneWADStartedTogetherAllLand) {
    // In place too: the folder refuses new files, so each writes the WAD where it is.
    for (const QString& hooks : {QString(), QStringLiteral("fail:create=13")}) {
        SCOPED_TRACE(hooks.toStdString());
        test::writeWAD(wad, test::textures(11, "wad2", "quake"));
        std::vector<std::unique_ptr<QProcess>> adds;
        for (int i = 0; i < 3; ++i)
            adds.push_back(
                startAdd(test::writePicture(temp / "pictures" / ("added" + std::to_string(i) + ".png"),
                                            test::picture(16, 16, QColor(40 * i, 200 - 40 * i, 90))),
                         hooks));
        for (const auto& add : adds) {
            ASSERT_TRUE(add->waitForFinished(60000));
            EXPECT_EQ(add->exitCode(), 0) << add->readAllStandardError().toStdString();
            EXPECT_EQ(add->readAllStandardOutput().trimmed(), path("w.wad").toUtf8());
        }
        const auto names = texturesIn(wad);
        EXPECT_EQ(names.size(), 14u);
        for (const char* added : {"added0", "added1", "added2"})
            EXPECT_EQ(std::count(names.begin(), names.end(), added), 1) << added;
    }
}

TEST_F(ActionsConcurrentWritesTests, AnAddWaitsForTheWriterBeforeItAndSaysSo) {
    const auto first = paused(
        {"add", path("w.wad"), QString::fromStdString(test::writePicture(temp / "first.png").string())},
        environment(QStringLiteral("pause:staged")), temp.path());
    ASSERT_TRUE(first);
    test::writePicture(temp / "second.png", test::picture(16, 16, QColor(20, 160, 200)));
    const auto second = test::startedUntil(
        {"add", path("w.wad"), path("second.png")}, environment(), temp.path(),
        "texelforge-actions: another program is writing “w.wad”; waiting until it is done.\n");
    ASSERT_TRUE(second);
    EXPECT_EQ(texturesIn(wad).size(), 11u);

    // The first goes on and places its WAD; the second reads that one and adds to it.
    ::kill(static_cast<pid_t>(first->processId()), SIGCONT);
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0);
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    const auto names = texturesIn(wad);
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "first"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "second"), 1);
}

TEST_F(ActionsConcurrentWritesTests, AnAddPlacesItsWADOnlyOverTheFileItRead) {
    // Another program writes the WAD while the add has it staged, paying no heed to the lock: as cp does (the
    // same file written anew), and as mv does (another file renamed over the name).
    const auto other = temp / "other.wad";
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "mv" : "cp");
        test::writeWAD(wad, test::textures(11, "wad2", "quake"));
        const auto add = paused(
            {"add", path("w.wad"), QString::fromStdString(test::writePicture(temp / "added.png").string())},
            environment(QStringLiteral("pause:staged")), temp.path());
        ASSERT_TRUE(add);
        test::writeWAD(other, test::textures(20, "wad2", "quake"));
        if (renamed)
            fs::rename(other, wad);
        else
            test::writeFile(wad, test::readFile(other));
        resume(*add);
        // It starts again from what is there now, and pauses there again.
        resume(*add);
        ASSERT_TRUE(add->waitForFinished(60000));
        EXPECT_EQ(add->exitCode(), 0) << add->readAllStandardError().toStdString();
        const auto names = texturesIn(wad);
        EXPECT_EQ(names.size(), 21u);
        EXPECT_EQ(std::count(names.begin(), names.end(), "added"), 1);
    }

    // A program that writes it each time the add is about to place it: the add gives up, places nothing,
    // and says so.
    test::writeWAD(wad, test::textures(11, "wad2", "quake"));
    const auto add = paused({"add", path("w.wad"), path("added.png")},
                            environment(QStringLiteral("pause:staged")), temp.path());
    ASSERT_TRUE(add);
    for (int round = 0; round < 3; ++round) {
        waitUntilStopped(*add);
        test::writeWAD(wad, test::textures(12 + round, "wad2", "quake"));
        resume(*add);
    }
    ASSERT_TRUE(add->waitForFinished(60000));
    EXPECT_EQ(add->exitCode(), 5);
    EXPECT_TRUE(QString::fromUtf8(add->readAllStandardError())
                    .endsWith(QStringLiteral("Another program changed “w.wad” each time Texelforge was about to "
                                             "add to it, so nothing was written. Try again once that program is "
                                             "done.\n")));
    EXPECT_EQ(texturesIn(wad).size(), 14u);
}

namespace {

// A window of this process and texelforge-actions beside it, with folders of its own and no instance socket:
// the add finds no window to ask.
struct WindowBesideActionsTests : test::AppTest {
    QProcessEnvironment actionsEnvironment(const QString& hooks) const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        for (const auto& [name, folder] :
             {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_RUNTIME_DIR", "runtime"},
              std::pair{"TMPDIR", "actions-tmp"}}) {
            fs::create_directories(temp / folder);
            environment.insert(QString::fromLatin1(name), path(temp / folder));
        }
        ::chmod((temp / "runtime").c_str(), 0700);
        environment.insert(QStringLiteral("TEXELFORGE_TEST_HOOKS"), hooks);
        return environment;
    }

    static std::size_t texturesOnDisk(const fs::path& file) {
        return radidu::FormatRegistry::standard().read(test::readFile(file)).lumps.size();
    }

    // The window of the file, started, its first texture deleted by the person.
    MainWindow& openAndDeleteTheFirstTexture(const fs::path& file) {
        desktopPanels = true;
        start({path(file)});
        MainWindow& window = *windows().front();
        waitUntilStarted(window);
        EXPECT_TRUE(test::showActive(window));
        const auto before = window.model().container().lumps.size();
        test::press(Qt::Key_Home);
        test::press(Qt::Key_Delete);
        EXPECT_EQ(window.model().container().lumps.size(), before - 1);
        return window;
    }

    // Saves with Ctrl+S; the question about another program's change, when it comes, is cancelled with
    // Escape and its text kept.
    std::vector<QString> asked;
    void saveAndCancelTheQuestion(MainWindow& window) {
        test::whenDialogShows(
            [this](QDialog& dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(&dialog)) asked.push_back(box->text());
                test::saveScreenshot(dialog, QStringLiteral("save-after-another-writer"));
                test::press(Qt::Key_Escape);
            },
            60000);
        ASSERT_TRUE(test::showActive(window));
        test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    }
};

} // namespace

TEST_F(WindowBesideActionsTests, ASaveThatWaitedForAnAddAsksBeforeReplacingWhatTheAddPlaced) {
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(5, "wad2", "quake", 64));
    // texelforge-actions add has read the WAD and made its new one; it holds the WAD while it places it.
    const auto add = paused({"add", path(file), path(test::writePicture(temp / "added.png"))},
                            actionsEnvironment(QStringLiteral("pause:staged")), temp.path());
    ASSERT_TRUE(add);

    // The person deletes a texture and saves: the save waits for the add.
    MainWindow& window = openAndDeleteTheFirstTexture(file);
    saveAndCancelTheQuestion(window);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitsForLock(::getpid(), st.st_ino); }, 10000))
        << "the save never waited for the add's lock";

    ::kill(static_cast<pid_t>(add->processId()), SIGCONT);
    ASSERT_TRUE(add->waitForFinished(60000));
    EXPECT_EQ(add->exitCode(), 0) << add->readAllStandardError().toStdString();

    // The save then finds the add's WAD where it was to go, and asks instead of putting it back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("“w.wad” was changed by another application.")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isSaving(window.document()); }, 10000));
    EXPECT_EQ(texturesOnDisk(file), 6u);
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(window.model().container().lumps.size(), 4u);
}

TEST_F(WindowBesideActionsTests, ASaveAsksAboutAnEditThatKeptTheSizeAndSetTheTimeBack) {
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(3, "wad2", "quake", 64));
    MainWindow& window = openAndDeleteTheFirstTexture(file);

    // Another program rewrites the file's bytes where they are, as many as there were, and sets its
    // modification time back.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const auto other = test::readFile(file);
    test::writeWAD(temp / "other.wad", test::textures(3, "wad2", "quake", 64, 7));
    const auto otherBytes = test::readFile(temp / "other.wad");
    ASSERT_EQ(otherBytes.size(), other.size());
    {
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, otherBytes.data(), otherBytes.size(), 0),
                  static_cast<ssize_t>(otherBytes.size()));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }

    saveAndCancelTheQuestion(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("“w.wad” was changed by another application.")});
    EXPECT_EQ(test::readFile(file), otherBytes);
    EXPECT_TRUE(window.isWindowModified());
}
