/*
 * Tests that drive the whole application through the AppTest fixture. start() and open() hand it
 * paths. windows(), controller and app->openDocuments() show what opened, and panels stands in for
 * every dialog. Panels answers each question from answers queued beforehand, in order, and records
 * each question and error it shows, so a test queues its answers before the action that asks. WADs
 * are written into temp with the fixture writers and read back from disk, so saves are checked
 * against the bytes that landed. Tests that loop call app.reset() between rounds so that each
 * round starts with no windows.
 */
#include "AppFixtures.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "WADFixtures.h"

#include "App/AppCommands.h"
#include "App/FocusedDocument.h"
#include "Document/OpenDocuments.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

using namespace texelforge;
using test::AppTest;
using Answer = Panels::UnsavedChangesAnswer;
namespace fs = std::filesystem;

namespace {

// Set when the tests are built; tests that need its malformed files skip when it is missing
// instead of failing.
const fs::path sharedData = TEXELFORGE_SHARED_DATA;

// Parses the file as it is now on disk through the standard format registry, so a check sees what
// a save actually wrote and not the window's own model.
radidu::TextureContainer onDisk(const fs::path& file) {
    return radidu::FormatRegistry::standard().read(test::readFile(file));
}

// A texture added to the window's WAD, as one undoable step.
void addTexture(MainWindow& window, const std::string& name = "added") {
    // The step is labelled "Add" on the undo stack. It marks an untitled or saved window as
    // modified, and one undo takes it back out.
    window.model().insert({test::mipmapped(name, 16)}, QStringLiteral("Add"));
}

} // namespace

TEST_F(AppTest, WithoutFilesOneUntitledWindowOfTheDefaultGameOpens) {
    // The default game is stored before start(), because the untitled window takes its profile at
    // creation.
    AppSettings::store().setValue(AppSettings::Keys::defaultGame, QStringLiteral("halflife"));
    // nullopt means start() asked for no exit code and the app keeps running, unlike the
    // command-line cases below, which return 0 or 2.
    EXPECT_EQ(start(), std::nullopt);

    ASSERT_EQ(windows().size(), 1u);
    MainWindow& window = *windows().front();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.fileURL(), std::nullopt);
    EXPECT_EQ(window.model().profile().id(), "halflife");
    // "[*]" is Qt's place for the modified mark, shown only while isWindowModified() is true.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled[*] — No textures"));
    EXPECT_EQ(window.size(), MainWindow::defaultSize);
    EXPECT_EQ(app->openDocuments().models(), std::vector{&window.model()});
    test::saveScreenshot(window, QStringLiteral("untitled-window"));
}

TEST_F(AppTest, FilesOpenInTheirOrderAndAnOpenFileRaisesItsWindow) {
    const auto first = temp / "first.wad";
    const auto second = temp / "second.wad";
    // The first is the larger, so that its read tends to finish last.
    test::writeWAD(first, test::textures(40, "wad3", "halflife", 64));
    test::writeWAD(second, test::textures(1));
    start({path(first), path(second)});

    const auto opened = windows();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]->fileURL(), first);
    EXPECT_EQ(opened[1]->fileURL(), second);
    EXPECT_EQ(app->openDocuments().models(), (std::vector{&opened[0]->model(), &opened[1]->model()}));
    EXPECT_EQ(opened[0]->windowTitle(), QStringLiteral("first.wad[*] — 40 textures"));

    activate(*opened[1]);
    // The "." component makes the path differ in text but not in the file it names. The already
    // open window is raised, and no third document appears.
    open({temp.path() / "." / "first.wad"});
    EXPECT_EQ(windows(), opened);
    EXPECT_TRUE(QTest::qWaitForWindowActive(opened[0]));
    EXPECT_EQ(controller.documents().size(), 2u);
    test::saveScreenshot(*opened[0], QStringLiteral("opened-window"));
}

