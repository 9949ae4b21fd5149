// texelforge-preview FILE shows a WAD's textures in a window; with --png OUT it draws them into a PNG.

#include "Previewer.h"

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
    // A file manager's preview pane waits for the PNG: it must never hold one up.
    const Previewer::Deadline deadline{std::chrono::seconds(20), [] {
                                           std::cerr.flush();
                                           ::_exit(Previewer::failed);
                                       }};
    return Previewer::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, deadline);
}
