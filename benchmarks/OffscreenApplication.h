#pragma once
// The widget application of a benchmark that draws: offscreen unless a platform is named, with settings
// in a folder of its own, made once under the benchmark's name and kept for the life of the process.

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>

namespace benchsupport {

inline void offscreenApplication(const char* name) {
    static const bool made = [name] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        static QTemporaryDir settings;
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, settings.path());
        static std::string programName = name;
        static int argc = 1;
        static char* argv[] = {programName.data(), nullptr};
        new QApplication(argc, argv);
        QCoreApplication::setOrganizationName("texelforge");
        QCoreApplication::setApplicationName("Texelforge");
        return true;
    }();
    (void)made;
}

} // namespace benchsupport
