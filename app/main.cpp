// texelforge [FILE.wad …]: the application's window per WAD.

#include "App/TexelforgeApp.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    texelforge::TexelforgeApp::describeApplication();
    texelforge::TexelforgeApp app;
    QTextStream out(stdout);
    QTextStream err(stderr);
    return app.run(QCoreApplication::arguments(), out, err);
}
