#include "AppFixtures.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "ProcessWithIdentifier.h"
#include "UserInput.h"
#include "WADFixtures.h"

#include "App/AppCommands.h"
#include "Document/RecentDocuments.h"
#include "Platform/InPlaceCopies.h"
#include "Platform/InstanceClient.h"
#include "Platform/InstanceFolder.h"
#include "Platform/InstanceServer.h"
#include "Platform/StateFolder.h"
#include "Platform/Text.h"
#include "Shortcuts/SocketDocumentStates.h"
#include "Support/WorkQueues.h"
#include "Views/OpenRecentMenu.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace texelforge;
using test::AppTest;
namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

namespace {

// The application as the program runs it: serving launches, here from a socket folder of the test's own.
struct DesktopInstanceTests : AppTest {
    std::unique_ptr<SettingsStore> store = test::makeStore(temp.path());
    RecentDocuments recent{*store};

    TexelforgeApp::Environment desktop(DocumentController* documents = nullptr,
                                       test::ScriptedPanels* ownPanels = nullptr) {
        auto made = environment(documents);
        if (ownPanels) made.panels = ownPanels;
        made.recentDocuments = &recent;
        made.singleInstance = true;
        made.instanceFolder = InstanceFolder::ensure(temp.path());
        return made;
    }

    std::optional<int> launch(TexelforgeApp& launched, const QStringList& arguments) {
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        return launched.start(QStringList{QStringLiteral("texelforge")} + arguments, outStream, errStream);
    }

    // The serving instance, started with the files and waited for.
    void startDesktop(const QStringList& arguments) {
        app = std::make_unique<TexelforgeApp>(desktop());
        bool opened = false;
        const auto connection =
            QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&opened] { opened = true; });
        EXPECT_EQ(launch(*app, arguments), std::nullopt);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
        QObject::disconnect(connection);
    }

    // The serving instance, started with an untitled window, once the start's recovery of interrupted
    // saves is over and has said what it did.
    void startUntitled() {
        app = std::make_unique<TexelforgeApp>(desktop());
        EXPECT_EQ(launch(*app, {}), std::nullopt);
        EXPECT_EQ(windows().size(), 1u);
        WorkQueues::userInitiated().waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    std::vector<std::optional<fs::path>> files() const {
        std::vector<std::optional<fs::path>> list;
        for (MainWindow* window : windows())
            list.push_back(window->fileURL());
        return list;
    }

    OpenRecentMenu& openRecentMenu(MainWindow& window) const {
        auto* menu = window.menuBar()->findChild<OpenRecentMenu*>(QStringLiteral("openRecentMenu"));
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
};

// The state folder of the test's own, shared with the program that saves in another process; the one before
// comes back afterwards.
struct OwnStateFolder {
    QByteArray before = qgetenv("XDG_STATE_HOME");
    explicit OwnStateFolder(const fs::path& settings) {
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString((settings / "state").string()));
    }
    ~OwnStateFolder() { qputenv("XDG_STATE_HOME", before); }
};

// The environment of another run of this program, whose settings folder is `settings`, that saves the WAD.
QProcessEnvironment savingEnvironment(const fs::path& file, const fs::path& settings) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TEXELFORGE_TEST_SETTINGS"), Text::fromPath(settings));
    environment.insert(QStringLiteral("TEXELFORGE_SAVED_WAD"), Text::fromPath(file));
    return environment;
}

// Saves the WAD with a texture more as a window's save does, in another run of this program: the WAD's
// folder refuses the new file, so the WAD is written in place, and the run stops half way, still running.
std::unique_ptr<QProcess> startSaveInPlace(const fs::path& file, const fs::path& settings) {
    auto child = std::make_unique<QProcess>();
    auto environment = savingEnvironment(file, settings);
    environment.insert(QStringLiteral("TEXELFORGE_TEST_HOOKS"),
                       QStringLiteral("fail:create=13;stop:write-in-place"));
    child->setProcessEnvironment(environment);
    child->setReadChannel(QProcess::StandardError);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=InterruptedSave.DISABLED_SavesInPlaceUntilKilled")});
    QByteArray said;
    while (!said.contains("texelforge-test: stopped at write-in-place")) {
        if (!child->waitForReadyRead(60000)) {
            ADD_FAILURE() << "never stopped: " << said.toStdString();
            break;
        }
        said += child->readAllStandardError();
    }
    return child;
}