TEST_F(AppTest, AnUnreadableFileShowsItsErrorAndLeavesNoWindow) {
    const auto damaged = sharedData / "malformed" / "trenchbroom_bad_magic.wad";
    if (!fs::exists(damaged)) GTEST_SKIP() << "no shared data at " << sharedData;
    // Both files fail: one has bad contents, one does not exist. Each gives its own alert, with no
    // parent because no window exists.
    start({path(damaged), path(temp / "missing.wad")});

    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(controller.documents().empty());
    ASSERT_EQ(panels.errors.size(), 2u);
    // Each names its file; the detail adds to the text, never repeats it.
    EXPECT_EQ(panels.errors[0].text, QStringLiteral("The file “trenchbroom_bad_magic.wad” is not a WAD file."));
    EXPECT_EQ(panels.errors[0].informativeText,
              QStringLiteral("This version of Texelforge opens only the texture WADs of Quake, Hexen II, or Half-Life."));
    EXPECT_EQ(panels.errors[1].text,
              QStringLiteral("The file “missing.wad” couldn’t be opened. (No such file or directory)"));
    EXPECT_EQ(panels.errors[0].parent, nullptr);

    // Beside a file that opens, the alert comes last, on its window.
    const auto good = temp / "good.wad";
    test::writeWAD(good, test::textures(1));
    // good.wad opens, and the error for the damaged file is shown on the new window as a sheet
    // rather than as a free alert.
    open({damaged, good});
    ASSERT_EQ(windows().size(), 1u);
    ASSERT_EQ(panels.errors.size(), 3u);
    EXPECT_EQ(panels.errors[2].parent, windows().front());
}

TEST_F(AppTest, EveryMalformedWADOpensOrShowsOneError) {
    const auto folder = sharedData / "malformed";
    if (!fs::exists(folder)) GTEST_SKIP() << "no shared data at " << sharedData;
    start({});
    // The initial untitled window is closed so that windows() counts only what each file opens.
    // Its deletion is deferred, so posted deletes are flushed first.
    windows().front()->closeWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto errorsBefore = panels.errors.size();
        open({entry.path()});
        // Each file must give exactly one result: either one window or one new error, never both,
        // neither, or two errors.
        const auto shown = windows().size() + (panels.errors.size() - errorsBefore);
        EXPECT_EQ(shown, 1u) << entry.path();
        for (MainWindow* window : windows())
            window->closeWithoutAsking();
        // Flushes the deferred deletes of the closed windows before the next file, so they don't
        // count toward its total.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AppTest, SaveWritesTheEditAndClearsTheMark) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(3));
    start({path(file)});
    MainWindow& window = *windows().front();
    waitUntilStarted(window);
    EXPECT_FALSE(window.isWindowModified());

    const auto id = window.model().container().lumps.front().id();
    window.model().rename(id, "EDITED");
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("textures.wad[*] — ")));

    // File commands act on the focused window, so the window is made active before the action is
    // triggered.
    activate(window);
    app->commands().file().save->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isWindowModified(); }, 10000));
    // Only the first lump was renamed, so the other two keep their original names on disk.
    EXPECT_EQ(test::names(onDisk(file).lumps), (std::vector<std::string>{"EDITED", "TEX1", "TEX2"}));
    EXPECT_TRUE(panels.errors.empty());
}

