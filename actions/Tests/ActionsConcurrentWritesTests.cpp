// Two writers of one WAD at once: texelforge-actions processes beside each other, and beside a window of
// this process. Each writer works from what the one before it placed, or asks; none undoes another's work.
// A window's save that waits for another program says so, and holds up nothing else.

#include "ActionsFixtures.h"
#include "AppFixtures.h"
#include "ImportFixtures.h"
#include "UserInput.h"
#include "WADFixtures.h"

#include "Document/WADDocument.h"
#include "Platform/FileLock.h"
#include "Platform/UnfinishedFile.h"
#include "Support/WorkQueues.h"

#include "TexelforgeKit/Games/GameTag.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/UnicodeText.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
    EXPECT_TRUE(
        QString::fromUtf8(add->readAllStandardError())
            .endsWith(QStringLiteral("Another program changed “w.wad” each time Texelforge was about to "
                                     "add to it, so nothing was written. Try again once that program is "
                                     "done.\n")));
    EXPECT_EQ(texturesIn(wad).size(), 14u);
}

namespace {

// Another program that holds the file's lock until it is ended: a shell that takes it with flock(1) and
// becomes `sleep`, which keeps it.
class LockHolder {
public:
    explicit LockHolder(const fs::path& file) : file_(file) {
        process_.start(QStringLiteral("sh"),
                       {QStringLiteral("-c"), QStringLiteral("exec 9<\"$1\" && flock 9 && exec sleep 60"),
                        QStringLiteral("sh"), QString::fromStdString(file.string())});
        EXPECT_TRUE(process_.waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return FileLock::heldElsewhere(file_); }, 10000));
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    fs::path file_;
    QProcess process_;
};

// Whether a writer waits for the lock of the file: a blocked flock of it in /proc/locks ("-> FLOCK …").
bool lockWaitedFor(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    const std::string id = QString::asprintf(" %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                                             static_cast<unsigned long long>(st.st_ino))
                               .toStdString();
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("-> FLOCK") != std::string::npos && line.find(id) != std::string::npos) return true;
    return false;
}

// The pools that read files and that write them, each of one thread, as on a computer with one core: work
// that kept its thread would hold up all the rest.
class OneThreadEach {
public:
    OneThreadEach() {
        WorkQueues::userInitiated().setMaxThreadCount(1);
        WorkQueues::writes().setMaxThreadCount(1);
    }
    ~OneThreadEach() {
        WorkQueues::userInitiated().setMaxThreadCount(reads_);
        WorkQueues::writes().setMaxThreadCount(writes_);
    }
    OneThreadEach(const OneThreadEach&) = delete;
    OneThreadEach& operator=(const OneThreadEach&) = delete;

private:
    int reads_ = WorkQueues::userInitiated().maxThreadCount();
    int writes_ = WorkQueues::writes().maxThreadCount();
};

// Presses the keys in the dialog once it has the keyboard, as a person does once it came up. The platform
// may call it active a moment before the application routes keys to it.
void pressIn(QDialog& dialog, const QKeySequence& keys) {
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 1000))
        EXPECT_TRUE(test::showActive(dialog));
    test::press(keys);
}

// The alerts up on the window.
std::vector<QMessageBox*> alertsOn(const MainWindow& window) {
    std::vector<QMessageBox*> shown;
    for (auto* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) shown.push_back(box);
    return shown;
}

// The notice of the window's save that waits for another program, once it is up; null when it never came.
QMessageBox* waitingNotice(const MainWindow& window) {
    QMessageBox* notice = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (auto* box : alertsOn(window))
                if (box->text().startsWith(QStringLiteral("Another program is writing"))) notice = box;
            return notice != nullptr;
        },
        10000);
    return notice;
}

