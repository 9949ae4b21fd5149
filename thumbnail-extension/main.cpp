// texelforge-thumbnailer -s SIZE INPUT OUTPUT: the icon of a WAD file for file managers.

#include "Thumbnailer.h"

#include "Platform/InterruptCleanup.h"
#include "Platform/StagingCleanup.h"
#include "Platform/StandardStreams.h"
#include "Platform/UserTemporaryFolder.h"

#include <chrono>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    // Before any file is opened: a closed stream's number is never a file's.
    texelforge::StandardStreams::holdClosedOnes();
    using namespace texelforge;
    // Before any thread: a file manager that stops it takes its staged PNG with it.
    const auto temporaryFolder = UserTemporaryFolder::systemTemporaryFolder();
    InterruptCleanup::install(temporaryFolder);
    // What programs that ended before their time left behind: every program's start looks.
    StagingCleanup::atStart(temporaryFolder);
    // File managers call it on whatever lands in a folder: it must never hold one up.
    const Thumbnailer::Deadline deadline{std::chrono::seconds(10), [] {
                                             std::cerr.flush();
                                             ::_exit(Thumbnailer::failed);
                                         }};
    return Thumbnailer::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, deadline);
}
