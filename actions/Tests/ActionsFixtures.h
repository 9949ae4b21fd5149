#pragma once
// texelforge-actions run as a process of its own, as a user or a script runs it: without a display, with
// its own settings, temporary, runtime and state folders.

#include "SharedData.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <linux/capability.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace texelforge::test {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    QByteArray out;
    QString err;

    QJsonValue json() const {
        const auto document = QJsonDocument::fromJson(out);
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
};

// texelforge-actions started with the environment in the folder, once it said `said` on its error stream;
// null when it ended or never said it.
inline std::unique_ptr<QProcess> startedUntil(const QStringList& arguments,
                                              const QProcessEnvironment& environment, const fs::path& folder,
                                              const QByteArray& said) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(folder.string()));
    process->start(QStringLiteral(TEXELFORGE_ACTIONS), arguments);
    if (!process->waitForStarted(10000)) return nullptr;
    process->closeWriteChannel();
    // Waiting for output waits for the channel read: the line comes on the error stream.
    process->setReadChannel(QProcess::StandardError);
    QByteArray err;
    while (!err.contains(said)) {
        if (!process->waitForReadyRead(60000)) {
            ADD_FAILURE() << "never said “" << said.toStdString() << "”: " << err.toStdString();
            return nullptr;
        }
        err += process->readAllStandardError();
    }
    return process;
}

struct ActionsProcessTests : ::testing::Test {
    // The exit status of a program that could not be made to heed permissions.
    static constexpr int notBound = 125;

    test::TempFolder temp;
    // Whether the program heeds the permissions of files and folders as a person's program does, also when
    // the tests run as root: it loses the administrator's right to pass them (the tests keep it).
    bool boundByPermissions = false;
    fs::path config = temp / "config";
    fs::path tmp = temp / "tmp";
    fs::path runtime = temp / "runtime";
    fs::path state = temp / "state";

    void SetUp() override {
        for (const auto& folder : {config, tmp, runtime})
            fs::create_directories(folder);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }

    // The program's environment: no display, and the test's own folders.
    QProcessEnvironment environment(const QString& hooks = {}) const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
        environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.string()));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(state.string()));
        environment.remove(QStringLiteral("TEXELFORGE_TEST_HOOKS"));
        if (!hooks.isEmpty()) environment.insert(QStringLiteral("TEXELFORGE_TEST_HOOKS"), hooks);
        return environment;
    }

    // The program's process in the test's folder, with its environment, yet to be started.
    void prepare(QProcess& process, const QString& hooks = {}) const {
        process.setProcessEnvironment(environment(hooks));
        process.setWorkingDirectory(QString::fromStdString(temp.path().string()));
    }

    // Standard input is a pipe that carries `input`, or the file `inputFile` when one is given.
    Outcome run(QStringList arguments, const QByteArray& input = {}, const fs::path& inputFile = {},
                const QString& hooks = {}) {
        QProcess process;
        prepare(process, hooks);
        if (boundByPermissions)
            process.setChildProcessModifier([] {
                // Dropped from the bounding set, the rights are gone once the program is started as well.
                if (::geteuid() == 0 && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                                         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
                    ::_exit(notBound);
            });
        if (!inputFile.empty()) process.setStandardInputFile(QString::fromStdString(inputFile.string()));
        process.start(QStringLiteral(TEXELFORGE_ACTIONS), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        if (inputFile.empty()) {
            process.write(input);
            process.closeWriteChannel();
        }
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The program started with test hooks, once it stopped where they say ("stop:POINT"); null when it
    // ended or never got there.
    std::unique_ptr<QProcess> stopped(const QStringList& arguments, const QString& hooks) {
        return startedUntil(arguments, environment(hooks), temp.path(), "texelforge-test: stopped at ");
    }

    // Ends the stopped program with the signal and waits for it.
    static void kill(QProcess& process, int signal) {
        // One that has ended has no identifier: a kill of 0 would end this whole process group.
        if (const auto pid = static_cast<pid_t>(process.processId()); pid > 0) ::kill(pid, signal);
        EXPECT_TRUE(process.waitForFinished(60000));
    }

    // The folder made another user's, which only that user may read (a folder that can't be read at all,
    // when the tests don't run as root); given back with the test's end.
    void lockAway(const fs::path& folder) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        } else {
            fs::permissions(folder, fs::perms::none, fs::perm_options::replace);
        }
        locked.push_back(folder);
    }

    void TearDown() override {
        for (const auto& folder : locked)
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }

    // The usage error of make: the message and the hint on the error stream, and with --json the error, else
    // nothing on standard output.
    static void expectMakeUsageError(const Outcome& refused, const QString& message, bool json) {
        EXPECT_EQ(refused.code, 2);
        EXPECT_EQ(
            refused.err,
            QStringLiteral("texelforge-actions: %1\nSee “texelforge-actions make --help”.\n").arg(message));
        if (json)
            EXPECT_EQ(refused.json().toObject()["error"].toObject(),
                      (QJsonObject{{"case", "usage"}, {"message", message}}));
        else
            EXPECT_TRUE(refused.out.isEmpty());
    }

    // The names of the entries in a folder.
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            found.push_back(entry.path().filename().string());
        return found;
    }

    std::vector<fs::path> locked;

    static QString shared(const std::string& file) {
        return QString::fromStdString(radidu::testing::sharedData(file).string());
    }
    QString path(const std::string& name) const { return QString::fromStdString((temp / name).string()); }

    // Nothing spooled is left behind.
    void expectNoSpool() {
        for (const auto& entry : fs::recursive_directory_iterator(tmp))
            EXPECT_FALSE(entry.path().filename().string().starts_with("TexelforgeShortcuts-"))
                << entry.path();
    }
};

} // namespace texelforge::test