void kill(QProcess& child) {
    // A child that has ended has no identifier: a kill of 0 would end this whole process group.
    if (const auto pid = static_cast<pid_t>(child.processId()); pid > 0) ::kill(pid, SIGKILL);
    EXPECT_TRUE(child.waitForFinished(60000));
}

// The same, killed half way: the WAD is left half written, its new version kept in the state folder.
// Returns the identifier the run had.
pid_t saveCutShort(const fs::path& file, const fs::path& settings) {
    const auto child = startSaveInPlace(file, settings);
    const auto pid = static_cast<pid_t>(child->processId());
    kill(*child);
    return pid;
}

// w.wad of two textures in the test's folder, and a save of it with a texture more cut short in place, whose
// copy the state folder (OwnStateFolder, in `temp`/settings) keeps: the entry's name, empty when there isn't
// one.
std::string halfWrittenWAD(const test::TempFolder& temp) {
    test::writeWAD(temp / "w.wad", test::textures(2, "wad2", "quake", 64));
    saveCutShort(temp / "w.wad", temp / "settings");
    const auto entries = StateFolder::entries(InPlaceCopies::prefix);
    EXPECT_EQ(entries.size(), 1u);
    return entries.size() == 1 ? entries[0] : std::string();
}

// The alerts still up.
int shownAlerts() {
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++shown;
    return shown;
}

std::size_t inPlaceEntries() {
    return StateFolder::entries(InPlaceCopies::prefix).size();
}

// What a start says of w.wad's save that it can't finish while another program holds the file's lock.
QString leftWhileLocked() {
    return QStringLiteral("Saving “w.wad” was interrupted, and Texelforge couldn’t finish it now. Another "
                          "program is using the file. It will try again at its next start; until then the "
                          "saved version is kept in “%1”.")
        .arg(Text::fromPath(StateFolder::location()));
}

// What opening w.wad says while it is half written and another program holds its lock.
QString beingWritten() {
    return QStringLiteral("Another program is writing “w.wad” now. Try again once it is done.");
}

// Whether another open file holds the lock of the file now.
bool lockedElsewhere(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Another program that holds the file's lock: flock(1) running a command, in a process group of its own so
// that the command ends with it.
class LockHolder {
public:
    explicit LockHolder(const fs::path& file) {
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start(QStringLiteral("flock"),
                       {Text::fromPath(file), QStringLiteral("sleep"), QStringLiteral("60")});
        holds_ =
            process_.waitForStarted(10000) && QTest::qWaitFor([&] { return lockedElsewhere(file); }, 10000);
    }
    ~LockHolder() {
        if (const auto pid = static_cast<pid_t>(process_.processId()); pid > 0) ::kill(-pid, SIGKILL);
        process_.waitForFinished(60000);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return holds_; }

private:
    QProcess process_;
    bool holds_ = false;
};

// Restores the working folder a test moved into.
struct WorkingFolder {
    fs::path before = fs::current_path();
    explicit WorkingFolder(const fs::path& folder) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(before); }
};

} // namespace

TEST_F(DesktopInstanceTests, LaterLaunchesHandTheirFilesToTheRunningInstance) {
    const auto first = temp / "first.wad";
    const auto second = temp / "second.wad";
    // The first is the larger, so that its read tends to finish last.
    test::writeWAD(first, test::textures(40, "wad3", "halflife", 64));
    test::writeWAD(second, test::textures(1));
    app = std::make_unique<TexelforgeApp>(desktop());
    EXPECT_EQ(launch(*app, {}), std::nullopt);
    ASSERT_NE(app->instanceServer(), nullptr);
    EXPECT_TRUE(app->instanceServer()->isServing());
    ASSERT_EQ(windows().size(), 1u);

    // A second launch in another folder, with names relative to it; it opens nothing itself.
    DocumentController otherController;
    test::ScriptedPanels otherPanels;
    bool opened = false;
    QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&opened] { opened = true; });
    {
        WorkingFolder inTemp(temp.path());
        TexelforgeApp later(desktop(&otherController, &otherPanels));
        EXPECT_EQ(launch(later, {"first.wad", "./sub/../second.wad"}), 0);
        EXPECT_TRUE(later.windows().windows().empty());
        EXPECT_EQ(later.instanceServer(), nullptr);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
    EXPECT_EQ(files(), (std::vector<std::optional<fs::path>>{std::nullopt, first, second}));
    // The last one handed over is in front.
    EXPECT_TRUE(QTest::qWaitForWindowActive(windows().back()));

    // No files ask for a new untitled window.
    const auto folder = InstanceFolder::ensure(temp.path());
    const auto answer = InstanceClient::send(folder / InstanceFolder::socketName,
                                             InstanceProtocol::openRequest({}, "/"), std::chrono::seconds(5));
    EXPECT_EQ(answer.outcome, InstanceClient::Result::Outcome::answered);
    EXPECT_TRUE(answer.reply.ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows().size() == 4u; }, 10000));
    EXPECT_EQ(windows().back()->displayName(), QStringLiteral("Untitled 2"));
    EXPECT_TRUE(panels.errors.empty());
    EXPECT_TRUE(otherPanels.errors.empty());
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