// A window of this process beside other programs: texelforge-actions, with folders of its own and no
// instance socket (the add finds no window to ask), or one that holds the file's lock.
struct WindowBesideActionsTests : test::AppTest {
    // Each test's state folder its own, for the window and the programs beside it: what a killed write
    // leaves there goes with the test.
    QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    void SetUp() override {
        AppTest::SetUp();
        qputenv("XDG_STATE_HOME", QFile::encodeName(path(temp / "state")));
    }
    void TearDown() override {
        AppTest::TearDown();
        qputenv("XDG_STATE_HOME", stateBefore);
    }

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
        MainWindow& window = openShown(file);
        const auto before = window.model().container().lumps.size();
        test::press(Qt::Key_Home);
        test::press(Qt::Key_Delete);
        EXPECT_EQ(window.model().container().lumps.size(), before - 1);
        return window;
    }

    // Saves with Ctrl+S; the question about another program's change, when it comes, is cancelled with
    // Escape and its text kept. The notice of a save that waits for that program is left up meanwhile.
    std::vector<QString> asked;
    void saveAndCancelTheQuestion(MainWindow& window,
                                  const QString& screenshot = QStringLiteral("save-after-another-writer")) {
        cancelTheNextQuestion(screenshot);
        ASSERT_TRUE(test::showActive(window));
        test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    }
    void cancelTheNextQuestion(const QString& screenshot, QPointer<QDialog> besides = nullptr) {
        test::whenDialogShows(
            [this, screenshot](QDialog& dialog) {
                auto* box = qobject_cast<QMessageBox*>(&dialog);
                if (box && box->text().startsWith(QStringLiteral("Another program is writing")))
                    return cancelTheNextQuestion(screenshot, &dialog);
                if (box) asked.push_back(box->text());
                test::saveScreenshot(dialog, screenshot);
                pressIn(dialog, Qt::Key_Escape);
            },
            60000, besides);
    }

    // Until no save of the window's document is left: none of ours can write its file later.
    void waitUntilNoSaveIsLeft(const MainWindow& window) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isSaving(window.document()); }, 10000));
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

TEST_F(WindowBesideActionsTests, ASaveThatWaitsForAnotherProgramSaysSoHoldsUpNothingElseAndCanBeStopped) {
    const OneThreadEach oneCore;
    const auto file = temp / "w.wad";
    const auto other = temp / "other.wad";
    test::writeWAD(file, test::textures(5, "wad2", "quake", 64));
    test::writeWAD(other, test::textures(3, "wad2", "quake", 64));
    const auto before = test::readFile(file);
    MainWindow& window = openAndDeleteTheFirstTexture(file);

    // Another program writes the file (`flock w.wad …`) while the person saves.
    LockHolder holder(file);
    test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QMessageBox* notice = waitingNotice(window);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("Another program is writing “w.wad”."));
    EXPECT_EQ(notice->informativeText(),
              QStringLiteral("Texelforge will save it as soon as that program is done."));
    EXPECT_TRUE(test::dialogButton(*notice, QStringLiteral("Stop Waiting")));
    test::saveScreenshot(*notice, QStringLiteral("save-waits-for-another-program"));

    // Meanwhile another WAD opens, and its own save goes through.
    open({other});
    ASSERT_EQ(windows().size(), 2u);
    MainWindow& second = *windows().back();
    EXPECT_EQ(second.fileURL(), other);
    waitUntilStarted(second);
    ASSERT_TRUE(test::showActive(second));
    test::press(Qt::Key_Home);
    test::press(Qt::Key_Delete);
    test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second.isWindowModified(); }, 10000));
    EXPECT_EQ(texturesOnDisk(other), 2u);
    EXPECT_TRUE(controller.isSaving(window.document()));

    // The person stops waiting from the keyboard: the file stays as it is, the window keeps the change.
    ASSERT_TRUE(test::showActive(*notice));
    test::press(Qt::Key_Escape);
    waitUntilNoSaveIsLeft(window);
    EXPECT_TRUE(alertsOn(window).empty()) << "nothing more to say";
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(window.model().container().lumps.size(), 4u);
    holder.release();
    EXPECT_EQ(test::readFile(file), before);
}