TEST_F(AppTest, ASaveOverAFileAnotherProgramReplacedAsksFirst) {
    using Choice = Panels::ChangedFileAnswer;
    struct Case {
        Choice answer;
        std::size_t onDiskAfter;
        bool modifiedAfter;
    };
    // Each case is the answer given, the lump count then on disk and whether the window stays
    // modified. Cancel leaves the other program's 20 and the unsaved window. Save anyway writes
    // the window's 2. Revert loads the 20 and leaves the window clean.
    for (const Case c : {Case{Choice::cancel, 20, true}, Case{Choice::saveAnyway, 2, false},
                         Case{Choice::revert, 20, false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        const auto file = temp / "textures.wad";
        test::writeWAD(file, test::textures(3));
        start({path(file)});
        MainWindow& window = *windows().front();
        waitUntilStarted(window);
        window.model().deleteLumps({window.model().container().lumps.front().id()});
        ASSERT_TRUE(window.isWindowModified());

        // Another program puts a WAD of its own in place.
        test::writeWAD(temp / "other.wad", test::textures(20));
        // A different WAD takes the saved file's name, so the file at that path is no longer the
        // one the window read.
        fs::rename(temp / "other.wad", file);

        panels.changedFileAnswers.push_back(c.answer);
        bool finished = false;
        // The completion is waited on through the flag, because the save and its question run
        // asynchronously.
        app->windows().save(window, [&](bool) { finished = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
        EXPECT_EQ(panels.askedAboutChangedFile, (std::vector<QString>{"textures.wad"}));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return windows().size() == 1 && windows().front()->isWindowModified() == c.modifiedAfter; }, 10000));
        EXPECT_EQ(onDisk(file).lumps.size(), c.onDiskAfter);
        // A window that is still modified keeps its own 2 lumps (3 minus the deleted one).
        // Otherwise it must match the file, either because it wrote the file or because it
        // reloaded it.
        EXPECT_EQ(windows().front()->model().container().lumps.size(), c.modifiedAfter ? 2u : c.onDiskAfter);
        EXPECT_TRUE(panels.errors.empty());

        // Asked once: after the answer the window knows the file again, or still doesn't.
        app.reset();
        panels.askedAboutChangedFile.clear();
        fs::remove(file);
    }
}

TEST_F(AppTest, AFailedSaveShowsItsErrorAndKeepsTheMark) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(2));
    const auto before = test::readFile(file);
    start({path(file)});
    MainWindow& window = *windows().front();
    addTexture(window);
    // The fault hook is asked at each step of placing the saved file. It fails only the rename
    // step, with EIO, so writing succeeds but the file is never put in place.
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::rename ? EIO : 0; });

    bool finished = false;
    bool saved = true;
    app->windows().save(window, [&](bool result) {
        finished = true;
        saved = result;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_FALSE(saved);
    ASSERT_EQ(panels.errors.size(), 1u);
    EXPECT_EQ(panels.errors[0].parent, &window);
    // The message ends with the system's text for EIO in parentheses, as the open error above does
    // for ENOENT.
    EXPECT_EQ(panels.errors[0].text, QStringLiteral("The file “textures.wad” couldn’t be saved. (Input/output error)"));
    EXPECT_TRUE(window.isWindowModified());
    // The failed rename leaves the old bytes in place, checked byte for byte.
    EXPECT_EQ(test::readFile(file), before);
}

TEST_F(AppTest, SaveAsGivesAnUntitledWindowItsFile) {
    start();
    MainWindow& window = *windows().front();
    waitUntilStarted(window);
    addTexture(window);
    EXPECT_TRUE(window.isWindowModified());
    const auto file = temp / "named.wad";
    // The untitled window has no file, so saving shows a save panel, which takes this queued path
    // as the user's choice.
    panels.saveFiles.push_back(file);

    activate(window);
    app->commands().file().save->trigger();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.fileURL() == file && !window.isWindowModified(); }, 10000));
    ASSERT_EQ(panels.suggestedSaveFiles.size(), 1u);
    // The name suggested to the panel comes from the display name plus the .wad extension.
    EXPECT_EQ(panels.suggestedSaveFiles[0].filename(), "Untitled.wad");
    EXPECT_EQ(window.model().fileURL(), file);
    // The window, its model and the document controller must all now agree on the new file.
    EXPECT_EQ(controller.fileURL(window.document()), file);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("named.wad[*] — 1 texture"));
    EXPECT_EQ(test::names(onDisk(file).lumps), std::vector<std::string>{"added"});
}