TEST_F(DesktopInstanceTests, OpenRecentListsOpenedAndSavedFilesAndForgetsAGoneOne) {
    const auto a = temp / "a.wad";
    const auto b = temp / "b.wad";
    const auto gone = temp / "gone.wad";
    for (const auto& file : {a, b, gone})
        test::writeWAD(file, test::textures(1));
    startDesktop({path(gone), path(a), path(b)});
    EXPECT_EQ(recent.paths(), (Paths{b, a, gone}));

    // Closed and deleted: choosing it shows the open error and it leaves the list.
    MainWindow* goneWindow = windows().front();
    goneWindow->closeWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove(gone);
    MainWindow& window = *windows().front();
    auto& menu = openRecentMenu(window);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->isSeparator() ? "---" : action->text());
    EXPECT_EQ(texts, (QStringList{"b.wad", "a.wad", "gone.wad", "---", "Clear Menu"}));
    bool opened = false;
    QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&opened] { opened = true; });
    menu.actions().at(2)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
    ASSERT_EQ(panels.errors.size(), 1u);
    EXPECT_EQ(panels.errors[0].text,
              QStringLiteral("The file “gone.wad” couldn’t be opened. (No such file or directory)"));
    EXPECT_EQ(recent.paths(), (Paths{b, a}));
    EXPECT_EQ(windows().size(), 2u);

    // Choosing an open file brings its window up and the file to the top.
    opened = false;
    openRecentMenu(window).actions().at(1)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
    EXPECT_EQ(recent.paths(), (Paths{a, b}));
    EXPECT_EQ(windows().size(), 2u);

    // Save As puts the new file at the top.
    const auto renamed = temp / "renamed.wad";
    panels.saveFiles.push_back(renamed);
    bool saved = false;
    app->windows().saveAs(window, [&saved](bool ok) { saved = ok; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved; }, 10000));
    EXPECT_EQ(recent.paths(), (Paths{renamed, a, b}));
    EXPECT_EQ(openRecentMenu(*windows().back()).actions().front()->text(), QStringLiteral("renamed.wad"));

    auto& shown = openRecentMenu(window);
    shown.resize(shown.sizeHint());
    test::saveScreenshot(shown, QStringLiteral("open-recent-menu"));
    shown.clearAction()->trigger();
    EXPECT_TRUE(recent.paths().empty());
    test::saveScreenshot(window, QStringLiteral("open-recent-window"));
}

TEST_F(DesktopInstanceTests, WithoutAUsableSocketFolderTheLaunchGoesOnAlone) {
    auto alone = desktop();
    alone.instanceFolder = temp / "missing";
    app = std::make_unique<TexelforgeApp>(alone);
    EXPECT_EQ(launch(*app, {}), std::nullopt);
    EXPECT_EQ(app->instanceServer(), nullptr);
    EXPECT_TRUE(err.startsWith("texelforge: cannot serve")) << err.toStdString();
    EXPECT_EQ(windows().size(), 1u);
}

