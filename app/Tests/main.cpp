// Runs the application's tests inside a QApplication on the offscreen platform, with the settings in a
// temporary folder so that no test ever reads or writes the user's own.

#include <QApplication>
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
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(format, QSettings::SystemScope, settingsFolder.path());
    }
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("texelforge");
    QCoreApplication::setApplicationName("Texelforge");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