TEST_F(WindowBesideActionsTests, TheNoticeOfAWaitingSaveTakesNoKeyMeantForAnotherWindow) {
    const auto file = temp / "w.wad";
    const auto other = temp / "x.wad";
    test::writeWAD(file, test::textures(5, "wad2", "quake", 64));
    test::writeWAD(other, test::textures(3, "wad2", "quake", 64));
    MainWindow& window = openAndDeleteTheFirstTexture(file);
    MainWindow& second = openShown(other);
    std::vector<QPointer<QWindow>> activated;
    auto watch = std::make_unique<QObject>();
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, watch.get(),
                     [&activated](QWindow* now) { activated.emplace_back(now); });

    // The person saves w.wad while another program writes it (`flock w.wad …`), and goes on in x.wad for
    // longer than a save waits before it says so.
    LockHolder holder(file);
    ASSERT_TRUE(test::showActive(window));
    test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_TRUE(test::showActive(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockWaitedFor(file); }, 10000));
    QTest::qWait(1500);

    // The keys meant for x.wad reach it; none stops the save.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->window(), &second);
        test::press(key);
        QTest::qWait(100);
        EXPECT_TRUE(controller.isSaving(window.document()));
    }
    watch.reset();
    for (const auto& now : activated)
        EXPECT_TRUE(!now || now == window.windowHandle() || now == second.windowHandle())
            << "another window became the active one: " << now->title().toStdString();
    test::saveScreenshot(second, QStringLiteral("a-save-waits-while-another-window-is-used"));

    // Nor does it come up while the person is in another program's window.
    QApplication::setActiveWindow(nullptr);
    QTest::qWait(1500);
    EXPECT_TRUE(alertsOn(window).empty());
    EXPECT_TRUE(controller.isSaving(window.document()));

    // Back in w.wad, the person finds the notice there.
    window.activateWindow();
    const QPointer<QMessageBox> notice = waitingNotice(window);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == notice; }, 5000));
    test::saveScreenshot(*notice, QStringLiteral("a-save-waits-back-in-its-window"));

    // Once the other program is done, the save goes through and the notice goes away.
    holder.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isWindowModified(); }, 10000));
    waitUntilNoSaveIsLeft(window);
    EXPECT_EQ(texturesOnDisk(file), 4u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alertsOn(window).empty(); }, 5000));
}

TEST_F(WindowBesideActionsTests, CloseAndQuitSayThatTheirSaveWaitsAndAStoppedOneKeepsTheWindow) {
    struct Case {
        const char* what;
        QKeySequence keys;
    };
    int made = 0;
    for (const auto& c : {Case{"close", QKeySequence(Qt::CTRL | Qt::Key_W)},
                          Case{"quit", QKeySequence(Qt::CTRL | Qt::Key_Q)}}) {
        SCOPED_TRACE(c.what);
        const auto file = temp / ("w" + std::to_string(++made) + ".wad");
        test::writeWAD(file, test::textures(5, "wad2", "quake", 64));
        const auto before = test::readFile(file);
        MainWindow& window = openAndDeleteTheFirstTexture(file);
        LockHolder holder(file);

        // Asked whether to save the change, the person saves (Return).
        test::whenDialogShows([](QDialog& asked) { pressIn(asked, Qt::Key_Return); });
        test::press(c.keys);
        // The question answered, its window is the active one again, as a window manager makes it.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
        ASSERT_TRUE(test::showActive(window));
        QMessageBox* notice = waitingNotice(window);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), QString("Another program is writing “%1”.").arg(path(file.filename())));
        ASSERT_TRUE(test::showActive(*notice));
        test::press(Qt::Key_Escape);

        waitUntilNoSaveIsLeft(window);
        EXPECT_EQ(windows(), std::vector{&window});
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isWindowModified());
        EXPECT_TRUE(alertsOn(window).empty());
        holder.release();
        EXPECT_EQ(test::readFile(file), before);
        window.closeWithoutAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowBesideActionsTests, DontSaveDropsASaveThatStillWaitsForAnotherProgram) {
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(5, "wad2", "quake", 64));
    const auto before = test::readFile(file);
    MainWindow& window = openAndDeleteTheFirstTexture(file);
    const auto document = window.document();
    LockHolder holder(file);

    // The person saves, then closes the window and declines the change after all.
    test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    test::whenDialogShows([](QDialog& asked) { pressIn(asked, QKeySequence(Qt::ALT | Qt::Key_D)); });
    test::press(QKeySequence(Qt::CTRL | Qt::Key_W));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows().empty(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isSaving(document); }, 10000));

    // Once the other program is done, nothing of the declined change is written.
    holder.release();
    WorkQueues::writes().waitForDone();
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_TRUE(panels.errors.empty());
}