TEST_F(DesktopInstanceTests, TheRunningInstanceAnswersWhetherAWADIsOpenWithUnsavedChanges) {
    const auto file = temp / "open.wad";
    test::writeWAD(file, test::textures(2));
    startDesktop({QString::fromStdString(file.string())});
    ASSERT_EQ(windows().size(), 1u);
    SocketDocumentStates states(InstanceFolder::check(InstanceFolder::ensure(temp.path())), ::geteuid());
    using State = DocumentStates::State;
    EXPECT_EQ(states.state(file), State::open);
    EXPECT_EQ(states.state(temp / "other.wad"), State::notOpen);

    auto& model = windows().front()->model();
    auto renamed = model.container();
    renamed.lumps[0].setName("RENAMED");
    model.replaceContainer(renamed, model.container(), QStringLiteral("Rename"));
    EXPECT_EQ(states.state(file), State::unsavedChanges);
}

TEST_F(DesktopInstanceTests, AWADASaveLeftHalfWrittenOpensWholeHoweverItIsOpened) {
    desktopPanels = true;
    const auto settings = temp / "settings";
    const OwnStateFolder state(settings);
    enum class Route { commandLine, openPanel, openRecent, secondLaunch };
    struct Case {
        Route route;
        // Shown in a window already, from before the save, and edited there.
        bool open;
        bool edited;
    };
    int made = 0;
    for (const auto& c : {Case{Route::commandLine, false, false}, Case{Route::openPanel, false, false},
                          Case{Route::secondLaunch, false, false}, Case{Route::openPanel, true, false},
                          Case{Route::openRecent, true, false}, Case{Route::secondLaunch, true, false},
                          Case{Route::openRecent, true, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.route)) + (c.open ? ", open" : "") +
                     (c.edited ? ", edited" : ""));
        const auto name = "cut" + std::to_string(++made) + ".wad";
        const auto file = temp / name;
        test::writeWAD(file, test::textures(2, "wad2", "quake", 64));
        // Opened later in a window that runs already, or at the start.
        if (c.open)
            startDesktop({path(file)});
        else if (c.route != Route::commandLine)
            startUntitled();
        MainWindow* window = c.open ? windows().front() : nullptr;
        if (window) {
            waitUntilStarted(*window);
            ASSERT_TRUE(test::showActive(*window));
        }
        if (c.edited) {
            test::press(Qt::Key_Home);
            test::press(Qt::Key_Delete);
            ASSERT_EQ(window->model().container().lumps.size(), 1u);
        }
        saveCutShort(file, settings);
        ASSERT_THROW(radidu::FormatRegistry::standard().read(test::readFile(file)), std::exception);
        ASSERT_EQ(inPlaceEntries(), 1u);

        // The first alert is read and answered with Return, as a person does.
        std::vector<QString> alerts;
        const auto answerAlert = [&alerts](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) alerts.push_back(box->text());
            // A window manager gives the keyboard to the alert over the window brought up a moment before and
            // over the menu that opened it; without one, the test gives it.
            (void)QTest::qWaitForWindowActive(&dialog, 1000);
            if (QApplication::activeWindow() != &dialog || !dialog.isAncestorOf(QApplication::focusWidget()))
                EXPECT_TRUE(test::showActive(dialog));
            test::press(Qt::Key_Return);
        };
        // The end of an open in a running instance: its alerts are up by then, and the check of the finished
        // file in a window that shows it is asked for, so the checks that end from then on answer it.
        bool ended = false;
        std::optional<QSignalSpy> checked;
        QMetaObject::Connection ending;
        if (app)
            ending = QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&] {
                ended = true;
                if (window) checked.emplace(&window->model(), &DocumentModel::fileChecked);
            });
        switch (c.route) {
        case Route::commandLine:
            test::whenDialogShows(answerAlert);
            startDesktop({path(file)});
            break;
        case Route::openPanel:
            ASSERT_TRUE(test::showActive(*windows().front()));
            test::whenDialogShows([&](QDialog& dialog) {
                auto* panel = qobject_cast<QFileDialog*>(&dialog);
                ASSERT_TRUE(panel) << dialog.metaObject()->className();
                test::typeIntoFileDialog(*panel, Text::fromPath(temp.path()));
                test::typeIntoFileDialog(*panel, QString::fromStdString(name));
                test::whenDialogShows(answerAlert);
            });
            test::press(QKeySequence(Qt::CTRL | Qt::Key_O));
            break;
        case Route::openRecent:
            test::whenDialogShows(answerAlert);
            ASSERT_TRUE(test::openMenu(QLatin1Char('F')));
            test::press(Qt::Key_R);
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<OpenRecentMenu*>(QApplication::activePopupWidget()) != nullptr; }));
            test::press(Qt::Key_Return);
            break;
        case Route::secondLaunch: {
            test::whenDialogShows(answerAlert);
            DocumentController otherController;
            test::ScriptedPanels otherPanels;
            TexelforgeApp later(desktop(&otherController, &otherPanels));
            EXPECT_EQ(launch(later, {path(file)}), 0);
            break;
        }
        }

        // The save is finished from the copy, and said once.
        if (ending) EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
        QObject::disconnect(ending);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alerts.empty(); }, 10000));
        EXPECT_EQ(shownAlerts(), 0);
        EXPECT_EQ(alerts,
                  std::vector<QString>{QStringLiteral("Saving “%1” was interrupted. Texelforge finished it "
                                                      "from the copy it kept.")
                                           .arg(QString::fromStdString(name))});
        EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(file)).lumps.size(), 3u);
        EXPECT_EQ(inPlaceEntries(), 0u);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (MainWindow* shown : windows())
                    if (shown->fileURL() == file) window = shown;
                return window != nullptr;
            },
            10000));
        waitUntilStarted(*window);
        if (!c.edited) {
            // Its window shows the whole file: one that showed it before takes it as another program's
            // change.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return window->model().container().lumps.size() == 3u; }, 10000));
            EXPECT_FALSE(window->isWindowModified());
        } else {
            // Its edits stay, and a save asks first, as over any other program's change.
            ASSERT_TRUE(checked);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const auto& arguments : *checked)
                        if (arguments.at(0).value<DocumentModel::FileCheckResult>() ==
                            DocumentModel::FileCheckResult::keptEdits)
                            return true;
                    return false;
                },
                10000));
            EXPECT_EQ(window->model().container().lumps.size(), 1u);
            EXPECT_TRUE(window->isWindowModified());
            std::vector<QString> asked;
            test::whenDialogShows([&](QDialog& dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(&dialog)) asked.push_back(box->text());
                test::press(Qt::Key_Escape);
            });
            ASSERT_TRUE(test::showActive(*window));
            test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
            EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("“%1” was changed by another application.")
                                                      .arg(QString::fromStdString(name))});
            EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(file)).lumps.size(), 3u);
        }
        if (c.route == Route::secondLaunch)
            test::saveScreenshot(*window, c.open ? QStringLiteral("reopened-after-cut-save")
                                                 : QStringLiteral("opened-after-cut-save"));
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DesktopInstanceTests, ASaveAfterAnInterruptedWriteWinsAndSaysWhereThatWriteIsKept) {
    desktopPanels = true;
    const auto settings = temp / "settings";
    const OwnStateFolder state(settings);
    const fs::path aside = settings / "state" / "texelforge" / "Recovered" / "w.wad";
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "saved in place" : "saved by a rename");
        const auto file = temp / "w.wad";
        test::writeWAD(file, test::textures(2, "wad2", "quake", 64));
        startDesktop({path(file)});
        MainWindow& window = *windows().front();
        waitUntilStarted(window);
        // Another program's save of the file, with a texture more, is killed half way.
        saveCutShort(file, settings);
        ASSERT_EQ(inPlaceEntries(), 1u);

        // The person deletes a texture and saves; asked about the other program's change, saves anyway.
        ASSERT_TRUE(test::showActive(window));
        test::press(Qt::Key_Home);
        test::press(Qt::Key_Delete);
        ASSERT_EQ(window.model().container().lumps.size(), 1u);
        if (inPlace)
            FilePlacement::setFaultForTesting(
                [](FilePlacement::Step step) { return step == FilePlacement::Step::create ? EACCES : 0; });
        std::vector<QString> alerts;
        test::whenDialogShows([&](QDialog& asked) {
            QAbstractButton* saveAnyway = test::dialogButton(asked, QStringLiteral("Save Anyway"));
            ASSERT_TRUE(saveAnyway);
            test::whenDialogShows([&](QDialog& told) {
                if (auto* box = qobject_cast<QMessageBox*>(&told)) alerts.push_back(box->text());
                if (!QTest::qWaitForWindowActive(&told, 1000)) EXPECT_TRUE(test::showActive(told));
                test::saveScreenshot(told, QStringLiteral("save-keeps-an-older-write-aside"));
                test::press(Qt::Key_Return);
            });
            test::click(*saveAnyway);
        });
        test::press(QKeySequence(Qt::CTRL | Qt::Key_S));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alerts.empty() && !window.isWindowModified(); }, 10000));
        FilePlacement::setFaultForTesting({});
        EXPECT_EQ(alerts,
                  std::vector<QString>{QStringLiteral("Saving “w.wad” was interrupted, and Texelforge "
                                                      "couldn’t finish it. The file was saved again since. "
                                                      "The saved version is kept at “%1”.")
                                           .arg(Text::fromPath(aside))});
        EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(file)).lumps.size(), 1u);
        EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(aside)).lumps.size(), 3u);
        EXPECT_EQ(inPlaceEntries(), 0u);

        // The next start of any program leaves the save as it is.
        EXPECT_TRUE(InPlaceCopies::recover().empty());
        EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(file)).lumps.size(), 1u);
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove_all(aside.parent_path());
    }
}

