/*
 * Gives the application tests a fixture that starts TexelforgeApp against the test's own
 * controller, staging folder and scripted panels, and a Panels subclass whose answers the test
 * queues before it acts. Each panel call records what it was asked, takes the next queued answer
 * and calls its done callback before returning, so no dialog ever waits on the event loop. An
 * unexpected panel fails the test and gets a cancel, false or empty fallback. start, open,
 * openShown and waitUntilStarted spin the event loop until the application signals the files
 * handled or the window started, for at most ten seconds. TearDown destroys the app before
 * draining the pools and posted events.
 */
#pragma once
// The application started on the offscreen platform, with a document controller, staging folder and
// panels of the test's own: the panels answer from scripts and record what they were asked and shown.

#include "App/Panels.h"
#include "App/TexelforgeApp.h"
#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Platform/FilePlacement.h"
#include "Support/AppSettings.h"
#include "Support/WorkQueues.h"
#include "TestSupport.h"
#include "UserInput.h"
#include "Views/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace texelforge::test {

class ScriptedPanels : public Panels {
public:
    struct Error {
        QWidget* parent;
        QString text;
        QString informativeText;
    };

    // Queued answers, one per panel shown and taken from the front; each deque feeds exactly one
    // of the panel methods below.
    std::deque<std::vector<std::filesystem::path>> filesToOpen;
    std::deque<std::vector<std::filesystem::path>> mapsForNewWAD;
    std::deque<std::optional<std::filesystem::path>> saveFiles;
    std::deque<UnsavedChangesAnswer> unsavedAnswers;
    std::deque<bool> revertAnswers;
    std::deque<ChangedFileAnswer> changedFileAnswers;
    std::deque<bool> unfinishedFileAnswers;

    // What was asked and shown, in order.
    std::vector<std::filesystem::path> suggestedSaveFiles;
    std::vector<QString> askedToSave;
    std::vector<QString> askedToRevert;
    std::vector<QString> askedAboutChangedFile;
    std::vector<QString> askedAboutUnfinishedFile;
    // The saves said to wait, by their documents' names.
    std::vector<QString> saveWaitingNotices;
    std::vector<Error> errors;

