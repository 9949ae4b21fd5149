// texelforge-actions: the actions on texture WADs without a window. A thin main over
// ShortcutCommandLine::run(), on a QCoreApplication: no display needed.

#include "CountedTexts.h"
#include "Platform/FileLock.h"
#include "Platform/FreedMemory.h"
#include "Platform/ImageLibraryMessages.h"
#include "Platform/InPlaceCopies.h"
#include "Platform/InterruptCleanup.h"
#include "Platform/StagingCleanup.h"
#include "Platform/StandardStreams.h"
#include "Platform/Text.h"
#include "Platform/UserTemporaryFolder.h"
#include "Shortcuts/ShortcutCommandLine.h"
#include "Support/AppSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv) {
    // Before any file is opened: a closed stream's number is never a file's.
    texelforge::StandardStreams::holdClosedOnes();
    texelforge::FreedMemory::keep();
    // Before any thread: Ctrl+C or a kill takes this run's staging copies with it.
    const auto temporaryFolder = texelforge::UserTemporaryFolder::systemTemporaryFolder();
    texelforge::InterruptCleanup::install(temporaryFolder);
    QCoreApplication application(argc, argv);
    // The same settings as the application: the import defaults and the games remembered per file.
    QCoreApplication::setOrganizationName(QStringLiteral("texelforge"));
    QCoreApplication::setApplicationName(QStringLiteral("Texelforge"));
    texelforge::CountedTexts::install();
    // The error stream carries the actions' own texts only, not the document log.
    QLoggingCategory::setFilterRules(QStringLiteral("org.texelforge.*=false"));
    // Nor what the picture libraries print of a damaged picture: the refusal of that picture says it.
    texelforge::ImageLibraryMessages::enable();

    QFile in;
    texelforge::StandardStreams::Output out;
    QFile err;
    (void)in.open(stdin, QIODevice::ReadOnly);
    (void)err.open(stderr, QIODevice::WriteOnly);

    // What runs that ended before their time left: staging copies go, interrupted saves are finished.
    texelforge::StagingCleanup::atStart(temporaryFolder);
    for (const auto& outcome : texelforge::InPlaceCopies::recover()) {
        const auto line =
            (QStringLiteral("texelforge-actions: ") + outcome.message() + QLatin1Char('\n')).toUtf8();
        // What can't be said now stays for a later start to say.
        if (err.write(line) == line.size() && err.flush()) texelforge::InPlaceCopies::told(outcome);
    }

    // A writer that waits for another program's write of the same WAD says why it is slow.
    texelforge::FileLock::setWaitingNote([&err](const std::filesystem::path& file) {
        err.write(QCoreApplication::translate(
                      "texelforge-actions",
                      "texelforge-actions: another program is writing “%1”; waiting until it is done.\n")
                      .arg(texelforge::Text::fromPath(file.filename()))
                      .toUtf8());
        err.flush();
    });

    texelforge::ShortcutCommandLine::Environment environment;
    environment.input = &in;
    struct stat input {};
    if (::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode))
        environment.inputFile.emplace(input.st_dev, input.st_ino);
    environment.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    const int code =
        texelforge::ShortcutCommandLine::run(QCoreApplication::arguments(), out, err, environment);
    err.flush();
    texelforge::AppSettings::flush();
    if (out.failure() == std::errc::broken_pipe) texelforge::StandardStreams::endAsBrokenPipe();
    return code;
}
