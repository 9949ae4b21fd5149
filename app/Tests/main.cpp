// Runs the application's tests inside a QApplication on the offscreen platform, with the settings in a
// temporary folder so that no test ever reads or writes the user's own.

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Without a display the xcb platform aborts, and test discovery runs this binary at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) return EXIT_FAILURE;
    // A test that runs this binary as a program of its own names the folder, to look at what it left.
    const QString folder = qEnvironmentVariableIsEmpty("TEXELFORGE_TEST_SETTINGS")
                               ? settingsFolder.path()
                               : qEnvironmentVariable("TEXELFORGE_TEST_SETTINGS");
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, folder);
        QSettings::setPath(format, QSettings::SystemScope, folder);
    }
    // Copies of interrupted saves and records of staging files: the tests' own too.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder + QStringLiteral("/state")));
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("texelforge");
    QCoreApplication::setApplicationName("Texelforge");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