TEST_F(DesktopInstanceTests, AProgramGivenAKilledWritersIdentifierKeepsItsWriteAsideWhenItSavesOverTheFile) {
    const auto settings = temp / "settings";
    const OwnStateFolder state(settings);
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(2, "wad2", "quake", 64));
    const pid_t pid = saveCutShort(file, settings);

    // Save As over the file, in a program that got the killed one's identifier.
    const auto saved = test::runAs(pid, QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--gtest_also_run_disabled_tests"),
                                    QStringLiteral("--gtest_filter=InterruptedSave.DISABLED_SavesOver")},
                                   savingEnvironment(file, settings));
    if (!saved)
        GTEST_SKIP() << "the kernel gave no process the killed writer's identifier: " << saved.refusal;
    EXPECT_EQ(saved->code, 0) << saved->err.toStdString();
    const fs::path aside = settings / "state" / "texelforge" / "Recovered" / "w.wad";
    EXPECT_TRUE(
        saved->err.contains(QStringLiteral("Saving “w.wad” was interrupted, and Texelforge couldn’t finish "
                                           "it. The file was saved again since. The saved version is kept "
                                           "at “%1”.\n")
                                .arg(Text::fromPath(aside))))
        << saved->err.toStdString();
    EXPECT_EQ(test::names(radidu::FormatRegistry::standard().read(test::readFile(file)).lumps),
              std::vector<std::string>{"over"});
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(aside)).lumps.size(), 3u);
    EXPECT_EQ(inPlaceEntries(), 0u);
}

