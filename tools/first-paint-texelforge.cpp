// texelforge's own start, ended once its first window has been painted (benchmarks/AppLaunchBench.cpp).

#include "FirstPaintExit.h"

#include "App/FontConfigLoad.h"
#include "App/StartupHeap.h"
#include "App/TexelforgeApp.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // As the program's own main.
    texelforge::StartupHeap memory;
    texelforge::FontConfigLoad fonts;
    QApplication application(argc, argv);
    FirstPaintExit exit;
    application.installEventFilter(&exit);
    texelforge::TexelforgeApp::describeApplication();
    texelforge::TexelforgeApp app;
    QTextStream out(stdout);
    QTextStream err(stderr);
    return app.run(QCoreApplication::arguments(), out, err);
}
