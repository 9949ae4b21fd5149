#pragma once
// The root of the program. Once per run, before any window exists, it makes the objects that live for the
// whole run and hands them to the parts that need them; then, unless an instance of the same user runs and
// takes them, it opens the files it was started with, each in a window, or a new WAD of the default game,
// serves the launches after it, and runs until the last window closes (or Quit). The command line is
// `texelforge [FILE.wad …]`, with --help and --version. Main thread only; throws nothing.

#include "App/AppCommands.h"
#include "App/AppWindows.h"
#include "App/DocumentWindows.h"
#include "Document/OpenDocuments.h"
#include "Document/SaveFiles.h"
#include "Manual/ManualBrowser.h"
#include "Support/Lazy.h"
#include "Updates/UpdateController.h"

#include <QObject>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QTextStream;

namespace texelforge {

class DocumentController;
class InstanceServer;
class Panels;
class RecentDocuments;

class TexelforgeApp : public QObject {
    Q_OBJECT

public:
    // What tests put in place of the desktop's.
    struct Environment {
        // Null: the shared controller.
        DocumentController* controller = nullptr;
        // Null: the desktop's panels.
        Panels* panels = nullptr;
        // Where staging folders live and are cleaned up.
        std::filesystem::path temporaryFolder = SaveFiles::defaultTemporaryFolder();
        // Null: RecentDocuments::shared().
        RecentDocuments* recentDocuments = nullptr;
        // Whether a start first hands its files to the running instance, and serves the next ones itself
        // when there is none. Off for tests of windows; on for the program.
        bool singleInstance = false;
        // The instance's socket folder; empty: this user's (InstanceFolder).
        std::filesystem::path instanceFolder;
    };

    TexelforgeApp();
    explicit TexelforgeApp(Environment environment, QObject* parent = nullptr);
    ~TexelforgeApp() override;

    // Names the application for settings, window titles and --version. Before any window.
    static void describeApplication();
    // The names and the version alone, which need no platform: for settings and --version.
    static void describeProgram();
    // The answer to a command line that asks for one (--help, --help-all, --version) or that the parser
    // refuses (2), given before the platform starts under a QCoreApplication of its own: no display is
    // needed. Qt's own options are left to the platform's start. None when the program is to start.
    static std::optional<int> answerBeforeStart(int& argc, char** argv);

    // What main() runs: start() and then the event loop. Returns the exit code.
    int run(const QStringList& arguments, QTextStream& out, QTextStream& err);
    // The start, then the files named by `arguments` (the first is the program) opened, or a new document.
    // None when the program goes on; else the exit code of an answer given on the command line (--help,
    // --version, an unknown option).
    std::optional<int> start(const QStringList& arguments, QTextStream& out, QTextStream& err);

    OpenDocuments& openDocuments() { return openDocuments_; }
    // The socket later launches and the actions program speak to, while this process serves it; null
    // otherwise. Ops are added before start().
    InstanceServer* instanceServer() const { return instance_.get(); }
    DocumentWindows& windows() { return *windows_; }
    AppCommands& commands() { return *commands_; }
    // The manual, settings and About windows.
    AppWindows& appWindows() { return *appWindows_; }
    // Made when the menus are, before any window shows: the update controller first, then the manual's.
    UpdateController& updates() { return updates_.get(); }
    ManualBrowser& manual() { return manual_.get(); }

private:
    struct CommandLine {
        // The exit code of an answer given on the command line; none when the program goes on.
        std::optional<int> answered;
        std::vector<std::filesystem::path> files;
    };
    // The files to open, or the answer: the help or the version on `out`, a mistake with the help on `err`
    // (2), an answer `out` can't take said on `err` (1). Needs a QCoreApplication only.
    static CommandLine readCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
    // Whether the running instance took the files; else this process serves, or goes on alone (said on
    // `err`).
    bool handOverOrServe(const std::vector<std::filesystem::path>& files, QTextStream& err);
    // The files in windows, or a new untitled window when there are none; then the notes.
    void openHandedOver(const std::vector<std::filesystem::path>& files, std::vector<QString> notes = {});

    std::unique_ptr<Panels> ownPanels_;
    DocumentController& controller_;
    Panels& panels_;
    std::filesystem::path temporaryFolder_;
    // One registry for the whole run, shared by every window, the preview and the automation socket.
    OpenDocuments openDocuments_;
    std::unique_ptr<DocumentWindows> windows_;
    Lazy<UpdateController> updates_;
    Lazy<ManualBrowser> manual_;
    std::unique_ptr<AppWindows> appWindows_;
    std::unique_ptr<AppCommands> commands_;
    bool singleInstance_;
    std::filesystem::path instanceFolder_;
    std::unique_ptr<InstanceServer> instance_;
    // Whether this application tells what saves did with other programs' interrupted writes.
    bool reporting_ = false;
};

} // namespace texelforge