TEST_F(AppTest, UntitledWindowsAreNumberedWithTheLowestFreeNumber) {
    start();
    app->windows().newDocument();
    app->windows().newDocument();
    auto opened = windows();
    ASSERT_EQ(opened.size(), 3u);
    // start() makes "Untitled", and the two new documents are numbered 2 and 3.
    EXPECT_EQ(opened[1]->displayName(), QStringLiteral("Untitled 2"));
    opened[0]->closeWithoutAsking();
    app->windows().newDocument();
    opened = windows();
    ASSERT_EQ(opened.size(), 3u);
    // With "Untitled" closed its name is free again, so the new window takes it. It is appended
    // last, leaving the order Untitled 2, Untitled 3, Untitled.
    EXPECT_EQ(opened[2]->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(opened[1]->displayName(), QStringLiteral("Untitled 3"));
}

TEST_F(AppTest, CloseAsksAboutUnsavedChangesOfAnUntitledWindow) {
    start();
    app->windows().newDocument();
    MainWindow* untouched = windows().back();
    waitUntilStarted(*untouched);
    untouched->close();
    EXPECT_TRUE(panels.askedToSave.empty()) << "an untouched new window closes silently";
    EXPECT_EQ(windows().size(), 1u);

    MainWindow* window = windows().front();
    waitUntilStarted(*window);
    addTexture(*window);
    // Consumed in order: cancel answers the close command below and keeps the window, and dontSave
    // answers the later window->close().
    panels.unsavedAnswers = {Answer::cancel, Answer::dontSave};
    activate(*window);
    app->commands().file().close->trigger();
    EXPECT_EQ(panels.askedToSave, std::vector<QString>{QStringLiteral("Untitled")});
    EXPECT_EQ(windows(), std::vector{window});
    EXPECT_TRUE(window->isVisible());

    window->close();
    EXPECT_EQ(panels.askedToSave.size(), 2u);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(controller.documents().empty());
    // After the last close no window, controller document or open model remains.
    EXPECT_TRUE(app->openDocuments().models().empty());
}

TEST_F(AppTest, CloseWithSaveClosesOnlyOnceSaved) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(2));
    start({path(file)});
    // A QPointer is used because the window is deleted once the close finishes.
    QPointer<MainWindow> window = windows().front();
    addTexture(*window);
    panels.unsavedAnswers = {Answer::save};
    app->windows().close(*window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows().empty(); }, 10000));
    // The two original lumps plus the added one, so the close waited for the save to be written.
    EXPECT_EQ(onDisk(file).lumps.size(), 3u);
}

TEST_F(AppTest, QuitAsksWindowByWindowAndCancelKeepsThemAll) {
    start();
    app->windows().newDocument();
    const auto opened = windows();
    ASSERT_EQ(opened.size(), 2u);
    for (MainWindow* window : opened) {
        waitUntilStarted(*window);
        addTexture(*window);
    }
    // The first window is let go and the second cancels. Cancel stops the whole quit, so even the
    // first window stays open with its changes.
    panels.unsavedAnswers = {Answer::dontSave, Answer::cancel};
    app->commands().file().quit->trigger();
    EXPECT_EQ(panels.askedToSave,
              (std::vector<QString>{QStringLiteral("Untitled"), QStringLiteral("Untitled 2")}));
    EXPECT_EQ(windows(), opened);
    for (MainWindow* window : opened) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindowModified());
    }

    // Asked again, both let go: everything closes.
    panels.unsavedAnswers = {Answer::dontSave, Answer::dontSave};
    app->commands().file().quit->trigger();
    // The second quit asks both windows again, so each quit asks each window afresh.
    EXPECT_EQ(panels.askedToSave.size(), 4u);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(controller.documents().empty());
}