TEST_F(WindowBesideActionsTests, ASaveOverAFileThatAnotherProgramsKilledWriteLeftUnfinishedSaysSo) {
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(5, "wad2", "quake", 64));
    MainWindow& window = openAndDeleteTheFirstTexture(file);

    // texelforge-actions add writes the WAD where it is (its folder refuses a new file) and is killed there.
    const auto add =
        test::startedUntil({"add", path(file), path(test::writePicture(temp / "added.png"))},
                           actionsEnvironment(QStringLiteral("fail:create=13;stop:write-in-place")),
                           temp.path(), "texelforge-test: stopped at ");
    ASSERT_TRUE(add);
    add->kill();
    ASSERT_TRUE(add->waitForFinished(10000));
    const auto unfinished = test::readFile(file);
    ASSERT_TRUE(UnfinishedFile::isMarked(std::span(unfinished).first(4)));

    // Asked at Ctrl+S, the person cancels: the file and the window stay as they are.
    saveAndCancelTheQuestion(window, QStringLiteral("save-over-an-unfinished-file"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
    EXPECT_TRUE(asked.front().startsWith(
        QStringLiteral("A save of “w.wad” was interrupted, and the file isn’t whole.")))
        << asked.front().toStdString();
    waitUntilNoSaveIsLeft(window);
    EXPECT_EQ(test::readFile(file), unfinished);
    EXPECT_TRUE(window.isWindowModified());

    // Asked again, the person saves the window's version over it, and is told where the other program's
    // version went.
    std::vector<QString> told;
    test::whenDialogShows([&told](QDialog& dialog) {
        QAbstractButton* save = test::dialogButton(dialog, QStringLiteral("Save Anyway"));
        ASSERT_TRUE(save);
        test::whenDialogShows([&told](QDialog& alert) {
            if (auto* box = qobject_cast<QMessageBox*>(&alert)) told.push_back(box->text());
            pressIn(alert, Qt::Key_Return);
        });
        test::click(*save);
    });
    ASSERT_TRUE(test::showActive(window));
    test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isWindowModified() && !told.empty(); }, 10000));
    EXPECT_EQ(texturesOnDisk(file), 4u);
    EXPECT_EQ(told,
              std::vector<QString>{QStringLiteral("Saving “w.wad” was interrupted, and Texelforge couldn’t "
                                                  "finish it. The file was saved again since. The saved "
                                                  "version is kept at “%1”.")
                                       .arg(path(temp / "state" / "texelforge" / "Recovered" / "w.wad"))});
}

TEST_F(WindowBesideActionsTests, APermissionsOwnerAttributeOrLinkChangeIsNoChangeOfTheFile) {
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(6, "wad2", "quake", 64));
    MainWindow& window = openAndDeleteTheFirstTexture(file);
    struct Case {
        const char* what;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"chmod g+w", [&] { return ::chmod(file.c_str(), 0664) == 0; }},
        {"chmod g-w", [&] { return ::chmod(file.c_str(), 0644) == 0; }},
        {"chown to the owner it has", [&] { return ::chown(file.c_str(), ::getuid(), ::getgid()) == 0; }},
        {"a new hard link",
         [&] {
             std::error_code error;
             fs::create_hard_link(file, temp / "linked.wad", error);
             return !error;
         }},
        {"an attribute", [&] { return ::setxattr(file.c_str(), "user.note", "x", 1, 0) == 0; }},
    };
    std::size_t left = window.model().container().lumps.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.change()) continue;
        // Each save asks nothing and writes the window's version, however often the change time moves.
        for (int save = 0; save < 2; ++save) {
            if (save == 1) {
                ASSERT_TRUE(test::showActive(window));
                test::press(Qt::Key_Home);
                test::press(Qt::Key_Delete);
                --left;
            }
            ASSERT_TRUE(test::showActive(window));
            test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isWindowModified(); }, 10000));
            EXPECT_TRUE(alertsOn(window).empty());
            EXPECT_EQ(texturesOnDisk(file), left);
        }
        fs::remove(temp / "linked.wad");
    }
}

