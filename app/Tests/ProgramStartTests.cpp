// texelforge started as a program from a terminal: without a display it answers its options and says that
// it needs a graphical session otherwise; a platform that fails while a display is there, or starts without
// a screen, says what Qt says, then why in a line of its own; on a platform without a display server it
// starts, and the next launch hands its file over; a damaged WAD is said in its alert, not on the terminal.

#include "TestSupport.h"
#include "WADFixtures.h"
#include "XServer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// The status defaults to a crash, so a run that never finished does not look like a normal exit.
struct Outcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

struct ProgramStartTests : ::testing::Test {
    test::TempFolder temp;

    void SetUp() override {
        // The folders the environment below points the program at, so its settings, caches and
        // socket stay inside the temporary folder.
        for (const char* folder : {"config", "cache", "tmp", "runtime", "state"})
            fs::create_directories(temp / folder);
        // Owner-only access (0700), as the XDG base directory rules ask of XDG_RUNTIME_DIR.
        fs::permissions(temp / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }

    // A terminal's environment with the test's own folders: no display, no platform asked for, and no
    // Wayland compositor at its usual place; then `changes` ("NAME=VALUE").
    QProcessEnvironment environment(const QStringList& changes) const {
        auto environment = QProcessEnvironment::systemEnvironment();
        // Each variable that could name a display, a compositor, a platform or a test hook is
        // removed so the program starts as if from a bare terminal.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "TEXELFORGE_TEST_HOOKS"})
            environment.remove(QString::fromLatin1(name));
        const auto folder = [this](const char* name) {
            return QString::fromStdString((temp / name).string());
        };
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder("cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("runtime"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), folder("state"));
        environment.insert(QStringLiteral("TMPDIR"), folder("tmp"));
        // Each change splits at its first '=', so the value may hold more:
        // "QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0" sets QT_QPA_PLATFORM to
        // "linuxfb:fb=/nonexistent/fb0". A later change of the same name replaces an earlier one.
        for (const QString& change : changes)
            environment.insert(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1));
        return environment;
    }

    void start(QProcess& process, const QStringList& arguments, const QStringList& changes) const {
        process.setProcessEnvironment(environment(changes));
        process.setWorkingDirectory(QString::fromStdString(temp.path().string()));
        process.start(program(), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        // Closing standard input gives the program end of file at once if it reads it.
        process.closeWriteChannel();
    }

    // Waits up to a minute, then takes the whole of both streams, which are complete only once the
    // program has ended.
    Outcome run(const QStringList& arguments, const QStringList& changes) const {
        QProcess process;
        start(process, arguments, changes);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The program, which the build puts beside the tests.
    static QString program() {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/texelforge");
    }

    // A display number nobody serves.
    static QString unservedDisplay() {
        // Starting at :99, skips any number with an X socket or lock file: if /tmp/.X11-unix/X99
        // exists, :100 is tried. Only these files are checked.
        int number = 99;
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        return QStringLiteral(":%1").arg(number);
    }
};

TEST_F(ProgramStartTests, WithoutADisplayItAnswersItsOptionsAndOtherwiseSaysItNeedsAGraphicalSession) {
    test::writeWAD(temp / "a.wad", test::textures(1));
    // The whole of standard error: that line alone.
    const QString missing = QRegularExpression::anchoredPattern(QRegularExpression::escape(QStringLiteral(
        "texelforge: Texelforge needs a graphical session, and no display can be reached from here.\n")));
    const QString display = QStringLiteral("DISPLAY=") + unservedDisplay();
    const QString version = QStringLiteral("^Texelforge [0-9]+(\\.[0-9]+)*\n$");
    // The usage line must start standard output, with "…" after FILE.wad.
    const QString help = QStringLiteral("^Usage: .*texelforge \\[options\\] \\[FILE\\.wad …\\]\n");
    // Qt's options among the others, as Qt's own answer lists them.
    const QString helpAll =
        help + QStringLiteral("(.*\n)*  --platform <platformName\\[:options\\]> +QPA plugin\\.");
    const QString bogus = QStringLiteral("^Unknown option 'bogus'\\.\n\nUsage: .*texelforge \\[options\\]");
    struct Case {
        QStringList changes;
        QStringList arguments;
        int code;
        // What standard output and standard error match.
        QString out;
        QString err;
    };
    // Exit codes: 0 for help and version, even with a display named or a platform asked for; 2 for
    // an unknown option, even with a file and a display; 1 when no display can be reached,
    // whatever Qt options, platforms or files are given.
    const std::vector<Case> cases = {
        {{}, {"--help"}, 0, help, "^$"},
        {{}, {"--version"}, 0, version, "^$"},
        {{display}, {"-v"}, 0, version, "^$"},
        {{display, "QT_QPA_PLATFORM=xcb"}, {"--help"}, 0, help, "^$"},
        {{}, {"--help-all"}, 0, helpAll, "^$"},
        {{}, {"--bogus"}, 2, "^$", bogus},
        {{display}, {"a.wad", "--bogus"}, 2, "^$", bogus},
        {{}, {}, 1, "^$", missing},
        {{}, {"a.wad"}, 1, "^$", missing},
        {{"QT_QPA_PLATFORM=wayland;xcb"}, {"a.wad"}, 1, "^$", missing},
        {{}, {"-platform", "xcb"}, 1, "^$", missing},
        // Qt's own options are left to its platform.
        {{}, {"-reverse", "-style", "fusion", "a.wad"}, 1, "^$", missing},
        {{display}, {}, 1, "^$", missing},
        {{display}, {"a.wad"}, 1, "^$", missing},
        {{display, "QT_QPA_PLATFORM=xcb"}, {"a.wad"}, 1, "^$", missing},
        {{display, "QT_QPA_PLATFORM=wayland"}, {}, 1, "^$", missing},
        {{"WAYLAND_DISPLAY=wayland-99"}, {}, 1, "^$", missing},
    };
    for (const Case& c : cases) {
        // Labels each failure with the environment changes and arguments of its case.
        SCOPED_TRACE((c.changes + c.arguments).join(' ').toStdString());
        const auto outcome = run(c.arguments, c.changes);
        EXPECT_EQ(outcome.status, QProcess::NormalExit) << "no abort, no core";
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_TRUE(QRegularExpression(c.out).match(outcome.out).hasMatch()) << outcome.out.toStdString();
        EXPECT_TRUE(QRegularExpression(c.err).match(outcome.err).hasMatch()) << outcome.err.toStdString();
    }
    // Qt's options are told with the typographic apostrophe too.
    const QString all = run({QStringLiteral("--help-all")}, {}).out;
    EXPECT_TRUE(all.contains(QStringLiteral("application’s"))) << all.toStdString();
    // Not one ASCII apostrophe is anywhere in the output.
    EXPECT_FALSE(all.contains(QLatin1Char('\''))) << all.toStdString();
}

TEST_F(ProgramStartTests, AnAnswerThatStandardOutputCanNotTakeFailsWithTheSystemsReason) {
    struct Output {
        const char* what;
        bool closed;
        QString reason;
    };
    // The system's own texts for ENOSPC and EBADF, which a write fails with into /dev/full and
    // into a closed descriptor.
    const Output outputs[] = {{"a full disk", false, "No space left on device"},
                              {"a closed stream", true, "Bad file descriptor"}};
    for (const QString option : {"--help", "--version"}) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(option.toStdString() + " into " + output.what);
            QProcess process;
            if (output.closed)
                process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
            else
                process.setStandardOutputFile(QStringLiteral("/dev/full"));
            start(process, {option}, {});
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 1);
            // The whole of standard error is this one line, the system's reason in parentheses.
            EXPECT_EQ(
                QString::fromUtf8(process.readAllStandardError()),
                QStringLiteral("texelforge: Standard output couldn’t be written. (%1)\n").arg(output.reason));
        }
    }
}

