// Runs the previewer's tests inside a QApplication on the offscreen platform, as the program runs for a PNG,
// with a temporary folder of the program's own.

#include "CountedTexts.h"
#include "ProgramTemporaryFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Without a display the xcb platform aborts, and test discovery runs this binary at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // Counted texts read as the program shows them.
    if (!texelforge::CountedTexts::install()) return 1;
    return RUN_ALL_TESTS();
}
