#include "ProgramTemporaryFolder.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// The kit draws with Qt, which wants an application object; tests run without a display, also when CTest
// lists them at build time, and with a temporary folder of the program's own.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