TEST_F(WindowBesideActionsTests, WhenOnlyTheChangeTimeMovedASaveLooksAtEveryByteOfALargeFile) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> change;
        bool asks;
    };
    // One byte between the content key's first two windows, written where it is, the modification time set
    // back: the size and that time are as the window knows them.
    const auto editBetweenTheKeyWindows = [](const fs::path& file) {
        struct stat before {};
        if (::stat(file.c_str(), &before) != 0) return false;
        const std::int64_t at =
            (WADDocument::keyWindow + WADDocument::keyWindowStart(before.st_size, 1)) / 2;
        const int fd = ::open(file.c_str(), O_RDWR);
        if (fd < 0) return false;
        std::uint8_t byte = 0;
        bool done = ::pread(fd, &byte, 1, at) == 1;
        byte ^= 0xff;
        done = done && ::pwrite(fd, &byte, 1, at) == 1;
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        done = done && ::futimens(fd, times) == 0;
        ::close(fd);
        return done;
    };
    const Case cases[] = {
        {"chmod g+w", [](const fs::path& file) { return ::chmod(file.c_str(), 0664) == 0; }, false},
        {"an edit in place between the content key's windows", editBetweenTheKeyWindows, true},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most of its bytes lie between the content key's ten windows of 64 KiB.
        const auto file = temp / ("large" + std::to_string(++made) + ".wad");
        test::writeWAD(file, test::textures(200, "wad2", "quake", 64));
        ASSERT_GT(fs::file_size(file), 15 * WADDocument::keyWindow);
        MainWindow& window = openAndDeleteTheFirstTexture(file);
        ASSERT_TRUE(c.change(file));
        const auto changed = test::readFile(file);

        if (c.asks) {
            saveAndCancelTheQuestion(window, QStringLiteral("save-after-an-edit-of-a-large-file"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
            EXPECT_EQ(asked,
                      std::vector<QString>{QString("“%1” was changed by another application.")
                                               .arg(path(file.filename()))});
            waitUntilNoSaveIsLeft(window);
            EXPECT_EQ(test::readFile(file), changed);
            EXPECT_TRUE(window.isWindowModified());
        } else {
            ASSERT_TRUE(test::showActive(window));
            test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isWindowModified(); }, 10000));
            EXPECT_TRUE(alertsOn(window).empty());
            EXPECT_EQ(texturesOnDisk(file), 199u);
        }
        window.closeWithoutAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowBesideActionsTests, AGameTagIsWrittenUnderTheFilesLockWithoutHoldingUpTheWindow) {
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(3, "wad2", "quake", 64));
    if (!texelforgekit::GameTag::write("quake", file))
        GTEST_SKIP() << "the temporary folder keeps no user attributes";
    ::removexattr(file.c_str(), texelforgekit::GameTag::attributeName);
    MainWindow& window = openAndDeleteTheFirstTexture(file);

    // The person picks Hexen II from View ▸ Game while another program writes the file.
    LockHolder holder(file);
    QMenu* view = test::openMenu(QLatin1Char('V'));
    ASSERT_TRUE(view);
    const auto walkTo = [](QMenu& menu, const QString& title) {
        QAction* item = test::menuItem(menu, title);
        ASSERT_TRUE(item) << title.toStdString();
        for (int i = 0; i < 40 && menu.activeAction() != item; ++i)
            test::press(Qt::Key_Down);
        ASSERT_EQ(menu.activeAction(), item);
    };
    walkTo(*view, QStringLiteral("Game"));
    test::press(Qt::Key_Right);
    QMenu* games = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        games = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return games && games != view;
    }));
    walkTo(*games, QStringLiteral("Hexen II"));
    test::press(Qt::Key_Return);
    test::closeMenus();
    EXPECT_EQ(window.model().profile().id(), "hexen2");

    // The tag waits for the lock, off the window's thread; once the other program is done, it is written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockWaitedFor(file); }, 10000));
    EXPECT_EQ(texelforgekit::GameTag::read(file), std::nullopt);
    holder.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return texelforgekit::GameTag::read(file) == "hexen2"; }, 10000));

    // The tag was the window's own change: the save asks nothing.
    ASSERT_TRUE(test::showActive(window));
    test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isWindowModified(); }, 10000));
    EXPECT_TRUE(alertsOn(window).empty());
    EXPECT_EQ(texturesOnDisk(file), 2u);
    EXPECT_EQ(texelforgekit::GameTag::read(file), "hexen2");
}