TEST_F(ProgramStartTests, APlatformThatFailsWhileTheDisplayIsThereSaysWhatQtSays) {
    const radidu::testing::XServer server;
    // The test needs a running X server; without one it is skipped, not failed.
    if (!server.running()) GTEST_SKIP() << "no X server to start (Xvfb)";
    test::writeWAD(temp / "a.wad", test::textures(1));
    const QString notFound = QStringLiteral("Could not find the Qt platform plugin \"nosuch\"");
    const QString display = QStringLiteral("DISPLAY=") + QString::fromStdString(server.display());
    // With a display, and without one: a platform that needs none fails for a reason of its own.
    for (const QStringList& changes :
         {QStringList{display, "QT_QPA_PLATFORM=nosuch"}, QStringList{"QT_QPA_PLATFORM=nosuch"}}) {
        SCOPED_TRACE(changes.join(' ').toStdString());
        const auto outcome = run({QStringLiteral("a.wad")}, changes);
        EXPECT_EQ(outcome.status, QProcess::NormalExit) << "no abort, no core";
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_TRUE(outcome.err.contains(notFound)) << outcome.err.toStdString();
        EXPECT_FALSE(outcome.err.contains(QStringLiteral("graphical session"))) << outcome.err.toStdString();
        // The program's own line comes last, after a newline, below what Qt said.
        EXPECT_TRUE(outcome.err.endsWith(
            QStringLiteral("\ntexelforge: Texelforge can’t show its windows: Qt’s platform didn’t start.\n")))
            << outcome.err.toStdString();
    }
}