TEST_F(DesktopInstanceTests, AWADAnotherProgramIsWritingInPlaceSaysThatItIsBeingWritten) {
    const auto settings = temp / "settings";
    const OwnStateFolder state(settings);
    const auto file = temp / "w.wad";
    test::writeWAD(file, test::textures(2, "wad2", "quake", 64));
    const auto writer = startSaveInPlace(file, settings);
    const auto halfWritten = test::readFile(file);
    const auto entries = StateFolder::entries(InPlaceCopies::prefix);
    ASSERT_EQ(entries.size(), 1u);
    startDesktop({path(file)});
    ASSERT_EQ(panels.errors.size(), 1u);
    EXPECT_EQ(panels.errors[0].text, beingWritten());
    EXPECT_TRUE(panels.errors[0].informativeText.isEmpty());
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(test::readFile(file), halfWritten);
    kill(*writer);
}

TEST_F(DesktopInstanceTests, AFileAnotherProgramKeepsLockedHoldsNoWindowUpAndIsFinishedLater) {
    const OwnStateFolder state(temp / "settings");
    const auto file = temp / "w.wad";
    const auto entry = halfWrittenWAD(temp);
    ASSERT_FALSE(entry.empty());
    const auto halfWritten = test::readFile(file);
    // Another program holds the file's lock, and keeps it.
    const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // The window comes up at once, while the start's recovery still waits for the file; then the recovery
    // leaves the file, and says so.
    app = std::make_unique<TexelforgeApp>(desktop());
    EXPECT_EQ(launch(*app, {}), std::nullopt);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_TRUE(windows().front()->isVisible());
    EXPECT_TRUE(panels.errors.empty()) << "the start waited for the recovery";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(windows().front()));
    EXPECT_TRUE(lockedElsewhere(file));
    const auto postponed = leftWhileLocked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels.errors.empty(); }, 10000));
    EXPECT_EQ(panels.errors[0].text, postponed);

    // Opened meanwhile, the file is one that another program is writing: it holds the lock.
    panels.errors.clear();
    open({file});
    ASSERT_EQ(panels.errors.size(), 2u);
    EXPECT_EQ(panels.errors[0].text, postponed);
    EXPECT_EQ(panels.errors[1].text, beingWritten());
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(test::readFile(file), halfWritten);

    // Let go, it opens whole.
    ::close(held);
    panels.errors.clear();
    open({file});
    ASSERT_EQ(panels.errors.size(), 1u);
    EXPECT_EQ(
        panels.errors[0].text,
        QStringLiteral("Saving “w.wad” was interrupted. Texelforge finished it from the copy it kept."));
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_EQ(windows().back()->model().container().lumps.size(), 3u);
    EXPECT_EQ(inPlaceEntries(), 0u);
}