    // The parent is ignored and done runs before this returns, with the next queued list or, when
    // none is queued, an empty one.
    void chooseFilesToOpen(QWidget*, std::function<void(std::vector<std::filesystem::path>)> done) override {
        done(next(filesToOpen, {}));
    }
    void chooseMapsForNewWAD(std::function<void(std::vector<std::filesystem::path>)> done) override {
        done(next(mapsForNewWAD, {}));
    }
    // The suggestion is recorded before the answer is taken, so a test can still check it after an
    // unexpected panel; with no answer queued, done gets an empty optional.
    void chooseSaveFile(QWidget&, const std::filesystem::path& suggested,
                        std::function<void(std::optional<std::filesystem::path>)> done) override {
        suggestedSaveFiles.push_back(suggested);
        done(next(saveFiles, std::optional<std::filesystem::path>()));
    }
    void askToSaveChanges(QWidget&, const QString& documentName,
                          std::function<void(UnsavedChangesAnswer)> done) override {
        askedToSave.push_back(documentName);
        done(next(unsavedAnswers, UnsavedChangesAnswer::cancel));
    }
    void askAboutChangedFile(QWidget&, const QString& documentName,
                             std::function<void(ChangedFileAnswer)> done) override {
        askedAboutChangedFile.push_back(documentName);
        done(next(changedFileAnswers, ChangedFileAnswer::cancel));
    }
    void askAboutUnfinishedFile(QWidget&, const QString& text, std::function<void(bool)> done) override {
        askedAboutUnfinishedFile.push_back(text);
        done(next(unfinishedFileAnswers, false));
    }
    // Only records the notice: the returned closer does nothing and the third callback is dropped,
    // so nothing here ever ends the wait from the panel's side.
    std::function<void()> showSaveWaiting(QWidget&, const QString& documentName,
                                          std::function<void()>) override {
        saveWaitingNotices.push_back(documentName);
        return [] {};
    }
    void askToRevert(QWidget&, const QString& documentName, std::function<void(bool)> done) override {
        askedToRevert.push_back(documentName);
        done(next(revertAnswers, false));
    }
    // Errors take no answer, so they are only recorded, with the parent kept as given, null
    // included.
    void showError(QWidget* parent, const QString& text, const QString& informativeText) override {
        errors.push_back({parent, text, informativeText});
    }

private:
    // Moves the front answer out and pops it. With none left, the test is marked failed but goes
    // on with the fallback, so the code under test still sees its callback called once.
    template <typename T> static T next(std::deque<T>& answers, T fallback) {
        if (answers.empty()) {
            ADD_FAILURE() << "a panel was shown that the test did not expect";
            return fallback;
        }
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

struct AppTest : ::testing::Test {
    TempFolder temp;
    DocumentController controller;
    ScriptedPanels panels;
    std::unique_ptr<TexelforgeApp> app;
    // The desktop's own panels instead of the scripted ones: real dialogs to type into.
    bool desktopPanels = false;
    QString out;
    QString err;

    // The staging folder has to exist before any app is made, since environment() hands it over as
    // the temporary folder; the slots are reset so no earlier test's WADDocument state carries
    // over.
    void SetUp() override {
        std::filesystem::create_directory(temp / "tmp");
        WADDocument::resetSlotsForTesting();
    }
    // The app goes first so that it queues no further work. The user-initiated and write pools are
    // then waited on, and posted events, deferred deletes included, are delivered, so that results
    // queued back to the main thread arrive while the fixture's controller and panels still exist.
    // The utility pool is not waited on here.
    void TearDown() override {
        app.reset();
        WorkQueues::userInitiated().waitForDone();
        WorkQueues::writes().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FilePlacement::setFaultForTesting({});
        WADDocument::resetSlotsForTesting();
        // Only these two keys are removed; any other setting a test stores stays in the shared
        // store for the tests after it.
        for (const QString& key : {AppSettings::Keys::defaultGame, AppSettings::Keys::groupAnimations})
            AppSettings::store().remove(key);
    }

    // The test's controller, panels and staging folder; no instance socket.
    TexelforgeApp::Environment environment(DocumentController* documents = nullptr) {
        TexelforgeApp::Environment made;
        // A controller passed in replaces the fixture's own; with none passed, the app uses the
        // fixture's controller.
        made.controller = documents ? documents : &controller;
        made.panels = desktopPanels ? nullptr : &panels;
        made.temporaryFolder = temp / "tmp";
        return made;
    }

    TexelforgeApp& makeApp() {
        app = std::make_unique<TexelforgeApp>(environment());
        return *app;
    }

    // Starts with the arguments after the program's name and waits until every file named is handled.
    std::optional<int> start(const QStringList& arguments = {}) {
        makeApp();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // With no arguments there is no file whose openFinished could be awaited, so the flag
        // starts true.
        bool opened = arguments.isEmpty();
        QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&opened] { opened = true; });
        const auto answered =
            app->start(QStringList{QStringLiteral("texelforge")} + arguments, outStream, errStream);
        // An answer from start means it finished at once with an exit code, so no open is awaited;
        // only a running app waits for openFinished.
        if (!answered) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
        }
        // Every receiver of openFinished is dropped, because the lambda captures the local opened
        // by reference and must not outlive this call. The two streams flush into out and err when
        // they go out of scope at the return.
        QObject::disconnect(&app->windows(), &DocumentWindows::openFinished, nullptr, nullptr);
        return answered;
    }

    // Opens the files in the running application and waits for them.
    void open(const std::vector<std::filesystem::path>& files) {
        // The connection is made before open() is called, so an openFinished emitted within open()
        // itself is still caught.
        bool opened = false;
        const auto connection =
            QObject::connect(&app->windows(), &DocumentWindows::openFinished, [&opened] { opened = true; });
        app->windows().open(files);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 10000));
        QObject::disconnect(connection);
    }

    std::vector<MainWindow*> windows() const { return app->windows().windows(); }

    // The file's window, opened in the running application or by its start, started, shown and active.
    MainWindow& openShown(const std::filesystem::path& file) {
        // With no app yet, the file is the one argument to start; otherwise it goes through open.
        // Either way, the last window in the list is taken as the file's.
        if (app)
            open({file});
        else
            start({path(file)});
        MainWindow& window = *windows().back();
        waitUntilStarted(window);
        EXPECT_TRUE(test::showActive(window));
        return window;
    }

    // Waits until the window's start task ran: its handed content added, its first validation done.
    static void waitUntilStarted(MainWindow& window) {
        // Checking first avoids waiting for a started signal that has already gone out, which
        // would only time out.
        if (window.isStarted()) return;
        bool started = false;
        const auto connection =
            QObject::connect(&window, &MainWindow::started, [&started] { started = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, 10000));
        QObject::disconnect(connection);
    }

    static void activate(MainWindow& window) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static QString path(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }
};

} // namespace texelforge::test
