// The answers of the file-manager programs on standard output, when it can't take them.

#include "CommandLine.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace texelforge;

TEST(CommandLine, AnAnswerThatStandardOutputCanNotTakeFailsWithTheSystemsReason) {
    // Both answers go through the same writing path, so each must fail the same way.
    for (const bool version : {false, true}) {
        SCOPED_TRACE(version ? "--version" : "--help");
        // Writes to /dev/full fail with ENOSPC, so the flush fails and errno holds the reason.
        std::ofstream out("/dev/full");
        ASSERT_TRUE(out.is_open());
        std::ostringstream err;
        Messages messages(err, "program");
        const int status = version ? CommandLine::answerVersion("program", out, messages)
                                   : CommandLine::answerUsage("", "usage\n", "help\n", out, messages);
        EXPECT_EQ(status, CommandLine::failed);
        // One line with the program's name and the system's text, and nothing at all on the
        // output.
        EXPECT_EQ(err.str(), "program: cannot write standard output: No space left on device\n");
    }
}