TEST_F(DesktopInstanceTests, AStartOnAFileAnotherProgramKeepsLockedSaysOnceThatItsSaveIsLeft) {
    const OwnStateFolder state(temp / "settings");
    const auto file = temp / "w.wad";
    const auto entry = halfWrittenWAD(temp);
    ASSERT_FALSE(entry.empty());
    const LockHolder holder(file);
    ASSERT_TRUE(holder.holds());

    startDesktop({path(file)});
    std::vector<QString> said;
    for (const auto& error : panels.errors)
        said.push_back(error.text);
    EXPECT_EQ(said, (std::vector<QString>{leftWhileLocked(), beingWritten()}));
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(inPlaceEntries(), 1u);
}

TEST_F(DesktopInstanceTests, AStartReadsItsFileAtOnceUnlessASaveOfItWaitsToBeFinished) {
    const OwnStateFolder state(temp / "settings");
    const auto file = temp / "w.wad";
    const char* performance = "org.texelforge.Texelforge.Performance";
    QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(performance)));
    // The second start finds the state folder as the first left it: there, and empty.
    for (const bool cutShort : {true, false}) {
        SCOPED_TRACE(cutShort ? "a save cut short" : "nothing to finish");
        if (cutShort) ASSERT_FALSE(halfWrittenWAD(temp).empty());
        ASSERT_EQ(inPlaceEntries(), cutShort ? 1u : 0u);
        bool opened = false;
        bool readBeforeTheEventLoop = false;
        {
            const test::LogCapture capture(performance);
            app = std::make_unique<TexelforgeApp>(desktop());
            QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&opened] { opened = true; });
            EXPECT_EQ(launch(*app, {path(file)}), std::nullopt);
            // What the start set going before anything came back through the event loop.
            WorkQueues::userInitiated().waitForDone();
            for (const auto& logged : capture.messages())
                readBeforeTheEventLoop = readBeforeTheEventLoop ||
                                         logged.second.section(QLatin1Char(' '), 0, 1) == "event open_begin";
        }
        EXPECT_EQ(readBeforeTheEventLoop, !cutShort);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
        ASSERT_EQ(windows().size(), 1u);
        EXPECT_EQ(windows().front()->model().container().lumps.size(), 3u);
        EXPECT_EQ(panels.errors.size(), cutShort ? 1u : 0u);
        panels.errors.clear();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QLoggingCategory::setFilterRules(QString());
}

// The programs of the tests above that save in another process: they run only when those tests start them.
TEST(InterruptedSave, DISABLED_SavesInPlaceUntilKilled) {
    const auto file = Text::toPath(qEnvironmentVariable("TEXELFORGE_SAVED_WAD"));
    DocumentController controller;
    controller.setTemporaryFolder(file.parent_path() / "tmp");
    const auto document = controller.openDocument(file);
    auto container = document->snapshot();
    container.lumps.push_back(test::mipmapped("added", 64));
    document->setStorage(container);
    controller.save(document);
    ADD_FAILURE() << "the save was never stopped";
}

// Saves a WAD of one texture over the file, as Save As over it does.
TEST(InterruptedSave, DISABLED_SavesOver) {
    const auto file = Text::toPath(qEnvironmentVariable("TEXELFORGE_SAVED_WAD"));
    DocumentController controller;
    controller.setTemporaryFolder(file.parent_path() / "tmp");
    const auto document = controller.newDocument();
    auto container = document->snapshot();
    container.lumps.push_back(test::mipmapped("over", 64));
    document->setStorage(container);
    controller.saveAs(document, file);
}