TEST_F(ProgramStartTests, APlatformThatStartsWithoutAScreenOrNotAtAllSaysWhatQtSaysThenWhy) {
    test::writeWAD(temp / "a.wad", test::textures(1));
    struct Case {
        QString platform;
        // What Qt says, and the program's own last line.
        QString qt;
        QString line;
    };
    // A framebuffer platform that starts but finds no screen gets the graphical-session line; an
    // unknown plugin gets the platform line.
    const Case cases[] = {
        // A framebuffer that is nowhere, whatever this computer has.
        {"linuxfb:fb=/nonexistent/fb0", "linuxfb: Failed to initialize screen\n",
         "texelforge: Texelforge needs a graphical session, and no display can be reached from here.\n"},
        {"nonsense", "Could not find the Qt platform plugin \"nonsense\"",
         "texelforge: Texelforge can’t show its windows: Qt’s platform didn’t start.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform.toStdString());
        const auto outcome =
            run({QStringLiteral("a.wad")}, {QStringLiteral("QT_QPA_PLATFORM=") + c.platform});
        EXPECT_EQ(outcome.status, QProcess::NormalExit) << "no abort, no core";
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.out, QString());
        EXPECT_TRUE(outcome.err.contains(c.qt)) << outcome.err.toStdString();
        // The leading '\n' keeps the program's line on a line of its own after Qt's text.
        EXPECT_TRUE(outcome.err.endsWith(QLatin1Char('\n') + c.line)) << outcome.err.toStdString();
    }
}

TEST_F(ProgramStartTests, OnAPlatformWithoutADisplayServerItStartsAndTheNextLaunchHandsItsFileOver) {
    test::writeWAD(temp / "a.wad", test::textures(1));
    test::writeWAD(temp / "b.wad", test::textures(2));
    const QStringList offscreen{QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    QProcess first;
    start(first, {QStringLiteral("a.wad")}, offscreen);
    // The first instance's socket, under the runtime folder the environment named.
    const auto socket = temp / "runtime" / "texelforge" / "instance.socket";
    // Waits until the socket appears or the first program has ended, whichever comes first, up to
    // 30 seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fs::exists(socket) || first.state() == QProcess::NotRunning; }, 30000));
    // If it ended, its standard error tells why.
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    // The second launch hands b.wad to the first and ends at once, with code 0 and nothing on
    // standard error, while the first keeps running.
    const auto second = run({QStringLiteral("b.wad")}, offscreen);
    EXPECT_EQ(second.status, QProcess::NormalExit);
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(second.err, QString());
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first instance only ends when told to; the id is checked in case it is not known.
    if (const auto pid = static_cast<pid_t>(first.processId()); pid > 0) ::kill(pid, SIGTERM);
    EXPECT_TRUE(first.waitForFinished(30000));
}

TEST_F(ProgramStartTests, ADamagedWADIsSaidInItsAlertAndNotOnTheTerminal) {
    // A directory that runs past the end of the file.
    test::writeWAD(temp / "a.wad", test::textures(1));
    auto bytes = test::readFile(temp / "a.wad");
    // Cutting 20 bytes off the end makes the directory run past the end of the file.
    bytes.resize(bytes.size() - 20);
    test::writeFile(temp / "a.wad", bytes);
    QProcess window;
    // The hook stops the program once its error alert is shown and reports that on standard error.
    window.setProcessEnvironment(environment({QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                              QStringLiteral("TEXELFORGE_TEST_HOOKS=stop:error-shown")}));
    window.setWorkingDirectory(QString::fromStdString(temp.path().string()));
    window.start(program(), {QStringLiteral("a.wad")});
    ASSERT_TRUE(window.waitForStarted(10000));
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each read drains what has arrived, so the text is accumulated across polls.
            said += QString::fromUtf8(window.readAllStandardError());
            return said.contains(QStringLiteral("stopped at error-shown")) ||
                   window.state() == QProcess::NotRunning;
        },
        30000));
    EXPECT_TRUE(said.contains(QStringLiteral("stopped at error-shown"))) << said.toStdString();
    // The damage is told in the alert only, never on the terminal.
    EXPECT_FALSE(said.contains(QStringLiteral("WAD error"))) << said.toStdString();
    // A hard kill, since the program is held at the hook.
    if (const auto pid = static_cast<pid_t>(window.processId()); pid > 0) ::kill(pid, SIGKILL);
    EXPECT_TRUE(window.waitForFinished(30000));
}

} // namespace
