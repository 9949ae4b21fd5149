// Runs the tests of texelforge-actions inside a QApplication on the offscreen platform (the windows' models
// that the socket answers from live here too), with the settings in a temporary folder and the temporary
// folder the program's own.

#include "ProgramTemporaryFolder.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) return EXIT_FAILURE;
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(format, QSettings::SystemScope, settingsFolder.path());
    }
    // Copies of interrupted saves and records of staging files: the tests' own too.
    qputenv("XDG_STATE_HOME", QFile::encodeName(settingsFolder.path() + QStringLiteral("/state")));
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("texelforge");
    QCoreApplication::setApplicationName("Texelforge");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
