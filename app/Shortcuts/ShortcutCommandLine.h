#pragma once
// texelforge-actions: the five actions on the command line, one subcommand each (add, check, export, list,
// make) and "games", with plain or JSON output and fixed exit codes. Errors go to the error stream with
// the actions' own texts. Runs under a QCoreApplication on the main thread; throws nothing.

#include "Platform/UserTemporaryFolder.h"

#include <QStringList>

#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <utility>

class QIODevice;

namespace texelforge {

class DocumentStates;

namespace ShortcutCommandLine {

enum ExitCode : int {
    done = 0,
    // The file system's error, or anything else.
    failed = 1,
    usage = 2,
    unreadable = 3,
    unsavedChanges = 4,
    cannotWrite = 5,
    noImages = 6,
    notAFile = 7,
    // export --name of a texture the WAD doesn't have.
    notFound = 8,
};

struct Environment {
    // Standard input, for an IMAGE "-"; none: nothing to read.
    QIODevice* input = nullptr;
    // The file standard input reads, by device and inode, when it reads one (not a pipe or a terminal): a
    // made WAD never replaces it.
    std::optional<std::pair<dev_t, ino_t>> inputFile;
    // Whether the output is a terminal: WAD bytes are never written to one.
    bool outputIsTerminal = false;
    // Who answers whether a WAD is open in Texelforge; null: the running application over its socket.
    DocumentStates* documents = nullptr;
    // Where inputs from standard input are spooled.
    std::filesystem::path temporaryFolder = UserTemporaryFolder::systemTemporaryFolder();
};

// `arguments` as main() has them, the program first. An output that fails to take a write is said on `err`
// with the system's reason, and a command that succeeded exits with cannotWrite; a StandardStreams::Output
// gives that reason, and a broken pipe is left unsaid, for main to end as SIGPIPE would.
int run(const QStringList& arguments, QIODevice& out, QIODevice& err, const Environment& environment = {});

} // namespace ShortcutCommandLine

} // namespace texelforge
