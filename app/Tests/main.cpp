// Runs the application's tests inside a QApplication on the offscreen platform, with the settings in a
// temporary folder so that no test ever reads or writes the user's own, and the temporary folder the
// program's own. A counted text that a test shows without English forms fails the run.

#include "CountedTexts.h"
#include "ProgramTemporaryFolder.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace {

// Asked last: it sees only the counted texts that no translator had forms for.
class MissedCounts : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char*, int n) const override {
        if (n >= 0) {
            const std::lock_guard lock(mutex_);
            missed_.insert(std::string(context ? context : "") + " / " + (source ? source : ""));
        }
        return {};
    }

    std::set<std::string> missed() const {
        const std::lock_guard lock(mutex_);
        return missed_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::set<std::string> missed_;
};

} // namespace

int main(int argc, char** argv) {
    // Without a display the xcb platform aborts, and test discovery runs this binary at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // A test that runs this binary as a program of its own names the folder, to look at what it left; that
    // run may be killed, so it makes no folder it would leave behind.
    std::optional<QTemporaryDir> settingsFolder;
    QString folder = qEnvironmentVariable("TEXELFORGE_TEST_SETTINGS");
    if (folder.isEmpty()) {
        if (!settingsFolder.emplace().isValid()) return EXIT_FAILURE;
        folder = settingsFolder->path();
    }
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, folder);
        QSettings::setPath(format, QSettings::SystemScope, folder);
    }
    // Copies of interrupted saves and records of staging files: the tests' own too.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder + QStringLiteral("/state")));
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("texelforge");
    QCoreApplication::setApplicationName("Texelforge");
    MissedCounts missedCounts;
    QCoreApplication::installTranslator(&missedCounts);
    // Counted texts read as the program shows them.
    if (!texelforge::CountedTexts::install()) return EXIT_FAILURE;
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    for (const std::string& text : missedCounts.missed()) {
        std::fprintf(stderr, "A counted text has no English forms (build update_translations): %s\n",
                     text.c_str());
        result = EXIT_FAILURE;
    }
    return result;
}
