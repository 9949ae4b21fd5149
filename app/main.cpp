// texelforge [FILE.wad …]: the application's window per WAD.

#include "App/FontConfigLoad.h"
#include "App/StartupHeap.h"
#include "App/TexelforgeApp.h"
#include "Platform/GraphicalSession.h"
#include "Platform/StandardStreams.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    // Before any file is opened: a closed stream's number is never a file's.
    texelforge::StandardStreams::holdClosedOnes();
    // --help and --version need no display, nor the platform's start.
    if (const auto answered = texelforge::TexelforgeApp::answerBeforeStart(argc, argv)) return *answered;
    //: Said on the command line when the program is started without a desktop to show windows on
    const QString text = QCoreApplication::translate(
        "GraphicalSession", "Texelforge needs a graphical session, and no display can be reached from here.");
    const QByteArray missing = "texelforge: " + text.toUtf8() + '\n';
    if (texelforge::GraphicalSession::plainlyMissing(argc, argv)) {
        texelforge::GraphicalSession::say(missing);
        return 1;
    }
    //: Said on the command line after Qt's own words when its platform plugin can't be found or loaded
    const QString failed = QCoreApplication::translate(
        "GraphicalSession", "Texelforge can’t show its windows: Qt’s platform didn’t start.");
    texelforge::GraphicalSession session(argc, argv, missing, "texelforge: " + failed.toUtf8() + '\n', 1);
    // Before anything else: the first window's memory, and the font configuration, which load while Qt starts
    // and the first file is read.
    texelforge::StartupHeap memory;
    texelforge::FontConfigLoad fonts;
    QApplication application(argc, argv);
    session.started();
    // A WAD that can't be read is said in its alert: the document log's line of it stays off the terminal,
    // unless QT_LOGGING_RULES asks for it.
    QLoggingCategory::setFilterRules(QStringLiteral("org.texelforge.Texelforge.Document.critical=false"));
    texelforge::TexelforgeApp::describeApplication();
    texelforge::TexelforgeApp app;
    texelforge::StandardStreams::Output output;
    QTextStream out(&output);
    QTextStream err(stderr);
    const int code = app.run(QCoreApplication::arguments(), out, err);
    fonts.wait();
    memory.wait();
    return code;
}