TEST_F(AppTest, QuitStopsWhenASaveFails) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(2));
    start({path(file)});
    MainWindow* window = windows().front();
    addTexture(*window);
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::rename ? EIO : 0; });
    panels.unsavedAnswers = {Answer::save};
    app->windows().quit();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panels.errors.empty(); }, 10000));
    // Lets the quit react to the failed save before the windows are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(windows(), std::vector{window});
    EXPECT_TRUE(window->isWindowModified());
    // After the failure the window must not be left marked as busy, or later commands on it would
    // be held back.
    EXPECT_FALSE(app->windows().isBusy(*window));
}

TEST_F(AppTest, RevertPutsANewWindowInTheOldOnesPlace) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(2));
    start({path(file)});
    // A second window is opened so that windows().front() stays the file's window.
    app->windows().newDocument();
    MainWindow* old = windows().front();
    waitUntilStarted(*old);
    old->move(40, 30);
    addTexture(*old);
    activate(*old);
    EXPECT_TRUE(app->commands().file().revertToSaved->isEnabled());

    // false declines the revert prompt, so nothing happens: the window and its 3 lumps stay.
    panels.revertAnswers = {false};
    app->windows().revert(*old);
    EXPECT_EQ(windows().front(), old);
    EXPECT_EQ(old->model().container().lumps.size(), 3u);

    QPointer<MainWindow> oldGuard(old);
    panels.revertAnswers = {true};
    app->windows().revert(*old);
    // Revert replaces the window rather than reloading it in place, so it is waited for until a
    // different window heads the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows().front() != old; }, 10000));
    MainWindow* reverted = windows().front();
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(reverted->fileURL(), file);
    EXPECT_EQ(reverted->model().container().lumps.size(), 2u);
    EXPECT_FALSE(reverted->isWindowModified());
    // The replacement takes the old window's position, here the 40, 30 set above.
    EXPECT_EQ(reverted->pos(), QPoint(40, 30));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old window is gone once deferred deletes are delivered, and the counts show no document
    // was left behind.
    EXPECT_TRUE(oldGuard.isNull());
    EXPECT_EQ(controller.documents().size(), 2u);
    EXPECT_EQ(app->openDocuments().models().size(), 2u);
}

TEST_F(AppTest, OpenPanelOpensEveryFileChosen) {
    const auto first = temp / "a.wad";
    const auto second = temp / "b.wad";
    test::writeWAD(first, test::textures(1));
    test::writeWAD(second, test::textures(2));
    start();
    // A single panel answer with two files. Both open in the order chosen, after the untitled
    // window from start().
    panels.filesToOpen = {{first, second}};
    bool opened = false;
    // openFinished fires once the whole open is done, which is the only reliable point to count
    // windows.
    QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&opened] { opened = true; });
    app->commands().file().open->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
    const auto all = windows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->fileURL(), first);
    EXPECT_EQ(all[2]->fileURL(), second);
}

TEST_F(AppTest, ReadingHappensOffTheMainThread) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(2));
    start();
    app->windows().open({file});
    // open() returns before the read completes, so only the start-up window exists at first.
    EXPECT_EQ(windows().size(), 1u) << "the window comes once the file is read";
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows().size() == 2u; }, 10000));
}

TEST_F(AppTest, AWADHandedOverFromAModelOpensAWindow) {
    auto& shared = DocumentController::shared();
    // The shared controller needs a temporary folder before the app is built on it.
    shared.setTemporaryFolder(temp / "tmp");
    app = std::make_unique<TexelforgeApp>(environment(&shared));
    auto document = std::make_shared<WADDocument>(
        std::nullopt, radidu::GameProfileRegistry::standard().profile("quake"), temp / "tmp");
    document->setStorage(radidu::TextureContainer({test::mipmapped("wall", 16)}, "wad2", "quake"));
    DocumentModel model(document);
    // newWAD on a model outside the app hands the content to the app, which opens a window with
    // the new profile, here hexen2 instead of quake.
    model.newWAD(radidu::GameProfileRegistry::standard().profile("hexen2"));

    ASSERT_EQ(windows().size(), 1u);
    MainWindow& window = *windows().front();
    waitUntilStarted(window);
    EXPECT_EQ(window.model().profile().id(), "hexen2");
    EXPECT_EQ(window.model().container().lumps.size(), 1u);
    ASSERT_NE(window.undoStack(), nullptr);
    EXPECT_EQ(window.undoStack()->count(), 1) << "the handed content is one step";
    EXPECT_TRUE(window.isWindowModified());
    // Undoing the single step empties the window, so the handed lump existed only as that step.
    window.undoStack()->undo();
    EXPECT_TRUE(window.model().container().lumps.empty());
}

