// texelforge [FILE.wad …]: the application's window per WAD.

#include "App/FontConfigLoad.h"
#include "App/GraphicalSession.h"
#include "App/StartupHeap.h"
#include "App/TexelforgeApp.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    // --help and --version need no display, nor the platform's start.
    if (const auto answered = texelforge::TexelforgeApp::answerBeforeStart(argc, argv)) return *answered;
    if (texelforge::GraphicalSession::plainlyMissing(argc, argv))
        return texelforge::GraphicalSession::missing();
    texelforge::GraphicalSession session;
    // Before anything else: the first window's memory, and the font configuration, which load while Qt starts
    // and the first file is read.
    texelforge::StartupHeap memory;
    texelforge::FontConfigLoad fonts;
    QApplication application(argc, argv);
    session.started();
    texelforge::TexelforgeApp::describeApplication();
    texelforge::TexelforgeApp app;
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = app.run(QCoreApplication::arguments(), out, err);
    fonts.wait();
    memory.wait();
    return code;
}
