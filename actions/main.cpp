// texelforge-actions: the actions on texture WADs without a window. A thin main over
// ShortcutCommandLine::run(), on a QCoreApplication: no display needed.

#include "CountedTexts.h"
#include "Shortcuts/ShortcutCommandLine.h"
#include "Support/AppSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The same settings as the application: the import defaults and the games remembered per file.
    QCoreApplication::setOrganizationName(QStringLiteral("texelforge"));
    QCoreApplication::setApplicationName(QStringLiteral("Texelforge"));
    texelforge::CountedTexts::install();
    // The error stream carries the actions' own texts only, not the document log.
    QLoggingCategory::setFilterRules(QStringLiteral("org.texelforge.*=false"));

    QFile in;
    QFile out;
    QFile err;
    (void)in.open(stdin, QIODevice::ReadOnly);
    (void)out.open(stdout, QIODevice::WriteOnly);
    (void)err.open(stderr, QIODevice::WriteOnly);
    texelforge::ShortcutCommandLine::Environment environment;
    environment.input = &in;
    environment.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    const int code =
        texelforge::ShortcutCommandLine::run(QCoreApplication::arguments(), out, err, environment);
    out.flush();
    err.flush();
    texelforge::AppSettings::flush();
    return code;
}