TEST_F(AppTest, AppLaunchedComesBeforeAnyOpen) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(1));
    // Debug messages of this category are off by default. They are enabled so the "event …" lines
    // are logged, and the rules are cleared after the capture.
    QLoggingCategory::setFilterRules(QStringLiteral("org.texelforge.Texelforge.Performance.debug=true"));
    std::vector<QString> events;
    {
        test::LogCapture capture("org.texelforge.Texelforge.Performance");
        start({path(file)});
        waitUntilStarted(*windows().front());
        for (const auto& [type, message] : capture.messages()) {
            // The event name is the second space-separated word, as in "event app_launched …".
            if (message.startsWith(QStringLiteral("event "))) events.push_back(message.section(' ', 1, 1));
        }
    }
    QLoggingCategory::setFilterRules(QString());
    const auto position = [&](const char* name) {
        // An event that is missing yields events.size(), so a missing open_begin or validate_begin
        // still fails the order checks that follow.
        return std::find(events.begin(), events.end(), QString::fromLatin1(name)) - events.begin();
    };
    EXPECT_EQ(std::count(events.begin(), events.end(), QStringLiteral("app_launched")), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), QStringLiteral("validate_begin")), 1);
    EXPECT_LT(position("app_launched"), position("open_begin"));
    EXPECT_LT(position("open_end"), position("validate_begin"));
}

TEST_F(AppTest, TheCommandLineAnswersHelpVersionAndMistakes) {
    struct Case {
        QStringList arguments;
        // The exit code start() must return: 0 for help and version, 2 for an unknown option.
        int code;
        QString out;
        QString err;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("--help")}, 0, QStringLiteral("[FILE.wad …]"), QString()},
        {{QStringLiteral("--version")}, 0, QStringLiteral("Texelforge "), QString()},
        {{QStringLiteral("--frobnicate")}, 2, QString(), QStringLiteral("frobnicate")},
    };
    for (const auto& c : cases) {
        // The out and err buffers persist across cases, so they are cleared before each case.
        out.clear();
        err.clear();
        EXPECT_EQ(start(c.arguments), c.code) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(windows().empty());
        // An empty expectation skips the check, so --help and --version need only put text on out.
        EXPECT_TRUE(c.out.isEmpty() || out.contains(c.out)) << out.toStdString();
        EXPECT_TRUE(c.err.isEmpty() || err.contains(c.err)) << err.toStdString();
        // Nothing must open for any of these, and the app is rebuilt for the next case.
        app.reset();
    }
}

TEST_F(AppTest, RunReturnsWhenTheLastWindowCloses) {
    makeApp();
    // Runs only once run() has entered its event loop, and closes every window from inside it.
    QTimer::singleShot(0, [this] {
        for (MainWindow* window : windows())
            window->close();
    });
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // run() starts the app itself with just the program name, so a window opens, and the call
    // returns 0 only after the last one is closed.
    EXPECT_EQ(app->run({QStringLiteral("texelforge")}, outStream, errStream), 0);
    EXPECT_TRUE(windows().empty());
}

// Menus

TEST_F(AppTest, FileItemsFollowTheFocusedWindow) {
    const auto file = temp / "textures.wad";
    test::writeWAD(file, test::textures(2));
    start({path(file)});
    const auto& items = app->commands().file();
    MainWindow& window = *windows().front();
    activate(window);
    // Enabled states are recomputed on refresh() here, not only on focus changes.
    app->commands().refresh();
    EXPECT_TRUE(items.save->isEnabled());
    EXPECT_TRUE(items.close->isEnabled());
    // A freshly opened window matches its file, so there is nothing to revert until addTexture().
    EXPECT_FALSE(items.revertToSaved->isEnabled()) << "nothing to revert";
    addTexture(window);
    EXPECT_TRUE(items.revertToSaved->isEnabled());
    EXPECT_EQ(FocusedDocument::current(), FocusedDocument{&window.model()});

    window.closeWithoutAsking();
    // Deferred deletes and pending events are flushed so that focus actually leaves the closed
    // window before the refresh.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    app->commands().refresh();
    EXPECT_EQ(FocusedDocument::current(), FocusedDocument{});
    for (QAction* needsWindow : {items.save, items.saveAs, items.close, items.revertToSaved})
        EXPECT_FALSE(needsWindow->isEnabled()) << needsWindow->text().toStdString();
    // These stay enabled with no window, since the app must still be able to make, open or quit.
    for (QAction* always : {items.newDocument, items.open, items.quit})
        EXPECT_TRUE(always->isEnabled()) << always->text().toStdString();
}

TEST_F(AppTest, EveryWindowShowsTheSameActionsWithTheirShortcuts) {
    start();
    app->windows().newDocument();
    const auto all = windows();
    const auto& file = app->commands().file();
    const auto& edit = app->commands().edit();
    for (MainWindow* window : all) {
        // The menu bar is expected to hold at least File, Edit and Help.
        const auto menus = window->menuBar()->actions();
        ASSERT_GE(menus.size(), 3);
        EXPECT_EQ(menus[0]->menu()->actions().front(), file.newDocument);
        auto items = menus[1]->menu()->actions();
        // The Edit menu holds 13 entries: undo, redo, separator, six edit actions, separator,
        // find, separator and settings.
        ASSERT_EQ(items.size(), 13);
        for (const int separator : {2, 9, 11})
            EXPECT_TRUE(items[separator]->isSeparator()) << separator;
        // The same QAction objects appear in every window's menus, so one refresh updates them
        // all.
        EXPECT_EQ(items.mid(0, 2), (QList<QAction*>{edit.undo, edit.redo}));
        EXPECT_EQ(items.mid(3, 6), (QList<QAction*>{edit.cut, edit.copy, edit.paste, edit.remove,
                                                    edit.selectAll, edit.duplicate}));
        EXPECT_EQ(items[10], edit.find);
        EXPECT_EQ(items[12], edit.settings);
        // Help comes last.
        EXPECT_EQ(menus.back()->menu()->actions().front(), app->commands().help().manual);
    }
    EXPECT_EQ(file.save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(file.saveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(file.close->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    EXPECT_EQ(file.quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(edit.redo->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
}

TEST_F(AppTest, UndoAndRedoActOnTheFocusedWindow) {
    start();
    app->windows().newDocument();
    const auto all = windows();
    for (MainWindow* window : all) {
        waitUntilStarted(*window);
        addTexture(*window);
    }
    activate(*all[0]);
    // The shortcut acts only on the focused window: all[0] loses its lump, and all[1] keeps its
    // own.
    QTest::keyClick(all[0], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all[0]->model().container().lumps.empty());
    EXPECT_EQ(all[1]->model().container().lumps.size(), 1u);
    EXPECT_FALSE(all[0]->isWindowModified()) << "back at the untitled window's clean state";

    // Ctrl+Shift+Z redoes, matching the redo shortcut checked in the previous test.
    QTest::keyClick(all[0], Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(all[0]->model().container().lumps.size(), 1u);

    activate(*all[1]);
    // Triggering the action directly after activating all[1] undoes there and leaves all[0] alone.
    app->commands().edit().undo->trigger();
    EXPECT_TRUE(all[1]->model().container().lumps.empty());
    EXPECT_EQ(all[0]->model().container().lumps.size(), 1u);
}
